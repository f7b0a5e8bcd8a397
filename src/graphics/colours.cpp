/*
 * Keeps the colour mode and carries changes of colour through to the windows. Colour numbers from
 * callers are checked before they index a table, so a bad one raises an error with nothing
 * changed. Writing a table entry alters only the stored value; the toolkit objects hold colours of
 * their own, so a new one has to be sent to the window and its pixmap. Window records remember
 * colour numbers, which is how pens and brushes drawn in a changed entry are found.
 */
#include "graphics/colours.h"

#include <algorithm>
#include <cstdlib>

#include "graphics/colour_table.h"
#include "graphics/output_window.h"
#include "platform/message_box.h"
#include "toolkit/draw.h"
#include "toolkit/palette.h"

namespace korvel {

namespace {

constexpr int32_t kLowestFixedNumber = -15;
constexpr int32_t kSixteenColourTolerance = 4;

int32_t mode = 1;

// The entry a valid colour number selects.
Colour& entryOf(int32_t number) {
  // No bounds check here: the number must have passed isColourNumber. The result refers into the
  // shared tables, so writing through it changes the colour for later lookups from any window.
  if (number < 0) return fixedColours()[static_cast<size_t>(-number)];
  return colourTable()[static_cast<size_t>(number)];
}

Colour& checkedEntry(int32_t number) {
  if (!isColourNumber(number)) RaiseError(err::kBadColourNumber);
  return entryOf(number);
}

// How many ColourTable entries a reload may write: 0 to the highest colour number, and never past
// the table itself.
size_t writableEntries() {
  // The lower bound of -1 makes a negative highest number give 0 entries instead of a huge size_t.
  // With highest 1 and a table of 16, the count is 2.
  return std::min(static_cast<size_t>(std::max(highestColourNumber(), -1) + 1), colourTable().size());
}

// The toolkit palette behind colour modes 2 to 5.
int32_t paletteKindOfMode(int32_t colourMode) {
  switch (colourMode) {
    case 2: return static_cast<int32_t>(PaletteKind::system);
    case 3: return static_cast<int32_t>(PaletteKind::standard16);
    case 4: return static_cast<int32_t>(PaletteKind::alternate256);
    default: return static_cast<int32_t>(PaletteKind::standard256);
  }
}

void loadPalette(int32_t colourMode) {
  ToolkitPalette* palette = xp_palet_create(paletteKindOfMode(colourMode));
  if (palette == nullptr) return showMessageBox(MessageBoxKind::information, "Oops!");
  const size_t entries = writableEntries();
  // Blackened first, so that entries the palette does not supply end up black rather than keeping
  // colours of the previous mode.
  std::fill_n(colourTable().begin(), entries, kBlack);
  const int32_t read = xp_palet_get_colors(palette, colourTable().data(), static_cast<int32_t>(entries));
  for (int32_t i = 0; i < read; ++i) colourTable()[static_cast<size_t>(i)] &= 0x00FFFFFF;
  xp_palet_destroy(palette);
}

void loadDefaultColours() {
  // Entries from 16 up are not touched, so after a 256-colour palette they keep that palette's
  // colours.
  const size_t entries = std::min(defaultColours().size(), colourTable().size());
  std::copy_n(defaultColours().begin(), entries, colourTable().begin());
}

// Gives the windows whose pen or brush is drawn in colour `number` that pen or brush again, so
// that they draw in the number's new colour.
void reapplyToolsOfColour(int32_t number) {
  const Colour colour = entryOf(number);
  for (int32_t i = 0; i <= highestWindowIndex(); ++i) {
    WindowRecord& record = windowRecord(i);
    if (record.isFree() || record.toolkitWindow == nullptr) continue;
    const PenRecord* pen = record.pen && record.pen->colourNumber == number ? record.pen.get() : nullptr;
    const BrushRecord* brush = record.brush && record.brush->colourNumber == number ? record.brush.get() : nullptr;
    if (pen == nullptr && brush == nullptr) continue;
    drawOnWindowAndPixmap(record, [&](ToolkitObject* target) {
      DrawTools tools;
      // Reading the tools first keeps the fields that are not replaced below, such as the
      // foreground colour.
      xp_dwin_get_draw_ctools(target, &tools);
      if (pen != nullptr) {
        tools.penWidth = pen->width;
        tools.penPattern = pen->pattern;
        tools.penStyle = pen->style;
        tools.penColour = colour;
      }
      if (brush != nullptr) {
        tools.brushPattern = brush->pattern;
        tools.brushColour = colour;
      }
      xp_dwin_set_draw_ctools(target, &tools);
    });
  }
}

void applyBackground(WindowRecord& record) {
  record.backgroundToolkitColour = colourOfNumber(record.backgroundColour);
  drawOnWindowAndPixmap(record,
                        [&](ToolkitObject* target) { xp_dwin_set_back_color(target, record.backgroundToolkitColour); });
}

bool withinTolerance(int32_t a, int32_t b, int32_t tolerance) { return std::abs(a - b) <= tolerance; }

}  // namespace

bool isColourNumber(int32_t number) {
  if (number < 0) return number >= kLowestFixedNumber;
  // The size test matters because the highest number starts at 15 while the table is still empty.
  return number <= highestColourNumber() && static_cast<size_t>(number) < colourTable().size();
}

Colour checkedColour(int32_t number) { return checkedEntry(number); }

Rgb componentsOf(Colour colour) {
  return Rgb{static_cast<int32_t>((colour >> 16) & 0xFF), static_cast<int32_t>((colour >> 8) & 0xFF),
             static_cast<int32_t>(colour & 0xFF)};
}

int32_t colourMode() { return mode; }

void setColourMode(int32_t colourMode) {
  // Recorded before loading, so the new mode is reported even when its palette cannot be made and
  // the old table stays.
  mode = colourMode;
  if (colourMode >= 2 && colourMode <= 5) {
    loadPalette(colourMode);
  } else {
    loadDefaultColours();
  }
}

Rgb fixedColourComponents(int32_t index) {
  // Index 3 and -3 both select entry 3. Taking the absolute value in 64 bits keeps the lowest
  // int32_t from overflowing, so it is refused below.
  const int64_t entry = std::abs(int64_t{index});
  if (entry >= static_cast<int64_t>(fixedColours().size())) RaiseError(err::kBadColourNumber);
  return componentsOf(fixedColours()[static_cast<size_t>(entry)]);
}

Rgb colourNumberComponents(int32_t number) { return componentsOf(checkedEntry(number)); }

void setColourNumber(int32_t number, Rgb rgb) {
  Colour& entry = checkedEntry(number);
  WindowRecord& record = currentWindowRecord();
  const Colour wanted = toolkitColour(rgb.red & 0xFF, rgb.green & 0xFF, rgb.blue & 0xFF);
  // A window that matches colours to its device keeps the tag that says which entry the device
  // colour stands for; its pens and brushes are not made again.
  if ((record.flags & kWindowNearestColours) != 0) {
    // The tag is kept to 8 bits: number 5 gives 21, -15 gives 1, and 240 wraps to 0.
    entry = tagColour(nearestDeviceColour(wanted), (number + 16) & 0xFF);
    if (number == record.backgroundColour) applyBackground(record);
    return;
  }
  entry = wanted;
  if (number == record.backgroundColour) return applyBackground(record);
  reapplyToolsOfColour(number);
}

void setBackgroundColourNumber(WindowRecord& record, int32_t number) {
  const Colour colour = checkedColour(number);
  record.backgroundColour = number;
  record.backgroundToolkitColour = colour;
  drawOnWindowAndPixmap(record, [&](ToolkitObject* target) { xp_dwin_set_back_color(target, colour); });
}

void setForegroundColourNumber(WindowRecord& record, int32_t number) {
  const Colour colour = checkedColour(number);
  drawOnWindowAndPixmap(record, [&](ToolkitObject* target) {
    DrawTools tools;
    xp_dwin_get_draw_ctools(target, &tools);
    tools.penColour = colour;
    tools.brushColour = colour;
    tools.foregroundColour = colour;
    xp_dwin_set_draw_ctools(target, &tools);
  });
  record.foregroundColour = number;
  // The records take the new number so that a later change of that number's colour can find this
  // window's pen and brush.
  if (record.pen) record.pen->colourNumber = number;
  if (record.brush) record.brush->colourNumber = number;
}

int32_t nearestColourNumber(Colour colour, int32_t depth) {
  // Exact matching, for palette and true-colour devices, is a tolerance of 0.
  const int32_t tolerance = depth == 15 || depth == 16 ? kSixteenColourTolerance : 0;
  const Rgb wanted = componentsOf(colour);
  const size_t entries = writableEntries();
  for (size_t i = 0; i < entries; ++i) {
    const Rgb has = componentsOf(colourTable()[i]);
    // Each component is compared on its own and the lowest matching number wins, even if a later
    // entry is closer. At depth 16, an entry of 170, 0, 0 matches a pixel of 173, 4, 0 but not one
    // of 175, 0, 0.
    if (withinTolerance(has.red, wanted.red, tolerance) && withinTolerance(has.green, wanted.green, tolerance) &&
        withinTolerance(has.blue, wanted.blue, tolerance)) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

}  // namespace korvel
