// Collects the toolkit errors reported while it is pushed.
#pragma once

#include <string>
#include <vector>

#include "toolkit/toolkit_errors.h"

namespace korvel::test {

// Records toolkit errors while an ErrorCapture is in scope: its constructor pushes a handler that
// appends each report to the object's own list, and its destructor pops it.
struct CapturedError {
  std::string operation, family;
  uint32_t code;
  std::string text;
};

class ErrorCapture {
 public:
  ErrorCapture() { xp_errmsg_push_handler(capture, this); }
  ~ErrorCapture() {
    // Skipped when a test has already emptied the handler stack.
    if (pushedErrorHandlerCount() > 0) xp_errmsg_pop_handler(capture);
  }
  // The pushed handler holds this object's address, so it must stay in place.
  ErrorCapture(const ErrorCapture&) = delete;
  ErrorCapture& operator=(const ErrorCapture&) = delete;

  const std::vector<CapturedError>& errors() const { return errors_; }
  std::vector<uint32_t> codes() const {
    std::vector<uint32_t> c;
    for (const CapturedError& e : errors_) c.push_back(e.code);
    return c;
  }

  static int32_t capture(const ToolkitErrorMessage& m, void* data) {
    // Copies the texts into owned strings, so entries do not depend on the message's lifetime.
    static_cast<ErrorCapture*>(data)->errors_.push_back(
        {std::string(m.operation), std::string(m.family), m.code, std::string(m.text)});
    return 1;
  }

 private:
  std::vector<CapturedError> errors_;
};

}  // namespace korvel::test
