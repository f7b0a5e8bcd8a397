// The toolkit's message box: modal, centred in the screen, one "Ok" button and an icon by kind.
// Without a display it prints its one line to standard error (reportHeadlessAnswer) and returns
// at once.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/message_box.h"

namespace korvel {

// 0 information, 1 warning, 2 error; the error box ends the process once dismissed.
void xp_app_message_box(std::string_view text, int32_t kind);

// The box on a display, as the run-time's message-box presenter; returns when it is dismissed.
void presentMessageBox(MessageBoxKind kind, std::string_view text);

}  // namespace korvel
