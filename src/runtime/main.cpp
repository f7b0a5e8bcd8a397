// The run-time's entry point. A bound program is a copy of this executable with a B-code image
// appended; it takes no options, and every argument belongs to the BASIC program. The program
// runs inside the task window's create event and leaves only by ending the process.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/errors.h"
#include "graphics/output_window.h"
#include "graphics/splash_window.h"
#include "image/image.h"
#include "image/image_format.h"
#include "objects/event_delivery.h"
#include "objects/user_input_settings.h"
#include "platform/code_page.h"
#include "platform/debug_log.h"
#include "platform/process_exit.h"
#include "platform/program_path.h"
#include "runtime/runtime.h"
#include "toolkit/application.h"
#include "values/arena.h"
#include "vm/allocation_failure_testing.h"
#include "vm/exceptions.h"
#include "vm/interpreter.h"
#include "vm/watch_setup.h"

namespace {

using namespace korvel;

constexpr int kApplicationEndedEarly = 1;

// kbc looks for this text before it binds an image to an executable.
[[gnu::used]] const char* const runtimeSignature = kRuntimeSignature;

// Prepares the image and runs it; a chain comes back here with the new image in place, without
// leaving the create event, so that the chain never travels through the window system.
[[noreturn]] void runProgram() {
  for (;;) {
    try {
      prepareProgram();
      startInterpreter();
    } catch (const ChainRestart&) {
    } catch (const RuntimeError& error) {
      // Raised while no frame exists, so no handler can trap it.
      uncaughtException(error);
    }
  }
}

int32_t taskEvent(ToolkitObject* object, const ToolkitEvent& event) {
  switch (event.type) {
    case ToolkitEventKind::create:
      if (!startRecordingFromEnvironment()) exitProcess(kApplicationEndedEarly);
      showSplash();
      createDefaultWindow(kDefaultWindow);
      runProgram();
    case ToolkitEventKind::close: ToolkitExit();
    case ToolkitEventKind::quit: answerQuitRequest(object, event); return 0;
    default: return 0;
  }
}

// Tracing, profiling and the debugger, as the environment asks. A setting that cannot be used
// stops the start, before anything of the program runs.
bool startWatchingFromEnvironment() {
  auto setting = [](const char* name) {
    const char* value = std::getenv(name);
    return std::string(value ? value : "");
  };
  WatchRequest request;
  request.trace = setting("KORVEL_TRACE");
  request.traceFile = setting("KORVEL_TRACE_FILE");
  request.traceLimit = setting("KORVEL_TRACE_LIMIT");
  request.profile = setting("KORVEL_PROFILE");
  request.debug = setting("KORVEL_DEBUG");
  std::string error;
  if (startWatchingAsAsked(request, error)) return true;
  std::fprintf(stderr, "korvel: %s\n", error.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  installAllocationFailureTesting();
  arenaInit();
  debugLogInit();
  // A KORVEL_CODEPAGE that cannot be used is reported now, before anything the program writes.
  programCodePage();
  // The host has split the command line already, quoted groups included.
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  prepareRuntime();
  loadBoundImage(runningExecutablePath(), std::move(arguments));
  // A bad event script or watch setting is told before anything of the program runs or shows; the
  // end goes the way every end goes (exitProcess), as a refused recording's does.
  if (!installUserInputStandIns() || !startWatchingFromEnvironment()) exitProcess(kApplicationEndedEarly);
  AppConfig config;
  config.menuBarResource = 500;
  config.aboutBoxResource = 0;
  config.baseName = runningExecutablePath();
  config.applicationName = runningExecutablePath();
  config.title = "Korvel BASIC/2G";
  setApplicationErrorHandler(ToolkitErrorReporter);
  wireApplication();
  xp_app_create(argc, argv, 0, taskEvent, config);
  return kApplicationEndedEarly;
}
