#include "builtins/library.h"

#include "graphics/output_window.h"
#include "graphics/postscript.h"
#include "vm/interpreter.h"

namespace korvel {

void registerSystemRequestBuiltins();
void registerFileBuiltins();
void registerFileSystemBuiltins();
void registerPostScriptBuiltins();
void registerSystemBuiltins();
void registerNumericBuiltins();
void registerStringBuiltins();
void registerScanBuiltins();
void registerArrayShapeBuiltins();
void registerOutputWindowBuiltins();
// more subsystem declarations here

namespace {
// What the library still holds when the program ends.
void endOfProgram(int32_t) { closePostScriptJournal(); endOutputWindows(); }
}  // namespace

void registerLibraryBuiltins() {
  setEndHook(endOfProgram);
  registerSystemRequestBuiltins();
  registerFileBuiltins();
  registerFileSystemBuiltins();
  registerPostScriptBuiltins();
  registerSystemBuiltins();
  registerNumericBuiltins();
  registerStringBuiltins();
  registerScanBuiltins();
  registerArrayShapeBuiltins();
  registerOutputWindowBuiltins();
  // more subsystems register here
}

}  // namespace korvel
