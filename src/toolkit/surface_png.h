// Writing a surface as a PNG file, for the window snapshots of headless runs.
#pragma once

#include <string>

#include "toolkit/surface.h"

namespace korvel {

// 0 when the file was written whole, else the errno value of what failed (ENOMEM when the picture
// could not be encoded).
int writeSurfacePng(const Surface& surface, const std::string& path);

}  // namespace korvel
