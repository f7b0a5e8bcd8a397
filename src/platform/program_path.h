#pragma once

#include <string>

namespace korvel {

// The full path of the running executable, as the system knows it (not argv[0], which the starter
// of the process chooses freely).
std::string runningExecutablePath();

}  // namespace korvel
