#include "builtins/library.h"

namespace korvel {

void registerSystemRequestBuiltins();
// more subsystem declarations here

void registerLibraryBuiltins() {
  registerSystemRequestBuiltins();
  // more subsystems register here
}

}  // namespace korvel
