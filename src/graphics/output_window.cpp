/*
 * Creates the default output window hidden and shows it only when output first needs it.
 * createDefaultWindow() fills the window's record, makes the toolkit window and stores it there,
 * since the colour, font and tool steps that follow all work on that stored window. Filling the
 * record also raises hiddenPending; showDefaultWindowStep() lowers it again once window 0 is the
 * current window and has been put on the screen. The sizes that dialog boxes are laid out with are
 * measured on the way, while the system font is briefly set.
 */
#include "graphics/output_window.h"

#include "base/errors.h"
#include "graphics/colour_table.h"
#include "toolkit/application.h"
#include "toolkit/draw.h"
#include "toolkit/font.h"
#include "toolkit/palette.h"
#include "toolkit/window.h"
#include "toolkit/window_operations.h"
#include "vm/dispatch.h"

namespace korvel {

namespace {

constexpr const char* kDefaultWindowTitle = "Korvel BASIC Amber Edition";
constexpr int32_t kSystemPaletteCopy = 5;
constexpr int32_t kFontSize = 10;

// Toolkit attributes.

bool hiddenPending = false;
// All zero until measureDialogMetrics() has run; dialogMetrics() hands out this object itself, so
// a caller's change is seen by every later reader.
DialogMetrics metrics;

// Assigning a fresh record first drops whatever the slot held before. The rectangle leaves 40
// pixels free at the left, right and bottom and 80 at the top: a screen of 1024 by 768 gives the
// edges 40, 80, 984 and 728.
void initialiseDefaultRecord(WindowRecord& record) {
  record = WindowRecord{};
  record.clientOnScreen =
      Rect{40, 80, appMetric(AppAttribute::screenWidth) - 40, appMetric(AppAttribute::screenHeight) - 40};
  record.title = kDefaultWindowTitle;
  record.keepBackingPixmap = 1;
  record.kind = kDocumentWindowKind;
  record.flags = kWindowResizable | kWindowCloseBox;
  record.shown = ShownState::kHidden;
  hiddenPending = true;
}

// The event handler is fetched at this moment, so it must have been installed before the window is
// created. kCreatedInvisible keeps the window off the screen until showDefaultWindowStep().
ToolkitObject* createToolkitWindow(const WindowRecord& record) {
  WindowDef def;
  def.type = ObjectKind::documentWindow;
  def.rect = record.clientOnScreen;
  def.title = record.title;
  def.flags = kSizeableFrame | kCaption | kMinimiseBox | kCreatedInvisible;
  return xp_win_create_def(def, screenObject(), false, outputWindowEventHandler(), kDefaultWindow);
}

// Every colour of the two sixteen-entry tables becomes the nearest the device shows, tagged with
// its entry, so that later matching can tell which entry a device colour came from.
void matchColoursToDevice() {
  for (int32_t i = 0; i < 16; ++i) {
    size_t entry = static_cast<size_t>(i);
    // The tags run from 16 for entry 0 to 31 for entry 15, the same in both tables.
    defaultColours()[entry] = tagColour(nearestDeviceColour(defaultColours()[entry]), i + 16);
    fixedColours()[entry] = tagColour(nearestDeviceColour(fixedColours()[entry]), i + 16);
  }
}

}  // namespace

void installWindowPalette(WindowRecord& record) {
  ToolkitPalette* palette = xp_palet_create(kSystemPaletteCopy);
  // Colour numbers start at 0, so a highest number of 255 means 256 entries.
  xp_palet_set_colors(palette, colourTable().data(), highestColourNumber() + 1);
  xp_vobj_set_palet(record.toolkitWindow, palette);
  if (record.shown == ShownState::kShown) xp_dwin_invalidate_rect(record.toolkitWindow, nullptr);
  xp_palet_destroy(palette);
}

namespace {

// The probe palette exists only to count the entries of a system palette copy. The highest colour
// number derived from that count must be set before the table is built and installed, and the
// default colours must be matched to the device before the table takes them over.
void setUpColours() {
  ToolkitPalette* probe = xp_palet_create(kSystemPaletteCopy);
  int32_t entries = static_cast<int32_t>(probe->colours.size());
  xp_palet_destroy(probe);
  setHighestColourNumber(highestColourNumberFor(xp_app_query_attribute(AppAttribute::colourClass, nullptr), entries));
  matchColoursToDevice();
  colourTable() = buildColourTable(highestColourNumber(), defaultColours());
  installWindowPalette(validWindow(kDefaultWindow));
}

// Window and backing pixmap must carry the same font, or a repaint from the pixmap would show
// other text than was drawn; the mapping is made against the window alone.
void applyFont(WindowRecord& record) {
  drawOnWindowAndPixmap(record, [&](ToolkitObject* target) { xp_dwin_set_font(target, record.font->font); });
  xp_font_map(record.font->font, record.toolkitWindow);
}

// The dialog boxes are laid out in the system font; the window itself writes in Courier New.
void measureDialogMetrics(WindowRecord& record) {
  metrics.lineHeight = appMetric(AppAttribute::captionHeight);
  metrics.buttonHeight = appMetric(AppAttribute::buttonHeight);
  metrics.verticalGap = appMetric(AppAttribute::captionHeight);
  metrics.editHeight = appMetric(AppAttribute::editHeight);
  // Centres a line of text in an edit field: heights of 24 and 16 give an offset of 4.
  metrics.textOffset = (metrics.editHeight - metrics.lineHeight) / 2;
  ToolkitFont* font = record.font->font;
  xp_font_set_family(font, "system");
  xp_font_set_style(font, 0);
  xp_font_set_size(font, kFontSize);
  applyFont(record);
  // Measured after applyFont(), so the width is that of the system font; an "o" of 7 pixels gives
  // buttons 63 wide and a margin of 14.
  int32_t w = xp_dwin_get_text_width(record.toolkitWindow, "o", -1);
  metrics.buttonWidth = 9 * w;
  metrics.margin = 2 * w;
  metrics.characterWidth = w;
}

void setUpFont(WindowRecord& record) {
  record.font = std::make_unique<FontRecord>();
  record.font->font = xp_font_create();
  // This borrows the window's own font object and leaves it set to the system font, so it has to
  // come before the Courier New settings below.
  measureDialogMetrics(record);
  FontRecord& font = *record.font;
  font.family = "Courier New";
  font.style = 0;
  font.size = kFontSize;
  xp_font_set_family(font.font, font.family.c_str());
  xp_font_set_style(font.font, font.style);
  xp_font_set_size(font.font, font.size);
  applyFont(record);
  xp_dwin_get_font_metrics(record.toolkitWindow, &font.leading, &font.ascent, &font.descent);
  // In a fixed-pitch font one letter's width serves for every character.
  font.characterWidth = xp_dwin_get_text_width(record.toolkitWindow, "W", -1);
  font.lineHeight = font.leading + font.ascent + font.descent;
}

void setUpTools(WindowRecord& record) {
  drawOnWindowAndPixmap(record, [](ToolkitObject* target) {
    xp_dwin_set_std_cpen(target, 1);
    xp_dwin_set_std_cbrush(target, 0);
  });
  DrawTools tools;
  // Reading the tools back after the standard pen and brush are set lets the two changes below
  // keep everything else as the toolkit has it.
  xp_dwin_get_draw_ctools(record.toolkitWindow, &tools);
  tools.backgroundColour = colourOfNumber(-2);
  tools.brushPattern = 1;
  drawOnWindowAndPixmap(record, [&](ToolkitObject* target) { xp_dwin_set_draw_ctools(target, &tools); });
  // The record mirrors what the toolkit was just given; the background is kept both as a toolkit
  // colour and as -2, the number it was looked up by.
  record.pen = std::make_unique<PenRecord>(
      PenRecord{static_cast<int16_t>(tools.penWidth), -1, tools.penStyle, tools.penPattern});
  record.brush = std::make_unique<BrushRecord>(BrushRecord{-1, tools.brushPattern});
  record.backgroundToolkitColour = tools.backgroundColour;
  record.drawingMode = tools.drawingMode;
  record.foregroundColour = -1;
  record.backgroundColour = -2;
}

}  // namespace

void createDefaultWindow(int32_t index) {
  if (index != kDefaultWindow) FatalError("Internal error: Tried to open non-default window.");
  WindowRecord& record = windowRecord(kDefaultWindow);
  initialiseDefaultRecord(record);
  // The slot counts as in use only once the toolkit window is stored, so closeAllWindows(), which
  // looks for slots in use, passes over a half-made one.
  record.slot = SlotState::kReserved;
  ToolkitObject* window = createToolkitWindow(record);
  if (window == nullptr) FatalError("Internal error: Can't create default window");
  record.toolkitWindow = window;
  record.slot = SlotState::kInUse;
  setUpColours();
  setUpFont(record);
  setUpTools(record);
}

bool defaultWindowHiddenPending() { return hiddenPending; }
void setDefaultWindowHiddenPending(bool pending) { hiddenPending = pending; }

// Cheap enough to call before each drawing: it returns at once when the window has been shown.
// While another window is current the flag stays up, so window 0 is still shown when its turn
// comes.
void showDefaultWindowStep() {
  if (currentWindowIndex() != kDefaultWindow || !hiddenPending) return;
  WindowRecord& record = windowRecord(kDefaultWindow);
  xp_vobj_set_visible(record.toolkitWindow, true);
  ProcessMessages(true);
  xp_vobj_raise(record.toolkitWindow);
  xp_scr_set_focus_vobj(record.toolkitWindow);
  hiddenPending = false;
  markShown(record);
}

DialogMetrics& dialogMetrics() { return metrics; }

}  // namespace korvel
