// Run-time errors and fatal errors.
//
// A run-time error never returns to the code that raised it: RaiseError throws RuntimeError, which
// the dispatch loops catch at their restart points. Native code that holds resources holds them in
// RAII objects so that the throw releases them. A fatal error shows its text and ends the process.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvel {

using ErrorCode = int32_t;

// The codes raised by the interpreter core and the value layer; their texts live in the image's
// message table.
namespace err {
inline constexpr ErrorCode kOverflow = 1002;
inline constexpr ErrorCode kStringTooLong = 1106;
inline constexpr ErrorCode kSubscriptOutOfBounds = 2001;
inline constexpr ErrorCode kDivisionByZero = 3001;
inline constexpr ErrorCode kOutOfMemory = 5000;
inline constexpr ErrorCode kArrayTooLarge = 5001;
inline constexpr ErrorCode kWrongFileType = 7104;
inline constexpr ErrorCode kDiskTrouble = 9002;
inline constexpr ErrorCode kNoSuchFile = 9003;
inline constexpr ErrorCode kReturnWithoutGosub = 10002;
inline constexpr ErrorCode kNoSuchRoutine = -6;
inline constexpr ErrorCode kSystemError = -555;
inline constexpr ErrorCode kInaccurateArgument = -3051;
}  // namespace err

class RuntimeError {
 public:
  RuntimeError(ErrorCode code, std::string message) : code_(code), message_(std::move(message)) {}
  ErrorCode code() const { return code_; }
  // The raiser's own message; empty when the library should take the text from its message table.
  const std::string& message() const { return message_; }

 private:
  ErrorCode code_;
  std::string message_;
};

[[noreturn]] void RaiseError(ErrorCode code);
[[noreturn]] void RaiseErrorWithMessage(ErrorCode code, std::string_view message);

// Shows the text in the error box and ends the process with kFatalErrorExitCode.
[[noreturn]] void FatalError(std::string_view text);

}  // namespace korvel
