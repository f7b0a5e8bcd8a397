/*
 * Checks its arguments, then runs Qt's modal font dialog on a converted copy of the toolkit font,
 * which is changed only if the user accepts.
 */
#include "toolkit/font_dialog.h"

#include <QFontDialog>

#include "toolkit/application.h"
#include "toolkit/font_qt.h"
#include "toolkit/toolkit_errors.h"
#include "toolkit/window_widget.h"

namespace korvel {

bool xp_dm_post_font_sel(ToolkitObject* window, ToolkitFont* font) {
  if (!font) {
    reportToolkitError("xp_dm_post_font_sel", "dm", ToolkitErrorCode::nullPointer);
    return false;
  }
  if (window && !isLiveObject(window)) {
    reportToolkitError("xp_dm_post_font_sel", "dm", ToolkitErrorCode::illegalWindow);
    return false;
  }
  // Comes after the checks, so that bad arguments are reported even without a display.
  if (isHeadless()) return false;
  bool accepted = false;
  QFont chosen = QFontDialog::getFont(&accepted, qtFontOf(*font), window ? window->window : nullptr);
  if (accepted) takeQtFont(*font, chosen);
  return accepted;
}

}  // namespace korvel
