#include "builtins/printer_files.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

#include "platform/debug_log.h"

namespace korvel {

namespace {

PrinterAvailable available = nullptr;
PrintText print = nullptr;

std::string deviceTitle(int32_t unit) { return unit == 0 ? "PRN" : "LPT" + std::to_string(unit); }

std::string fileText(int fd) {
  std::string text;
  char buffer[8192];
  for (off_t at = 0;;) {
    ssize_t n = pread(fd, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return text;
    text.append(buffer, static_cast<size_t>(n));
    at += n;
  }
}

}  // namespace

void setPrinterHooks(PrinterAvailable isAvailable, PrintText printText) {
  available = isAvailable;
  print = printText;
}

FdResult openPrinterFile(int32_t unit) {
  if (available == nullptr || !available()) return {UniqueFd(), EIO};
  UniqueFd fd(memfd_create(deviceTitle(unit).c_str(), MFD_CLOEXEC));
  if (!fd.valid()) return {UniqueFd(), errno};
  return {std::move(fd), 0};
}

void printPrinterFile(int fd, int32_t unit) {
  const std::string text = fileText(fd);
  if (text.empty()) return;
  if (print == nullptr || !print(deviceTitle(unit), text)) {
    DebugLog("print job %s failed: %zu bytes not printed", deviceTitle(unit).c_str(), text.size());
  }
}

}  // namespace korvel
