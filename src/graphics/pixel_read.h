// Reading back what a window shows: the pixel as the device reads it, and the read-pixel built-in
// on the current window.
#pragma once

#include <cstdint>
#include <optional>

#include "graphics/colours.h"
#include "graphics/window_table.h"

namespace korvel {

struct ToolkitObject;

// The colour of pixel (x, y) of a drawable toolkit object, 0x00RRGGBB; none when the point lies
// outside its surface or outside its clip rectangle, as the device refuses such reads.
std::optional<Colour> readPixel(ToolkitObject* object, int32_t x, int32_t y);

// What the program draws on last and the window repaints from: the backing pixmap when the window
// keeps one, else the window itself.
ToolkitObject* drawingSurfaceOf(const WindowRecord& record);

// Built-in 479's reading of the current window: the components, and the nearest colour number
// (-1 when no entry has the colour). None when the pixel cannot be read.
struct PixelReading {
  Rgb rgb;
  int32_t colourNumber = -1;
};
std::optional<PixelReading> readCurrentWindowPixel(int32_t x, int32_t y);

}  // namespace korvel
