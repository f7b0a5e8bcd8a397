/*
 * Computes where a dialog and its items go and returns them as a list of window definitions. Both
 * layout functions work in the same order: the width comes first, the message lines are wrapped to
 * that width, and the height follows from the number of lines unless the program gave one. These
 * three make up the Frame that the item functions place against. Item positions are relative to
 * the dialog, while the dialog's own are on the screen. The list starts with the dialog and ends
 * with an empty definition.
 */
#include "objects/dialog_layout.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "toolkit/controls.h"

namespace korvel {

namespace {

// Sizes and positions come from the program's own numbers, which may be anything: they are worked
// out in 64 bits and held to what a window system can place.
constexpr int64_t kLargestExtent = 32767;
constexpr int64_t kPixelLimit = 1'000'000;

// The clamp comes before the narrowing, so a sum too large for 32 bits ends at the limit and does
// not wrap.
int32_t pixel(int64_t v) { return static_cast<int32_t>(std::clamp(v, -kPixelLimit, kPixelLimit)); }
int32_t extent(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, kLargestExtent)); }

// The cast is needed because std::ispunct is undefined for negative values, which a plain char may
// hold for bytes above 127.
bool isBreakAfter(char c) { return c == ' ' || std::ispunct(static_cast<unsigned char>(c)); }

// The limit must be at least 1: with 0 nothing would be cut off and the loop would not end.
// wrapMessageLines sees to that.
void wrapInto(std::vector<std::string>& out, std::string_view line, size_t limit) {
  bool first = true;
  while (line.size() > limit) {
    size_t cut = limit;
    // Searches backwards from the limit for the last character that allows a break, which stays
    // with the first piece. With limit 5, "ab cdef" splits into "ab " and "cdef"; "abcdefg" has no
    // break and is cut hard into "abcde" and "fg".
    for (size_t i = limit; i > 0; --i) {
      if (!isBreakAfter(line[i - 1])) continue;
      cut = i;
      break;
    }
    out.emplace_back(line.substr(0, cut));
    first = false;
    line.remove_prefix(cut);
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  }
  // Blanks after the last break make no line of their own; an empty message line stays one.
  if (first || !line.empty()) out.emplace_back(line);
}

struct Frame {
  int32_t width = 0, height = 0;
  std::vector<std::string> lines;
};

int32_t automaticOr(const DialogBoxRect& rect, int64_t automatic, const DialogSurroundings& around) {
  // Both edges belong to the dialog, hence the 1: left 100 and right 499 give a width of 400.
  if (rect.right != -1) return extent(int64_t{rect.right} - rect.left + 1);
  return extent(std::min<int64_t>(automatic, int64_t{around.screenWidth} - 10));
}

std::vector<std::string> textLines(const DialogLayoutRequest& request, int32_t width, const DialogMetrics& m) {
  // The program has limited the line length itself, so the lines are taken as they are.
  if (request.maxLength != 0) return request.messageLines;
  const int64_t textWidth = int64_t{width} - 2 * int64_t{m.margin};
  // With width 500, margin 10 and characters 8 wide, 480 / 8 gives 60 characters. The inner
  // maximum prevents a division by zero; the outer one keeps a very narrow dialog from yielding 0,
  // which would turn wrapping off.
  const int64_t chars = std::max<int64_t>(textWidth / std::max(m.characterWidth, 1), 1);
  return wrapMessageLines(request.messageLines, static_cast<int32_t>(chars));
}

// A position the program left open centres the dialog on the current window, at least 10
// pixels in from its edge.
int32_t placed(int32_t given, int32_t windowStart, int32_t windowExtent, int32_t size) {
  if (given != -1) return given;
  // A window starting at 50 and 800 wide puts a dialog of 600 at 50 + 100 = 150. A dialog wider
  // than the window gives a negative half, and the 10 takes over.
  return pixel(int64_t{windowStart} + std::max<int64_t>((int64_t{windowExtent} - size) / 2, 10));
}

WindowDef itemDef(ObjectKind kind, int64_t left, int64_t top, int64_t right, int64_t bottom, std::string title,
                  uint32_t flags, int32_t id) {
  WindowDef def;
  def.type = kind;
  def.rect = Rect{pixel(left), pixel(top), pixel(right), pixel(bottom)};
  def.title = std::move(title);
  def.flags = flags;
  def.controlId = id;
  return def;
}

