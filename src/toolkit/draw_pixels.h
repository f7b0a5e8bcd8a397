// Drawing pixels that the caller computes, stretched into a rectangle of a drawable: what a
// device-independent bitmap drawn onto a device context needs.
#pragma once

#include <cstdint>

namespace korvel {

struct ToolkitObject;

// The colour 0x00RRGGBB of source pixel (x, y), rows counted from the top.
using SourcePixel = uint32_t (*)(const void* source, int32_t x, int32_t y);

// Where the image goes: may lie partly or wholly outside the surface.
struct StretchTarget {
  int64_t left = 0;
  int64_t top = 0;
  int64_t width = 0;
  int64_t height = 0;
};

// Copies a sourceWidth × sourceHeight image onto the part of `target` inside the clip, each
// destination pixel taking the source pixel that its offset maps to (nearest neighbour,
// (x - left) · sourceWidth / width). Only destination pixels are visited, so the cost is bounded
// by the surface whatever the sizes. An empty source or target draws nothing. False, with the
// toolkit's error reported, when the object is not drawable.
bool xp_dwin_draw_stretched(ToolkitObject* object, int32_t sourceWidth, int32_t sourceHeight, SourcePixel read,
                            const void* source, const StretchTarget& target);

}  // namespace korvel
