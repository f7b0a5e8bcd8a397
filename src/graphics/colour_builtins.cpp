// The colour built-ins of the current window: the colour mode, colour-table entries, the number
// of colours, the drawing colours, and reading a pixel's colour back.
#include "graphics/colour_table.h"
#include "graphics/colours.h"
#include "graphics/pixel_read.h"
#include "vm/builtin_table.h"
#include "vm/operands.h"

namespace korvel {

namespace {

enum EntryMode : int32_t { kReadFixedColour = -2, kReadColourNumber = -1, kSetColourNumber = 1 };
enum DrawingColour : int32_t { kBackground = 0, kForeground = 1 };
enum PixelMode : int32_t { kWithColourNumber = 0, kComponentsOnly = 1 };

void storeComponents(NumericValue* red, NumericValue* green, NumericValue* blue, const Rgb& rgb) {
  SetInteger(red, rgb.red);
  SetInteger(green, rgb.green);
  SetInteger(blue, rgb.blue);
}

// 40: mode.
void setColourModeBuiltin() { setColourMode(IntegerOperand()); }

// 41: the colour mode, then 1.
void readColourModeBuiltin() {
  StoreIntegerResult(colourMode());
  StoreIntegerResult(1);
}

// 49: mode, index, red, green, blue; the components are read for mode 1 and written for -2 and -1.
void colourTableEntryBuiltin() {
  const int32_t mode = IntegerOperand();
  const int32_t index = IntegerOperand();
  NumericValue* red = NumericOperand();
  NumericValue* green = NumericOperand();
  NumericValue* blue = NumericOperand();
  switch (mode) {
    case kReadFixedColour: return storeComponents(red, green, blue, fixedColourComponents(index));
    case kReadColourNumber: return storeComponents(red, green, blue, colourNumberComponents(index));
    case kSetColourNumber:
      return setColourNumber(index, Rgb{integerValue(*red), integerValue(*green), integerValue(*blue)});
    default: return;
  }
}

// 426: the highest colour number.
void numberOfColoursBuiltin() { StoreIntegerResult(highestColourNumber()); }

// 52: which (0 background, 1 foreground), colour number.
void setDrawingColourBuiltin() {
  const int32_t which = IntegerOperand();
  const int32_t number = IntegerOperand();
  switch (which) {
    case kBackground: return setBackgroundColourNumber(currentWindowRecord(), number);
    case kForeground: return setForegroundColourNumber(currentWindowRecord(), number);
    default: return;
  }
}

// 479: mode, x, y, then the colour number, red, green and blue results. An unreadable pixel gives
// -1 for each component and leaves the colour number alone.
void readPixelBuiltin() {
  const int32_t mode = IntegerOperand();
  const int32_t x = IntegerOperand();
  const int32_t y = IntegerOperand();
  NumericValue* number = NumericOperand();
  NumericValue* red = NumericOperand();
  NumericValue* green = NumericOperand();
  NumericValue* blue = NumericOperand();
  if (mode != kWithColourNumber && mode != kComponentsOnly) return;
  const std::optional<PixelReading> reading = readCurrentWindowPixel(x, y);
  if (!reading) return storeComponents(red, green, blue, Rgb{-1, -1, -1});
  storeComponents(red, green, blue, reading->rgb);
  if (mode == kWithColourNumber) SetInteger(number, reading->colourNumber);
}

constexpr BuiltinEntry kColourBuiltins[] = {
    {40, "set colour mode", setColourModeBuiltin, "I mode",
     "sets the colour mode and reloads the colour table (2-5: a palette of the system, other modes the 16 default "
     "colours)"},
    {41, "read colour mode", readColourModeBuiltin, "out I mode, out I one", "the colour mode, then 1"},
    {49, "colour-table entry", colourTableEntryBuiltin, "I mode, I index, inout N red, inout N green, inout N blue",
     "mode -2 reads fixed colour index, -1 reads colour number index into red, green and blue; 1 sets colour number "
     "index from them"},
    {52, "set drawing colour", setDrawingColourBuiltin, "I which, I colour",
     "sets the background (which 0) or the foreground (which 1) colour number of the current window"},
    {426, "number of colours", numberOfColoursBuiltin, "out I", "the highest colour number"},
    {479, "read pixel", readPixelBuiltin, "I mode, I x, I y, out I colour, out I red, out I green, out I blue",
     "reads a pixel's colour; mode 0 also gives its colour number, mode 1 the components only"},
};

}  // namespace

void registerColourBuiltins() { registerBuiltins(kColourBuiltins, BuiltinGroup::graphics); }

}  // namespace korvel
