// Built-ins 58 and 59: keeping a rectangle of the current window as an image string and showing
// such a string again.
#include "graphics/box_keep.h"
#include "graphics/box_show.h"
#include "vm/builtin_table.h"
#include "vm/operands.h"

namespace korvel {

namespace {
// 58: x1, y1, x2, y2, string variable.
void boxKeepBuiltin() {
  const int32_t x1 = IntegerOperand();
  const int32_t y1 = IntegerOperand();
  const int32_t x2 = IntegerOperand();
  const int32_t y2 = IntegerOperand();
  keepBoxOfCurrentWindow(x1, y1, x2, y2, StringOperand());
}

// 59: x, y, cleft, ctop, cright, cbottom, image string, mode. The clip is taken as it stands:
// cright and cbottom are the first column and row left out.
void boxShowBuiltin() {
  const int32_t x = IntegerOperand();
  const int32_t y = IntegerOperand();
  const int32_t left = IntegerOperand();
  const int32_t top = IntegerOperand();
  const int32_t right = IntegerOperand();
  const int32_t bottom = IntegerOperand();
  const StringSlot* image = StringOperand();
  const int32_t mode = IntegerOperand();
  showBoxOnCurrentWindow(x, y, Rect{left, top, right, bottom}, image, mode);
}

constexpr BuiltinEntry kBoxBuiltins[] = {
    {58, "box keep", boxKeepBuiltin, "I x1, I y1, I x2, I y2, out S image",
     "keeps the rectangle (corners included) of the current window as an image string", "5000"},
    {59, "box show", boxShowBuiltin, "I x, I y, I left, I top, I right, I bottom, S image, I mode",
     "draws an image string with its bottom-left pixel at (x, y), clipped to the rectangle, combined by raster mode "
     "0-15"},
};
}  // namespace

void registerBoxBuiltins() { registerBuiltins(kBoxBuiltins, BuiltinGroup::graphics); }

}  // namespace korvel
