// The toolkit's error convention: a misused operation reports the operation's name, its family,
// a code and the code's message to the error handler on top of the handler stack (else the
// application's own handler), then returns without effect.
#pragma once

#include <cstdint>
#include <string_view>

namespace korvel {

enum class ToolkitErrorCode : uint32_t {
  illegalWindow = 0x20000001,
  unsupportedControlType = 0x20000002,
  fontMetrics = 0x20000003,
  textWidth = 0x20000004,
  nullPointer = 0x20000005,
  insufficientMemory = 0x20000006,
  invalidParameter = 0x20000007,
  popUnpushedHandler = 0x20000008,
  nullFromSystem = 0x20000009,
  errorFromSystem = 0x2000000A,
};

// "Illegal window." and the others; "" for a code outside the table.
std::string_view toolkitErrorText(ToolkitErrorCode code);

struct ToolkitErrorMessage {
  std::string_view operation;  // "xp_vobj_set_visible"
  std::string_view family;     // "vobj"
  uint32_t code;
  std::string_view text;
};

// Returns 1 when the error is handled, 0 to leave it to the toolkit's default handling.
using ToolkitErrorHandler = int32_t (*)(const ToolkitErrorMessage& message, void* data);

// The handler asked when no pushed handler is on the stack (the application's configuration).
void setApplicationErrorHandler(ToolkitErrorHandler handler);

void xp_errmsg_push_handler(ToolkitErrorHandler handler, void* data);
// Pops `handler` and every handler pushed after it; one not on the stack is error 0x20000008.
void xp_errmsg_pop_handler(ToolkitErrorHandler handler);

// How many handlers are pushed; the event delivery checks that a handler leaves it unchanged.
size_t pushedErrorHandlerCount();
// Drops every handler above `count`, reporting "Pushed handlers not popped." when there were any.
void dropPushedErrorHandlers(size_t count);

// Reports `code` with its own message.
void reportToolkitError(std::string_view operation, std::string_view family, ToolkitErrorCode code);
void reportToolkitError(std::string_view operation, std::string_view family, uint32_t code, std::string_view text);

}  // namespace korvel
