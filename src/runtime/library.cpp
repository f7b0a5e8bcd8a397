#include "runtime/library.h"

#include <cstring>
#include <string>

#include "builtins/files_registry.h"
#include "builtins/pipes.h"
#include "builtins/sound.h"
#include "graphics/output_window.h"
#include "graphics/postscript.h"
#include "graphics/snapshot.h"
#include "graphics/text_input.h"
#include "objects/menu_methods.h"
#include "objects/object_display.h"
#include "platform/process_exit.h"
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
void registerEventBuiltins();
void registerTextBuiltins();
void registerColourBuiltins();
void registerDrawingBuiltins();
void registerSoundBuiltins();
void registerImageBuiltins();
void registerObjectBuiltins();
void registerSerialBuiltins();
void registerBoxBuiltins();
void registerPipeBuiltins();
void registerSocketBuiltins();
void registerClipboardBuiltins();
void registerSqlBuiltins();
void registerWindowObjectBuiltins();
void registerDialogBoxBuiltins();
// more subsystem declarations here

namespace {
// A journal the program left open is completed here; what cannot be written now can only be
// told on standard error and in the exit code.
void closeJournalAtEnd() {
  const std::string name = postScriptJournalName();
  const JournalOutcome closed = closePostScriptJournal();
  if (closed.error != 0) reportLostOutput("PostScript journal " + name + ": " + std::strerror(closed.error));
}

// What the library still holds when the program ends. After end codes 1 and 44 a person gets to
// read what the program left before its windows close; where nobody can, the wait ends as the
// person closing the application would end it. The windows close last, once the final output has
// written their snapshots.
void endOfProgram(int32_t code) {
  stopSound();
  closeJournalAtEnd();
  if (code == 1 || code == 44) endOfProgramKeyWait(0);
  writeFinalOutput();
  closeAllWindows();
}
}  // namespace

void registerLibraryBuiltins() {
  setEndHook(endOfProgram);
  setFinalOutputHook(writeEndSnapshots);
  // Fatal errors and the window's close end the process without the end hook. A printer file that
  // is still open prints its text, as the original's handles went to the spooler at the exit.
  addExitCleanup(closeAllPipes);
  addExitCleanup(closeAllProgramFiles);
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
  registerEventBuiltins();
  registerTextBuiltins();
  registerColourBuiltins();
  registerDrawingBuiltins();
  registerSoundBuiltins();
  registerImageBuiltins();
  registerObjectBuiltins();
  installObjectDisplay();
  installMenus();
  registerSerialBuiltins();
  registerBoxBuiltins();
  registerPipeBuiltins();
  registerSocketBuiltins();
  registerClipboardBuiltins();
  registerSqlBuiltins();
  registerWindowObjectBuiltins();
  registerDialogBoxBuiltins();
  // more subsystems register here
}

}  // namespace korvel
