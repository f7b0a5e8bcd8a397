// Writing a surface as a PNG file, for the window snapshots of headless runs.
#pragma once

#include <string>

#include "toolkit/surface.h"

namespace korvel {

// False when the file cannot be written.
bool writeSurfacePng(const Surface& surface, const std::string& path);

}  // namespace korvel