WindowDef dialogDef(const DialogLayoutRequest& request, const DialogSurroundings& around, const Frame& frame) {
  const Rect& window = around.currentWindow;
  const int32_t left = placed(request.rect.left, window.left, window.width(), frame.width);
  const int32_t top = placed(request.rect.top, window.top, window.height(), frame.height);
  return itemDef(ObjectKind::modalDialog, left, top, int64_t{left} + frame.width, int64_t{top} + frame.height,
                 request.title, 0, 0);
}

// 3 centres here, unlike in the justification of ordinary controls, where it does so for push
// buttons alone.
uint32_t messageFlags(int32_t justify) {
  if (justify == 2) return kControlRight;
  if (justify == 1 || justify == 3) return kControlCentred;
  return kControlLeft;
}

void addMessageLines(std::vector<WindowDef>& defs, const DialogLayoutRequest& request, const Frame& frame,
                     const DialogMetrics& m) {
  const uint32_t flags = messageFlags(request.messageJustify);
  for (size_t i = 0; i < frame.lines.size(); ++i) {
    const int64_t top = m.verticalGap + static_cast<int64_t>(i) * m.lineHeight;
    defs.push_back(itemDef(ObjectKind::staticText, m.margin, top, int64_t{frame.width} - m.margin, top + m.lineHeight,
                           frame.lines[i], flags, 0));
  }
}

int32_t buttonCount(const DialogLayoutRequest& request) {
  return static_cast<int32_t>(std::min<size_t>(request.buttonLabels.size(), kMaxDialogButtons));
}

// The number counts from 1 and must name an existing label. It is also the control id, and a
// default button of 0 matches none.
WindowDef buttonDef(const DialogLayoutRequest& request, int32_t number, int64_t left, int64_t top,
                    const DialogMetrics& m) {
  const uint32_t flags = number == request.defaultButton ? kDefaultButton | kControlCentred : kControlCentred;
  return itemDef(ObjectKind::pushButton, left, top, left + m.buttonWidth, top + m.buttonHeight,
                 request.buttonLabels[static_cast<size_t>(number - 1)], flags, number);
}

// For width 400, two buttons of 80 and a gap of 10, centring starts at (400 - 170) / 2 = 115.
// Right justification starts at 400 - 2 * 90 = 220, so the second button ends at 390, a gap from
// the edge.
int64_t buttonRowStart(int32_t justify, int32_t n, int32_t width, const DialogMetrics& m) {
  const int64_t w = m.buttonWidth, gap = m.margin;
  if (justify == 0) return gap;
  if (justify == 2) return width - n * (gap + w);
  return (width - (n * w + (n - 1) * gap)) / 2;
}

void addButtonRow(std::vector<WindowDef>& defs, const DialogLayoutRequest& request, const Frame& frame,
                  const DialogMetrics& m) {
  const int32_t n = buttonCount(request);
  // Measured up from the bottom edge, so the row stays there when the program chooses the height.
  const int64_t top = int64_t{frame.height} - m.verticalGap - m.buttonHeight;
  const int64_t start = buttonRowStart(request.buttonJustify, n, frame.width, m);
  for (int32_t i = 0; i < n; ++i) {
    defs.push_back(buttonDef(request, i + 1, start + int64_t{i} * (m.buttonWidth + m.margin), top, m));
  }
}

void addEditFields(std::vector<WindowDef>& defs, const DialogLayoutRequest& request, const Frame& frame,
                   const DialogMetrics& m) {
  const int64_t textHeight = static_cast<int64_t>(frame.lines.size()) * m.lineHeight;
  const int64_t quarter = frame.width / 4;
  for (size_t i = 0; i < request.editLabels.size(); ++i) {
    // The rows begin below the message text and the gaps above and beneath it; addMessageLines
    // starts one gap down, which is why there are two.
    const int64_t row = textHeight + 2 * int64_t{m.verticalGap} + static_cast<int64_t>(i) * m.editHeight;
    const int64_t labelTop = row + (m.editHeight - m.lineHeight) / 2;
    defs.push_back(itemDef(ObjectKind::staticText, m.margin, labelTop, quarter, labelTop + m.lineHeight,
                           request.editLabels[i], 0, 0));
    std::string text = i < request.editTexts.size() ? request.editTexts[i] : std::string();
    // The first field gets id 5, past the button ids 1 to 4.
    const int32_t id = static_cast<int32_t>(std::min<size_t>(i + kFirstEditFieldId, INT32_MAX));
    defs.push_back(itemDef(ObjectKind::editField, quarter + m.margin, row, int64_t{frame.width} - m.margin,
                           row + m.editHeight, std::move(text), 0, id));
  }
}

}  // namespace

