// The built-in library: one list of the subsystems whose built-ins the interpreter can call.
// Each registers its own table; the order decides nothing but the order of the reference.
#include "runtime/runtime.h"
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

void prepareRuntime() {
  registerCoreBuiltins();
  registerLibraryBuiltins();
  wireLayers();
}

void registerLibraryBuiltins() {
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
