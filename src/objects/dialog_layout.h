// The layout of the message and input dialog (type 1) and the list dialog (type 4): the rectangle
// of the dialog and of each of its items, in pixels, from the dialog metrics measured with the
// default window. Pure: the caller supplies the metrics, the current window and the screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/output_window.h"
#include "toolkit/window.h"

namespace korvel {

// Control ids: buttons are their numbers (1 to 4), edit field i is i + 4, the list box 99.
inline constexpr int32_t kFirstEditFieldId = 5;
inline constexpr int32_t kListBoxId = 99;
inline constexpr int32_t kMaxDialogButtons = 4;

// Arguments 1 to 4 of the dialog box built-in; -1 lets the system choose.
struct DialogBoxRect {
  int32_t left = -1, right = -1, bottom = -1, top = -1;
};

// What the layout needs to know besides the texts.
struct DialogSurroundings {
  DialogMetrics metrics;
  Rect currentWindow;  // the current window's client area on the screen
  int32_t screenWidth = 0;
};

struct DialogLayoutRequest {
  DialogBoxRect rect;
  std::string title;
  std::vector<std::string> messageLines;
  std::vector<std::string> buttonLabels;  // at most the first 4 are used
  std::vector<std::string> editLabels;    // type 1
  std::vector<std::string> editTexts;     // type 1, one per edit label
  int32_t defaultButton = 0;
  int32_t maxLength = -1;      // 0: word-wrap the message lines
  int32_t messageJustify = 0;  // 0 left, 1 centre, 2 right
  int32_t buttonJustify = 1;   // 0 from the left margin, 1 and 3 centred, 2 to the right
  bool multiple = false;       // type 4: several items may be chosen
};

// The message lines as the dialog shows them: with `charsPerLine` > 0 each line is broken after
// the last blank or punctuation character that fits (or hard at the limit when none does), and
// blanks at the start of the next piece are skipped; with 0 each line stays one line.
std::vector<std::string> wrapMessageLines(const std::vector<std::string>& lines, int32_t charsPerLine);

// The item definitions, ended by an entry of kind 0; the first is the modal dialog itself (its
// font is left for the caller to set).
std::vector<WindowDef> layoutMessageDialog(const DialogLayoutRequest& request, const DialogSurroundings& around);
std::vector<WindowDef> layoutListDialog(const DialogLayoutRequest& request, const DialogSurroundings& around);

}  // namespace korvel
