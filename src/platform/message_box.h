// Modal message boxes. Until a window toolkit is installed, and always without a display, a box
// prints its text to standard error as one line and returns as if dismissed with its default button.
#pragma once

#include <string_view>

namespace korvel {

enum class MessageBoxKind { information, warning, error };

using MessageBoxPresenter = void (*)(MessageBoxKind kind, std::string_view text);

void showMessageBox(MessageBoxKind kind, std::string_view text);

// Installs the toolkit's presenter; nullptr restores the standard-error form.
void setMessageBoxPresenter(MessageBoxPresenter presenter);

}  // namespace korvel