std::vector<std::string> wrapMessageLines(const std::vector<std::string>& lines, int32_t charsPerLine) {
  if (charsPerLine <= 0) return lines;
  std::vector<std::string> out;
  for (const std::string& line : lines) wrapInto(out, line, static_cast<size_t>(charsPerLine));
  return out;
}

std::vector<WindowDef> layoutMessageDialog(const DialogLayoutRequest& request, const DialogSurroundings& around) {
  const DialogMetrics& m = around.metrics;
  Frame frame;
  // The automatic width is 60 characters, or more if a full row of four buttons with five margins
  // needs it. The actual number of buttons plays no part.
  frame.width = automaticOr(
      request.rect,
      std::max<int64_t>(60 * int64_t{m.characterWidth}, 5 * int64_t{m.margin} + 4 * int64_t{m.buttonWidth}), around);
  frame.lines = textLines(request, frame.width, m);
  int64_t height =
      3 * int64_t{m.verticalGap} + static_cast<int64_t>(frame.lines.size()) * m.lineHeight + m.buttonHeight;
  if (!request.editLabels.empty()) {
    // Two further gaps go with the fields, so two gaps separate the last field from the buttons,
    // where text alone has one.
    height += static_cast<int64_t>(request.editLabels.size()) * m.editHeight + 2 * int64_t{m.verticalGap};
  }
  frame.height =
      request.rect.bottom != -1 ? extent(int64_t{request.rect.bottom} - request.rect.top + 1) : extent(height);
  std::vector<WindowDef> defs{dialogDef(request, around, frame)};
  addMessageLines(defs, request, frame, m);
  addButtonRow(defs, request, frame, m);
  addEditFields(defs, request, frame, m);
  // Ends the list, so any further item has to be added before it.
  defs.push_back(WindowDef{});
  return defs;
}

std::vector<WindowDef> layoutListDialog(const DialogLayoutRequest& request, const DialogSurroundings& around) {
  const DialogMetrics& m = around.metrics;
  const int64_t listWidth = 36 * int64_t{m.characterWidth};
  Frame frame;
  frame.width = automaticOr(
      request.rect,
      std::max<int64_t>(60 * int64_t{m.characterWidth}, listWidth + 3 * int64_t{m.margin} + m.buttonWidth), around);
  frame.lines = textLines(request, frame.width, m);
  // The 10 extra lines are the list box: from its top below the text to one gap above the bottom
  // edge, exactly ten line heights remain when the height is automatic.
  const int64_t height = 3 * int64_t{m.verticalGap} + (static_cast<int64_t>(frame.lines.size()) + 10) * m.lineHeight;
  frame.height =
      request.rect.bottom != -1 ? extent(int64_t{request.rect.bottom} - request.rect.top + 1) : extent(height);
  std::vector<WindowDef> defs{dialogDef(request, around, frame)};
  addMessageLines(defs, request, frame, m);
  const int64_t buttonLeft = int64_t{frame.width} - m.margin - m.buttonWidth;
  // The column always has four places, the fourth ending one gap above the bottom edge, so fewer
  // buttons fill the upper ones. With height 300, gap 8 and buttons 24 high, button 1 is at 300 -
  // 4 * 32 = 172 and button 4 at 268.
  for (int32_t n = 1; n <= buttonCount(request); ++n) {
    defs.push_back(
        buttonDef(request, n, buttonLeft, frame.height - (int64_t{m.verticalGap} + m.buttonHeight) * (5 - n), m));
  }
  const int64_t listTop = static_cast<int64_t>(frame.lines.size()) * m.lineHeight + 2 * int64_t{m.verticalGap};
  defs.push_back(itemDef(ObjectKind::listBox, m.margin, listTop, listWidth + m.margin,
                         int64_t{frame.height} - m.verticalGap, "", request.multiple ? kListMultiple : 0, kListBoxId));
  defs.push_back(WindowDef{});
  return defs;
}

}  // namespace korvel
