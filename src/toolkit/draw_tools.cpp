// The drawing tools and the native pen and brush made from them.
#include "toolkit/draw.h"
#include "toolkit/draw_access.h"
#include "toolkit/draw_realise.h"
#include "toolkit/raster.h"

namespace korvel {

// The style is looked at before the pattern, so kPenDotted counts only when the style is neither
// dotted nor dashed: pattern 9 gives kDashed with style 2, but kAlternate with style 0. Widths
// below 1 become 1.
Pen penFromTools(const DrawTools& tools) {
  Pen pen;
  pen.hollow = tools.penPattern == kPenHollow;
  pen.width = tools.penWidth > 1 ? tools.penWidth : 1;
  pen.colour = tools.penColour & 0xFFFFFF;
  if (tools.penStyle == kPenStyleDotted) {
    pen.dash = PenDash::kDotted;
  } else if (tools.penStyle == kPenStyleDashed) {
    pen.dash = PenDash::kDashed;
  } else if (tools.penPattern == kPenDotted) {
    pen.dash = PenDash::kAlternate;
  }
  return pen;
}

Brush brushFromTools(const DrawTools& tools) {
  Brush brush;
  const int32_t pattern = tools.brushPattern;
  brush.hollow = pattern == 0 || pattern == 1 || pattern == 10;
  // A pattern that is neither hollow nor a hatch, such as 2 or 12, ends with hollow false and
  // hatch 0, the same pair the stock brushes use.
  brush.hatch = pattern >= kBrushHorizontal && pattern <= kBrushDiagonalCross ? pattern : 0;
  brush.colour = tools.brushColour & 0xFFFFFF;
  return brush;
}

void realiseDrawTools(Drawable& drawable, const DrawTools& tools) {
  // This takes a new state number, so noting the tools as realised has to come after it.
  DrawState& state = drawable.editDrawState();
  state.pen = penFromTools(tools);
  state.brush = brushFromTools(tools);
  state.textColour = tools.penColour & 0xFFFFFF;
  state.backColour = tools.backgroundColour & 0xFFFFFF;
  state.mode = drawingModeOf(tools.drawingMode);
  // The state stands for the record only when these are the record's tools.
  if (drawable.tools() == tools) drawable.noteToolsRealised();
}

void xp_dwin_get_draw_ctools(ToolkitObject* object, DrawTools* tools) {
  Drawable* drawable = drawableFor(object, "xp_dwin_get_draw_ctools");
  if (drawable == nullptr) return;
  if (tools == nullptr) return reportInvalidParameter("xp_dwin_get_draw_ctools");
  *tools = drawable->tools();
}

void xp_dwin_set_draw_ctools(ToolkitObject* object, const DrawTools* tools) {
  Drawable* drawable = drawableFor(object, "xp_dwin_set_draw_ctools");
  if (drawable == nullptr) return;
  if (tools == nullptr) return reportInvalidParameter("xp_dwin_set_draw_ctools");
  // Programs give the same tools again and again (every fill in a colour number gives them twice);
  // those that are already realised are left as they stand.
  if (drawable->toolsRealised() && drawable->tools() == *tools) return;
  // The record changes first because realiseDrawTools() compares it with the tools it is given,
  // and notes them as realised only when they match.
  drawable->editTools() = *tools;
  realiseDrawTools(*drawable, *tools);
}

void xp_dwin_set_back_color(ToolkitObject* object, Colour colour) {
  Drawable* drawable = drawableFor(object, "xp_dwin_set_back_color");
  if (drawable == nullptr) return;
  // State and record both get the colour, so reading the tools back returns it. The new state
  // number makes the next xp_dwin_set_draw_ctools() realise its tools in full, even equal ones.
  drawable->editDrawState().backColour = colour & 0xFFFFFF;
  drawable->editTools().backgroundColour = colour & 0xFFFFFF;
}

void xp_dwin_set_std_cbrush(ToolkitObject* object, int32_t brush) {
  Drawable* drawable = drawableFor(object, "xp_dwin_set_std_cbrush");
  if (drawable == nullptr) return;
  if (brush != 0 && brush != 1) return reportInvalidParameter("xp_dwin_set_std_cbrush");
  // The record keeps its old brush. Setting those same tools again brings that brush back, because
  // this edit ends their standing as realised.
  drawable->editDrawState().brush = Brush{false, 0, brush == 0 ? kBlack : kWhite};
}

void xp_dwin_set_std_cpen(ToolkitObject* object, int32_t pen) {
  Drawable* drawable = drawableFor(object, "xp_dwin_set_std_cpen");
  if (drawable == nullptr) return;
  Pen stock;
  // An unknown number returns before the state is touched.
  switch (pen) {
    case 1: break;
    case 2: stock.hollow = true; break;
    case 4: stock.dash = PenDash::kAlternate; break;
    case 8: stock.colour = kWhite; break;
    default: return reportInvalidParameter("xp_dwin_set_std_cpen");
  }
  drawable->editDrawState().pen = stock;
}

}  // namespace korvel
