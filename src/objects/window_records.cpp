#include "objects/window_records.h"

#include "base/errors.h"
#include "graphics/colour_table.h"
#include "graphics/output_window.h"
#include "objects/window_callbacks.h"
#include "toolkit/application.h"
#include "toolkit/draw.h"
#include "toolkit/font.h"
#include "vm/machine.h"
#include "vm/reentry.h"

namespace korvel {

namespace {

constexpr const char* kNoTitle = "No Title Supplied";
constexpr const char* kWindowFontFamily = "courier";
constexpr int32_t kWindowFontSize = 10;

bool slotTaken(int32_t index) { return !windowRecord(index).isFree(); }

}  // namespace

// Starts at 1, passing over the default window 0, and takes the lowest free slot: with 3 as the
// highest index and 2 free it gives 2; with 1 to 3 taken it gives 4 and raises the highest index.
int32_t reserveWindowSlot() {
  int32_t index = 1;
  while (index <= highestWindowIndex() && slotTaken(index)) ++index;
  if (index >= kWindowTableSize) RaiseError(err::kOutOfMemory);
  if (index > highestWindowIndex()) setHighestWindowIndex(index);
  WindowRecord& record = windowRecord(index);
  startWindowRecord(record);
  record.slot = SlotState::kReserved;
  return index;
}

void startWindowRecord(WindowRecord& record) {
  record = WindowRecord{};
  record.clientOnScreen =
      Rect{40, 80, appMetric(AppAttribute::screenWidth) - 40, appMetric(AppAttribute::screenHeight) - 40};
  record.title = kNoTitle;
  record.kind = kDocumentWindowKind;
  record.keepBackingPixmap = 1;
  record.pen = std::make_unique<PenRecord>(PenRecord{1, -1, 0, 2});
  record.brush = std::make_unique<BrushRecord>(BrushRecord{-1, 1});
  record.foregroundColour = -1;
  record.backgroundColour = -2;
  record.backgroundToolkitColour = colourOfNumber(-2);
  record.font = std::make_unique<FontRecord>();
  record.font->family = kWindowFontFamily;
  record.font->size = kWindowFontSize;
  makeWindowFont(record);
}

// Needs record.font to be set. An older toolkit font is destroyed before its pointer is
// overwritten.
void makeWindowFont(WindowRecord& record) {
  FontRecord& font = *record.font;
  if (font.font) xp_font_destroy(font.font);
  font.font = xp_font_create();
  xp_font_set_family(font.font, font.family.c_str());
  xp_font_set_style(font.font, font.style);
  xp_font_set_size(font.font, font.size);
}

void applyWindowTools(WindowRecord& record) {
  if (record.toolkitWindow == nullptr) return;
  record.backgroundToolkitColour = colourOfNumber(record.backgroundColour);
  drawOnWindowAndPixmap(record, [&](ToolkitObject* target) {
    DrawTools tools;
    // Reads the target's present tools first, so fields not set below, such as those of a missing
    // pen or brush, keep their values.
    xp_dwin_get_draw_ctools(target, &tools);
    tools.backgroundColour = record.backgroundToolkitColour;
    tools.foregroundColour = colourOfNumber(record.foregroundColour);
    tools.drawingMode = record.drawingMode;
    if (record.pen) {
      tools.penWidth = record.pen->width;
      tools.penColour = colourOfNumber(record.pen->colourNumber);
      tools.penStyle = record.pen->style;
      tools.penPattern = record.pen->pattern;
    }
    if (record.brush) {
      tools.brushColour = colourOfNumber(record.brush->colourNumber);
      tools.brushPattern = record.brush->pattern;
    }
    xp_dwin_set_draw_ctools(target, &tools);
  });
}

void applyWindowFont(WindowRecord& record) {
  if (record.toolkitWindow == nullptr || !record.font) return;
  FontRecord& font = *record.font;
  if (font.font == nullptr) makeWindowFont(record);
  xp_font_set_family(font.font, font.family.c_str());
  xp_font_set_style(font.font, font.style);
  xp_font_set_size(font.font, font.size);
  drawOnWindowAndPixmap(record, [&](ToolkitObject* target) { xp_dwin_set_font(target, font.font); });
  // Measuring comes after the font is set and mapped, as the metrics are read from the window.
  // Leading 2, ascent 10 and descent 3 give a line height of 15.
  xp_font_map(font.font, record.toolkitWindow);
  xp_dwin_get_font_metrics(record.toolkitWindow, &font.leading, &font.ascent, &font.descent);
  font.characterWidth = xp_dwin_get_text_width(record.toolkitWindow, "W", -1);
  font.lineHeight = font.leading + font.ascent + font.descent;
}

void makeWindowCurrentOrSaved(int32_t index) {
  if (windowsReady()) {
    setCurrentWindowIndex(index);
  } else {
    setSavedWindow(index);
  }
}

}  // namespace korvel
