/*
 * Run-time errors leave as C++ exceptions; fatal ones show their text and end the process.
 */
#include "base/errors.h"

#include "platform/message_box.h"
#include "platform/process_exit.h"

namespace korvel {

void RaiseError(ErrorCode code) { throw RuntimeError(code, std::string()); }

void RaiseErrorWithMessage(ErrorCode code, std::string_view message) { throw RuntimeError(code, std::string(message)); }

void FatalError(std::string_view text) {
  showMessageBox(MessageBoxKind::error, text);
  // Comes last because control never returns; the fuzz targets' interceptor leaves by throwing.
  exitProcess(kFatalErrorExitCode);
}

}  // namespace korvel
