// Toolkit palettes: colour tables that a drawable can select. The surfaces are 32-bit, so a
// selected palette changes no pixel; it is kept for the callers that read it back.
#pragma once

#include <cstdint>
#include <vector>

#include "toolkit/draw_tools.h"

namespace korvel {

struct ToolkitObject;

enum class PaletteKind : int32_t {
  standard256 = 1,   // the toolkit's standard table: its 16 colours, a colour cube and greys
  system = 2,        // the system's current palette
  standard16 = 3,    // the toolkit's 16 colours
  alternate256 = 4,  // a second table: 3 bits of red and green, 2 of blue
  // any other kind: the system palette as it was when the application started
};

struct ToolkitPalette {
  std::vector<Colour> colours;
};

// The toolkit's 16 colours in order.
const std::vector<Colour>& standardColours();

ToolkitPalette* xp_palet_create(int32_t kind);
void xp_palet_destroy(ToolkitPalette* palette);
// Copies up to `count` entries; returns how many.
int32_t xp_palet_get_colors(const ToolkitPalette* palette, Colour* colours, int32_t count);
// Appends each colour that no entry already has; returns how many were appended.
int32_t xp_palet_set_colors(ToolkitPalette* palette, const Colour* colours, int32_t count);
void xp_vobj_set_palet(ToolkitObject* object, const ToolkitPalette* palette);

}  // namespace korvel
