/*
 * Routes each toolkit error to one handler and shows a warning box if that handler declines or
 * there is none. Handlers form a stack with the newest on top, and the application's handler is
 * asked only while the stack is empty. The stack functions report their own misuse the same way.
 */
#include "toolkit/toolkit_errors.h"

#include <string>
#include <vector>

#include "platform/message_box.h"

namespace korvel {

namespace {

struct PushedHandler {
  ToolkitErrorHandler handler;
  void* data;
};

std::vector<PushedHandler> pushedHandlers;
ToolkitErrorHandler applicationHandler = nullptr;

// Kept in the order of ToolkitErrorCode, whose values run without gaps; toolkitErrorText indexes
// by the distance from the first.
constexpr std::string_view kErrorTexts[] = {
    "Illegal window.",
    "Unsupported control type.",
    "Error returning font metrics.",
    "Error returning text width.",
    "Null pointer passed.",
    "Insufficient memory.",
    "Invalid parameter.",
    "Attempt to pop unpushed handler.",
    "NULL returned from Windows API.",
    "ERROR returned from Windows API.",
};

// Nobody took the error: the user sees it, and the program goes on.
void defaultHandling(const ToolkitErrorMessage& m) {
  std::string text = std::string(m.operation) + ": " + std::string(m.text);
  showMessageBox(MessageBoxKind::warning, text);
}

}  // namespace

std::string_view toolkitErrorText(ToolkitErrorCode code) {
  // 0x20000007 gives index 6, "Invalid parameter."; a code below the first wraps to a huge index
  // and fails the range test too.
  uint32_t index = static_cast<uint32_t>(code) - static_cast<uint32_t>(ToolkitErrorCode::illegalWindow);
  if (index >= std::size(kErrorTexts)) return "";
  return kErrorTexts[index];
}

void setApplicationErrorHandler(ToolkitErrorHandler handler) { applicationHandler = handler; }

void xp_errmsg_push_handler(ToolkitErrorHandler handler, void* data) {
  if (!handler) {
    reportToolkitError("xp_errmsg_push_handler", "error handling", ToolkitErrorCode::nullPointer);
    return;
  }
  pushedHandlers.push_back({handler, data});
}

void xp_errmsg_pop_handler(ToolkitErrorHandler handler) {
  for (size_t i = pushedHandlers.size(); i-- > 0;) {
    if (pushedHandlers[i].handler != handler) continue;
    // With A, B and C pushed, popping B finds index 1 and leaves only A. A handler pushed twice
    // loses its newest entry first.
    pushedHandlers.resize(i);
    return;
  }
  reportToolkitError("xp_errmsg_pop_handler", "error handling", ToolkitErrorCode::popUnpushedHandler);
}

size_t pushedErrorHandlerCount() { return pushedHandlers.size(); }

void dropPushedErrorHandlers(size_t count) {
  if (pushedHandlers.size() <= count) return;
  // Shortened before reporting, so the error goes to a handler that remains, not to one being
  // dropped.
  pushedHandlers.resize(count);
  reportToolkitError("xp_app_process_pending_events", "error handling",
                     static_cast<uint32_t>(ToolkitErrorCode::popUnpushedHandler), "Pushed handlers not popped.");
}

void reportToolkitError(std::string_view operation, std::string_view family, ToolkitErrorCode code) {
  reportToolkitError(operation, family, static_cast<uint32_t>(code), toolkitErrorText(code));
}

void reportToolkitError(std::string_view operation, std::string_view family, uint32_t code, std::string_view text) {
  ToolkitErrorMessage message{operation, family, code, text};
  if (!pushedHandlers.empty()) {
    // A copy: the handler may push or pop.
    PushedHandler top = pushedHandlers.back();
    // If the top handler declines, the ones below it and the application's are not asked.
    if (top.handler(message, top.data)) return;
  } else if (applicationHandler && applicationHandler(message, nullptr)) {
    return;
  }
  defaultHandling(message);
}

}  // namespace korvel
