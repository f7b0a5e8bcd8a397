#include "platform/program_path.h"

#include <unistd.h>

#include <vector>

namespace korvel {

std::string runningExecutablePath() {
  std::vector<char> buffer(4096);
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return "/proc/self/exe";  // still opens the running image when the link is unreadable
    if (static_cast<size_t>(n) < buffer.size()) return std::string(buffer.data(), static_cast<size_t>(n));
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace korvel
