#include "objects/window_attributes.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "graphics/colour_table.h"
#include "graphics/output_window.h"
#include "objects/attribute_tables.h"
#include "objects/attribute_values.h"
#include "objects/object_errors.h"
#include "objects/window_callbacks.h"
#include "objects/window_geometry.h"
#include "objects/window_records.h"
#include "objects/window_scroll_settings.h"
#include "toolkit/application.h"
#include "toolkit/draw.h"
#include "toolkit/pixmap.h"
#include "toolkit/window_operations.h"

namespace korvel {

namespace {

using namespace attribute_io;

// The window a SET or GET works on, and whether the SET changed what the layout depends on.
struct WindowTarget {
  // Kept beside the record because the saved window and the layout routine are both identified by
  // table index.
  int32_t index;
  WindowRecord& record;
  bool layoutChanged = false;
};

using Handler = void (*)(WindowTarget&, ObjectCall&);

// A row of the table: the number that lookupAttribute gives for a name, with the handlers for it.
struct Attribute {
  int32_t number;
  Handler set;  // nullptr: SET is not allowed
  Handler get;  // nullptr: GET is not allowed
};

constexpr size_t kMostFamilyBytes = 127;

// ---- values ----

bool flag(ObjectCall& c) { return flagValue(number(c)); }

// Produces the real itself, since give would force it into an integer.
void giveReal(ObjectCall& c, double v) {
  NumericValue n;
  setReal(&n, v);
  c.numbers.produce(n);
}

// Tells only that a toolkit window exists; whether it is shown is a separate state, see
// getVisible.
bool created(const WindowTarget& t) { return t.record.toolkitWindow != nullptr; }

// ---- window flags ----

template <uint32_t kBit>
void setFlagAnyTime(WindowTarget& t, ObjectCall& c) {
  // Only kBit changes, and only in the record; the toolkit is not told.
  t.record.flags = flag(c) ? t.record.flags | kBit : t.record.flags & ~kBit;
}

// The flags that become the toolkit window's style count only until it is made.
template <uint32_t kBit>
void setFlagBeforeCreation(WindowTarget& t, ObjectCall& c) {
  // Read before the test, so that an ignored SET still uses up its value and the next attribute
  // does not take it.
  const bool on = flag(c);
  if (created(t)) return;
  t.record.flags = on ? t.record.flags | kBit : t.record.flags & ~kBit;
}

// Answers 1 or 0, not the value of the bit.
template <uint32_t kBit>
void getFlag(WindowTarget& t, ObjectCall& c) {
  give(c, (t.record.flags & kBit) ? 1 : 0);
}

// ---- id, name, title ----

void setNothing(WindowTarget&, ObjectCall&) {}

// This host has no native window handles; a window with a toolkit window answers with a number
// that is not 0, as a handle would be.
void getId(WindowTarget& t, ObjectCall& c) { give(c, created(t) ? t.index + 1 : 0); }

void setName(WindowTarget& t, ObjectCall& c) { t.record.name = text(c); }
// A window that was never named still gives one text, so the answers after it keep their places.
void getName(WindowTarget& t, ObjectCall& c) { giveText(c, t.record.name.value_or("")); }

void setTitle(WindowTarget& t, ObjectCall& c) {
  t.record.title = text(c);
  // The toolkit gets a single space for an empty title, while the record keeps the empty text for
  // GET.
  if (created(t)) xp_vobj_set_title(t.record.toolkitWindow, t.record.title.empty() ? " " : t.record.title);
}
void getTitle(WindowTarget& t, ObjectCall& c) { giveText(c, t.record.title); }

// ---- rectangle ----

void setRectangle(WindowTarget& t, ObjectCall& c) {
  // Checked for all four at once, so that a short list raises before the rectangle is touched.
  c.numbers.need(4);
  // Variables in one declaration are initialised from left to right, which fixes the reading
  // order; as arguments of one function call the reads could happen in any order.
  const int32_t left = number(c), right = number(c), bottom = number(c), top = number(c);
  setWindowRectangle(t.record, left, right, bottom, top);
}
void getRectangle(WindowTarget& t, ObjectCall& c) {
  // For a shown window this also refreshes the record from the toolkit, so a GET can change the
  // stored rectangle.
  const Rect r = windowRectangle(t.record);
  for (int32_t v : {r.left, r.right, r.bottom, r.top}) give(c, v);
}

// ---- scroll settings ----

template <bool kHorizontal, ScrollSetting kWhich>
void setScroll(WindowTarget& t, ObjectCall& c) {
  const int32_t value = number(c);
  WindowRecord& r = t.record;
  // The value has been taken by now; without the bar it is dropped without an error.
  if (!(kHorizontal ? hasHorizontalBar(r) : hasVerticalBar(r))) return;
  ScrollSettings& s = kHorizontal ? r.horizontalScroll : r.verticalScroll;
  setScrollSetting(s, kWhich, value);
  applyScrollSettings(r, s);
}

template <bool kHorizontal, ScrollSetting kWhich>
void getScroll(WindowTarget& t, ObjectCall& c) {
  WindowRecord& r = t.record;
  // Without the bar nothing is answered, not even 0, so the answer of the next name takes this
  // place in the list.
  if (!(kHorizontal ? hasHorizontalBar(r) : hasVerticalBar(r))) return;
  const ScrollSettings& s = kHorizontal ? r.horizontalScroll : r.verticalScroll;
  // Only the position goes through liveScrollPosition, which needs the window record too; the
  // others come from the settings alone.
  give(c, kWhich == ScrollSetting::position ? liveScrollPosition(r, s) : scrollSetting(s, kWhich));
}

void setTextEdit(WindowTarget& t, ObjectCall& c) {
  const int32_t id = number(c);
  // One id serves both bars. A window with neither drops it, and GET then answers -1.
  if (hasVerticalBar(t.record)) t.record.verticalScroll.textEdit = id;
  if (hasHorizontalBar(t.record)) t.record.horizontalScroll.textEdit = id;
}
void getTextEdit(WindowTarget& t, ObjectCall& c) {
  // The vertical bar's id wins when the window has both bars.
  if (hasVerticalBar(t.record)) return give(c, t.record.verticalScroll.textEdit);
  if (hasHorizontalBar(t.record)) return give(c, t.record.horizontalScroll.textEdit);
  give(c, -1);
}

// ---- pen, brush, colours, drawing mode ----

template <auto kField>
void setPen(WindowTarget& t, ObjectCall& c) {
  // kField is a pointer to a member, so one body serves several pen fields. The plain pointer is
  // needed because unique_ptr has no ->* operator; completeRecord has made sure there is a pen.
  t.record.pen.get()->*kField = number(c);
  applyWindowTools(t.record);
}
template <auto kField>
void getPen(WindowTarget& t, ObjectCall& c) {
  give(c, t.record.pen.get()->*kField);
}

// The pen width is kept in 16 bits, as the toolkit's tools take it.
void setPenWidth(WindowTarget& t, ObjectCall& c) {
  // Clamped before the cast: 40000 becomes 32767, where the cast alone would wrap it to -25536.
  t.record.pen->width = static_cast<int16_t>(std::clamp(number(c), -32768, 32767));
  applyWindowTools(t.record);
}
void getPenWidth(WindowTarget& t, ObjectCall& c) { give(c, t.record.pen->width); }

void setPenPattern(WindowTarget& t, ObjectCall& c) {
  t.record.pen->pattern = checkedPenPattern(number(c));
  applyWindowTools(t.record);
}

void setBrushColour(WindowTarget& t, ObjectCall& c) {
  t.record.brush->colourNumber = number(c);
  applyWindowTools(t.record);
}
void getBrushColour(WindowTarget& t, ObjectCall& c) { give(c, t.record.brush->colourNumber); }
void setBrushPattern(WindowTarget& t, ObjectCall& c) {
  t.record.brush->pattern = checkedBrushPattern(number(c));
  applyWindowTools(t.record);
}
void getBrushPattern(WindowTarget& t, ObjectCall& c) { give(c, t.record.brush->pattern); }

// The window that method 99 returns to lends its background to colour 0.
void setBackground(WindowTarget& t, ObjectCall& c) {
  t.record.backgroundColour = number(c);
  // Resolved before the colour table is written, because entry 0 takes this toolkit colour; GET
  // answers with the number, not with this.
  t.record.backgroundToolkitColour = colourOfNumber(t.record.backgroundColour);
  applyWindowTools(t.record);
  if (t.index == savedWindow()) colourTable()[0] = t.record.backgroundToolkitColour;
  t.layoutChanged = true;
}
void getBackground(WindowTarget& t, ObjectCall& c) { give(c, t.record.backgroundColour); }

void setForeground(WindowTarget& t, ObjectCall& c) {
  t.record.foregroundColour = number(c);
  applyWindowTools(t.record);
  t.layoutChanged = true;
}
void getForeground(WindowTarget& t, ObjectCall& c) { give(c, t.record.foregroundColour); }

void setDrawMode(WindowTarget& t, ObjectCall& c) {
  t.record.drawingMode = number(c);
  applyWindowTools(t.record);
}
void getDrawMode(WindowTarget& t, ObjectCall& c) { give(c, t.record.drawingMode); }

// ---- backing pixmap, type, user rectangle, visibility, output area ----

// A window on the screen that starts keeping a pixmap gets one of screen size, cleared.
void setImmune(WindowTarget& t, ObjectCall& c) {
  WindowRecord& r = t.record;
  r.keepBackingPixmap = signFlagValue(number(c));
  if (r.keepBackingPixmap == 0 || !created(t) || r.backingPixmap != nullptr || r.kind == kPrintWindowKind) return;
  r.backingPixmap = xp_pmap_create(appMetric(AppAttribute::screenWidth), appMetric(AppAttribute::screenHeight));
  if (r.backingPixmap) xp_dwin_clear(r.backingPixmap, static_cast<Colour>(appMetric(AppAttribute::windowBackground)));
}
void getImmune(WindowTarget& t, ObjectCall& c) { give(c, t.record.keepBackingPixmap); }

void setType(WindowTarget& t, ObjectCall& c) {
  // The kind is checked even when the window exists and will not change, so an unknown number
  // raises in both cases. The printer kind is not accepted here.
  const int32_t kind = number(c);
  if (kind != kDocumentWindowKind && kind != kPlainWindowKind && kind != kDialogFrameWindowKind &&
      kind != kChildWindowKind) {
    RaiseError(err::kUnknownWindowType);
  }
  if (!created(t)) t.record.kind = kind;
}
void getType(WindowTarget& t, ObjectCall& c) { give(c, t.record.kind); }

void setUserRectangle(WindowTarget& t, ObjectCall& c) {
  // A short list raises before x1 is overwritten, so the rectangle is never left half changed.
  c.numbers.need(4);
  UserRect& u = t.record.user;
  u.x1 = real(c);
  u.x2 = real(c);
  u.y1 = real(c);
  u.y2 = real(c);
}
void getUserRectangle(WindowTarget& t, ObjectCall& c) {
  const UserRect& u = t.record.user;
  for (double v : {u.x1, u.x2, u.y1, u.y2}) giveReal(c, v);
}

void getVisible(WindowTarget& t, ObjectCall& c) { give(c, created(t) && t.record.shown == ShownState::kShown ? 1 : 0); }

// The values are fractions of the client area, with y counted upwards from the bottom. With a
// client area of 200 by 100, the values 0, 1, 0, 1 are stored as left 0, right 199, bottom 100,
// top 1.
void setScreen(WindowTarget& t, ObjectCall& c) {
  c.numbers.need(4);
  const double left = real(c), right = real(c), bottom = real(c), top = real(c);
  setOutputArea(t.record, left, right, bottom, top);
}
// Answers the stored pixels, not the fractions that SET was given.
void getScreen(WindowTarget& t, ObjectCall& c) {
  const Rect& a = t.record.outputArea;
  for (int32_t v : {a.left, a.right, a.bottom, a.top}) give(c, v);
}

// ---- mouse pointer ----

struct CursorName {
  // Both spellings are listed because names are compared exactly: "Arrow" matches neither.
  const char* lower;
  const char* upper;
  int16_t shape;
};
constexpr int16_t kIbeamCursorShape = 32513;
constexpr int16_t kCrossCursorShape = 32515;
constexpr CursorName kCursorNames[] = {
    {"arrow", "ARROW", kArrowCursorShape}, {"ibeam", "IBEAM", kIbeamCursorShape}, {"cross", "CROSS", kCrossCursorShape},
    {"plus", "PLUS", kCrossCursorShape},   {"wait", "WAIT", kWaitCursorShape},
};

// Only the two spellings in the table name a pointer; "user" and any other text keep the one
// the window has.
void setCursor(WindowTarget& t, ObjectCall& c) {
  const std::string& name = text(c);
  // Before creation the name is taken from the list and then forgotten; it is not applied later.
  if (!created(t)) return;
  for (const CursorName& n : kCursorNames) {
    if (name != n.lower && name != n.upper) continue;
    t.record.mouseCursor = n.shape;
    xp_win_set_cursor(t.record.toolkitWindow, n.shape);
    return;
  }
}
void getCursor(WindowTarget& t, ObjectCall& c) {
  const int16_t shape = t.record.mouseCursor;
  if (shape == 0) return giveText(c, "USER");
  for (const CursorName& n : kCursorNames) {
    if (n.shape == shape) return giveText(c, n.upper);
  }
  // A shape without a row still gives one text, which keeps later answers in their places.
  giveText(c, "");
}

// ---- focus order ----

// A position outside the list moves the control to the nearest end.
void setFocusOrder(WindowTarget& t, ObjectCall& c) {
  c.numbers.need(2);
  const int32_t id = number(c);
  const int32_t position = number(c);
  std::vector<int32_t>& list = t.record.controls;
  const auto at = std::find(list.begin(), list.end(), id);
  // An id that is not among the window's controls is ignored, after both values have been taken.
  if (at == list.end()) return;
  list.erase(at);
  // Measured after the removal, so that position counts from 0 among the remaining controls. With
  // 5, 7, 9, moving 5 to position 1 gives 7, 5, 9; position 8 is clamped to 2 and gives 7, 9, 5.
  const int32_t last = static_cast<int32_t>(list.size());
  list.insert(list.begin() + std::clamp(position, 0, last), id);
}
void getFocusOrder(WindowTarget& t, ObjectCall& c) {
  // The count goes first, so that the reader knows how many ids follow.
  give(c, static_cast<int32_t>(t.record.controls.size()));
  for (int32_t id : t.record.controls) give(c, id);
}

// ---- font ----

void fontChanged(WindowTarget& t) {
  // Works from the record, so callers must store the new font value before they call this.
  applyWindowFont(t.record);
  t.layoutChanged = true;
}

void setFontName(WindowTarget& t, ObjectCall& c) {
  t.record.font->family = text(c).substr(0, kMostFamilyBytes);
  fontChanged(t);
}
void getFontName(WindowTarget& t, ObjectCall& c) { giveText(c, t.record.font->family); }

void setFontSize(WindowTarget& t, ObjectCall& c) {
  t.record.font->size = checkedFontSize(number(c));
  fontChanged(t);
}
void getFontSize(WindowTarget& t, ObjectCall& c) { give(c, t.record.font->size); }

void setFontStyle(WindowTarget& t, ObjectCall& c) {
  t.record.font->style = fontStyleNamed(text(c));
  fontChanged(t);
}
void getFontStyle(WindowTarget& t, ObjectCall& c) {
  giveText(c, fontStyleName(t.record.font->style));
  // This GET answers into both lists, the name as a text and the style as a number, while SET
  // reads only the name.
  give(c, static_cast<int32_t>(t.record.font->style));
}

// The metrics are the toolkit's for the window's surface, so the window must have one.
void getFontMetrics(WindowTarget& t, ObjectCall& c) {
  if (!created(t)) RaiseError(err::kAttributeNotUsed);
  ToolkitObject* window = t.record.toolkitWindow;
  int32_t leading = 0, ascent = 0, descent = 0;
  xp_dwin_get_font_metrics(window, &leading, &ascent, &descent);
  // Six numbers in a fixed order; the fifth is the sum of the first three, so 2, 11 and 3 give 16.
  for (int32_t v : {leading, ascent, descent, xp_dwin_get_text_width(window, "W", -1), leading + ascent + descent, 1}) {
    give(c, v);
  }
}

// ---- parent ----

void setParent(WindowTarget& t, ObjectCall& c) { t.record.parent = number(c); }
void getParent(WindowTarget& t, ObjectCall& c) { give(c, t.record.parent); }

// Short names for the scroll rows below: false picks the vertical bar, true the horizontal one.
constexpr bool kV = false;
constexpr bool kH = true;
using S = ScrollSetting;

// Rows are found by their number, not by their place, so gaps are allowed. A new set handler must
// take all its values even when it then ignores them.
constexpr Attribute kWindowAttributes[] = {
    {1, setNothing, getId},
    {2, setName, getName},
    {3, setRectangle, getRectangle},
    {4, setFlagBeforeCreation<kWindowCloseBox>, getFlag<kWindowCloseBox>},
    {5, setTitle, getTitle},
    {6, setFlagBeforeCreation<kWindowResizable>, getFlag<kWindowResizable>},
    {7, setScroll<kV, S::single>, getScroll<kV, S::single>},
    {8, setScroll<kV, S::page>, getScroll<kV, S::page>},
    {9, setScroll<kV, S::position>, getScroll<kV, S::position>},
    {10, setScroll<kV, S::start>, getScroll<kV, S::start>},
    {11, setScroll<kV, S::end>, getScroll<kV, S::end>},
    {13, setPenWidth, getPenWidth},
    {14, setPen<&PenRecord::colourNumber>, getPen<&PenRecord::colourNumber>},
    {15, setPen<&PenRecord::style>, getPen<&PenRecord::style>},
    {16, setPenPattern, getPen<&PenRecord::pattern>},
    {17, setBrushColour, getBrushColour},
    {18, setBrushPattern, getBrushPattern},
    {19, setBackground, getBackground},
    {20, setDrawMode, getDrawMode},
    {25, setImmune, getImmune},
    {26, setType, getType},
    {27, setUserRectangle, getUserRectangle},
    {28, setFlagBeforeCreation<kWindowShownWhenCreated>, getVisible},
    {29, setFlagBeforeCreation<kWindowVerticalScrollBar>, getFlag<kWindowVerticalScrollBar>},
    {30, setFlagBeforeCreation<kWindowHorizontalScrollBar>, getFlag<kWindowHorizontalScrollBar>},
    {31, setFlagBeforeCreation<kWindowIconizable>, getFlag<kWindowIconizable>},
    {32, setFlagAnyTime<kWindowNearestColours>, getFlag<kWindowNearestColours>},
    {33, setScreen, getScreen},
    {34, setCursor, getCursor},
    {35, setFocusOrder, getFocusOrder},
    {38, setScroll<kV, S::proportion>, getScroll<kV, S::proportion>},
    {39, setScroll<kH, S::proportion>, getScroll<kH, S::proportion>},
    {40, setScroll<kH, S::single>, getScroll<kH, S::single>},
    {41, setScroll<kH, S::page>, getScroll<kH, S::page>},
    {42, setScroll<kH, S::position>, getScroll<kH, S::position>},
    {43, setScroll<kH, S::start>, getScroll<kH, S::start>},
    {44, setScroll<kH, S::end>, getScroll<kH, S::end>},
    {46, setFontName, getFontName},
    {47, setFontSize, getFontSize},
    {48, setFontStyle, getFontStyle},
    {49, setForeground, getForeground},
    {50, setFlagAnyTime<kWindowCloseKeepsShown>, getFlag<kWindowCloseKeepsShown>},
    {51, setFlagAnyTime<kWindowReportsMouseMoves>, getFlag<kWindowReportsMouseMoves>},
    {54, nullptr, getFontMetrics},
    {59, setTextEdit, getTextEdit},
    {66, setParent, getParent},
    {67, setFlagAnyTime<kWindowOpaqueText>, getFlag<kWindowOpaqueText>},
};

// A number without a row raises the same error as a row that lacks the wanted handler. The
// reference stays valid because the table is constant.
const Attribute& windowAttribute(const std::string& name) {
  const int32_t n = lookupAttribute(AttributeFamily::window, name);
  for (const Attribute& a : kWindowAttributes) {
    if (a.number == n) return a;
  }
  RaiseError(err::kAttributeNotUsed);
}

// Windows made before the object layer (the default window) may lack a record part that the
// attributes read; they get the start values of a new window's.
void completeRecord(WindowRecord& record) {
  // Handlers use pen, brush and font without testing them, so this must run before the first one.
  // Parts that exist keep their values.
  if (!record.pen) record.pen = std::make_unique<PenRecord>(PenRecord{1, -1, 0, 2});
  if (!record.brush) record.brush = std::make_unique<BrushRecord>(BrushRecord{-1, 1});
  if (!record.font) record.font = std::make_unique<FontRecord>();
}

}  // namespace

void setWindowAttributes(int32_t index, ObjectCall& call) {
  WindowTarget target{index, validWindow(index)};
  completeRecord(target.record);
  for (const std::string& name : call.names) {
    const Attribute& a = windowAttribute(name);
    // Tested only when the name's turn comes, so the names before it have been applied.
    if (a.set == nullptr) RaiseError(err::kAttributeNotUsed);
    a.set(target, call);
  }
  // Entered once, however many attributes changed, because each entry pushes the polling flag and
  // replaces the saved window, and method 99 undoes only one. The result is ignored: without such
  // a routine there is nothing more to do.
  if (target.layoutChanged && created(target)) enterWindowRoutine(index, kLayoutRoutine);
}

// The get handlers take no values, so the answers of all names follow one another from the answer
// position the call came in with.
void getWindowAttributes(int32_t index, ObjectCall& call) {
  WindowTarget target{index, validWindow(index)};
  completeRecord(target.record);
  for (const std::string& name : call.names) {
    const Attribute& a = windowAttribute(name);
    if (a.get == nullptr) RaiseError(err::kAttributeNotUsed);
    a.get(target, call);
  }
}

}  // namespace korvel
