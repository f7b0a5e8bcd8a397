// The run-time's entry point. A bound program is a copy of this executable with a B-code image
// appended; it takes no options, and every argument belongs to the BASIC program.
#include <string>
#include <vector>

#include "builtins/library.h"
#include "image/image.h"
#include "platform/debug_log.h"
#include "platform/program_path.h"
#include "values/arena.h"
#include "vm/errors.h"
#include "vm/interpreter.h"

int main(int argc, char** argv) {
  using namespace korvel;
  arenaInit();
  debugLogInit();
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  registerCoreBuiltins();
  registerLibraryBuiltins();
  loadBoundImage(runningExecutablePath(), std::move(arguments));
  // The restart point: a chain to another image comes back here with the new image in place.
  for (;;) {
    try {
      prepareImage();
      startInterpreter();
    } catch (const ChainRestart&) {
    } catch (const RuntimeError&) {
      // Raised while no frame exists, so no handler can trap it.
      FatalError("uncaught exception");
    }
  }
}
