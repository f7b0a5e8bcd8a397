// KORVEL_PRINT_DIR for one test: set to a directory, or removed, and put back afterwards.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "toolkit/print_target.h"

namespace korvel::test {

class PrintDirSetting {
 public:
  explicit PrintDirSetting(const std::optional<std::string>& value) {
    if (const char* old = std::getenv(kPrintDirVariable)) saved_ = old;
    if (value) {
      setenv(kPrintDirVariable, value->c_str(), 1);
    } else {
      unsetenv(kPrintDirVariable);
    }
  }
  ~PrintDirSetting() {
    if (saved_) {
      setenv(kPrintDirVariable, saved_->c_str(), 1);
    } else {
      unsetenv(kPrintDirVariable);
    }
  }
  PrintDirSetting(const PrintDirSetting&) = delete;
  PrintDirSetting& operator=(const PrintDirSetting&) = delete;

 private:
  std::optional<std::string> saved_;
};

}  // namespace korvel::test
