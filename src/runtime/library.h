// The built-in library: every subsystem of built-ins registers its table here.
#pragma once

namespace korvel {

void registerLibraryBuiltins();

}  // namespace korvel
