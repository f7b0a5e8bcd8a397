/*
 * Lets the user change a toolkit font in Qt's modal font dialog. The font is converted to a Qt
 * font as the starting choice and written back only on acceptance, so every other outcome leaves
 * it untouched.
 */
#include "toolkit/font_dialog.h"

#include <QFontDialog>
#include <string>

#include "platform/message_box.h"
#include "toolkit/font_qt.h"
#include "toolkit/qt_text.h"
#include "toolkit/toolkit_errors.h"
#include "toolkit/user_input.h"
#include "toolkit/window_widget.h"

namespace korvel {

namespace {
constexpr char kFontDialogTitle[] = "Font";
}  // namespace

bool xp_dm_post_font_sel(ToolkitObject* window, ToolkitFont* font) {
  if (!font) {
    reportToolkitError("xp_dm_post_font_sel", "dm", ToolkitErrorCode::nullPointer);
    return false;
  }
  if (window && !isLiveObject(window)) {
    reportToolkitError("xp_dm_post_font_sel", "dm", ToolkitErrorCode::illegalWindow);
    return false;
  }
  // Comes after the argument checks, so bad arguments are reported with or without a display.
  if (dialogsAnsweredForPerson()) {
    reportHeadlessAnswer("font dialog", kFontDialogTitle, font->family + " " + std::to_string(font->size), "cancelled");
    return false;
  }
  bool accepted = false;
  QFont chosen =
      QFontDialog::getFont(&accepted, qtFontOf(*font), window ? window->window : nullptr, toQt(kFontDialogTitle));
  // Qt returns the starting font on cancel, so only the flag tells the outcomes apart.
  if (accepted) takeQtFont(*font, chosen);
  return accepted;
}

}  // namespace korvel
