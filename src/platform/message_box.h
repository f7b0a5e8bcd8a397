// Modal message boxes, and the one line that stands for a box, a dialog or a wait that nobody is
// there to answer. Until a window toolkit is installed, and always without a display, a box
// prints its text to standard error as one line and returns as if dismissed with its default
// button.
#pragma once

#include <string_view>

namespace korvel {

enum class MessageBoxKind { information, warning, error };

inline constexpr std::string_view kMessageBoxTitle = "Korvel BASIC Amber Edition";

using MessageBoxPresenter = void (*)(MessageBoxKind kind, std::string_view text);

void showMessageBox(MessageBoxKind kind, std::string_view text);

// Installs the toolkit's presenter; nullptr restores the standard-error form.
void setMessageBoxPresenter(MessageBoxPresenter presenter);

// The standard-error form of a box: its text alone, as one line.
void writeMessageBoxLine(std::string_view text);

// Writes what a dialog or wait asked, and the answer given in the person's place, as one line on
// standard error, in the same form for all of them:
//   KIND "TITLE": TEXT -> ANSWER
// (": TEXT" is left out when the text is empty). Line breaks inside the parts become spaces, so
// that a reader of a headless run's log finds one record per question.
void reportHeadlessAnswer(std::string_view kind, std::string_view title, std::string_view text,
                          std::string_view answer);

}  // namespace korvel
