// Box show: an image string put into a window with its bottom-left pixel at a given point,
// combined with what the window shows by one of sixteen raster modes; and the stretched form that
// window printing uses. The string holds an image record or the older device-dependent form.
#pragma once

#include <cstdint>
#include <span>

#include "graphics/window_table.h"
#include "toolkit/draw_state.h"
#include "values/string_value.h"

namespace korvel {

struct ToolkitObject;

// The raster operation (toolkit/raster_operation.h) of mode k: k = f(1,1) + 2·f(1,0) + 4·f(0,1) +
// 8·f(0,0), where f(S, D) is the bit the destination gets from source bit S and destination bit
// D. Modes outside 0 to 15 copy.
uint32_t rasterOperationOfMode(int32_t mode);

// Draws the image of `text` into `target` with its bottom-left pixel at (x, y), so that its top
// row lands at y - height + 1, combined by `mode`, inside the target's clip. Text that is neither a
// well-formed image record nor an older string with a width and height (an empty one, a hostile
// one) draws nothing.
void showImage(ToolkitObject* target, int32_t x, int32_t y, std::span<const uint8_t> text, int32_t mode);

// Where a stretched show reads and draws: the image's own size w × h is read from (sourceX,
// sourceBottom - h + 1) and stretched onto width × height at (left, bottom - height + 1).
struct StretchedShow {
  int32_t sourceX = 0;
  int32_t sourceBottom = 0;
  int32_t left = 0;
  int32_t bottom = 0;
  int32_t width = 0;
  int32_t height = 0;
};
void showImageStretched(ToolkitObject* target, const StretchedShow& where, std::span<const uint8_t> text, int32_t mode);

// Built-in 59 without its show-default-window step: on the window and then its backing pixmap,
// each clipped to `clip` (left <= x < right, top <= y < bottom), then each clip put back and the
// window's objects refreshed. An empty text does nothing, not even to the clip.
void showBoxOnWindow(WindowRecord& record, int32_t x, int32_t y, const Rect& clip, std::span<const uint8_t> text,
                     int32_t mode);

// Built-in 59 on the current window: the show-default-window step, then showBoxOnWindow with the
// string that `image` holds by then.
void showBoxOnCurrentWindow(int32_t x, int32_t y, const Rect& clip, const StringSlot* image, int32_t mode);

}  // namespace korvel
