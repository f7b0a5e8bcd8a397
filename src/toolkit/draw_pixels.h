// Drawing pixels that the caller computes onto a drawable, and reading a drawable's pixels back:
// what device-independent bitmaps drawn onto a device context and block transfers between a
// device and a memory bitmap need.
#pragma once

#include <cstdint>

namespace korvel {

struct ToolkitObject;

// The colour 0x00RRGGBB of source pixel (x, y), rows counted from the top.
using SourcePixel = uint32_t (*)(const void* source, int32_t x, int32_t y);

// The colours of `count` pixels of row y from x on, all inside the image, into `colours`.
using SourceRow = void (*)(const void* source, int32_t x, int32_t y, int32_t count, uint32_t* colours);

// Where an image holds row y as 32-bit words with the colour in their low 24 bits: the word of
// pixel x, aligned, the row's later pixels after it; nullptr where it does not.
using SourceWords = const uint32_t* (*)(const void* source, int32_t x, int32_t y);

// A width × height image read through `read`, which is only asked for pixels inside it; a
// transfer that takes whole runs of a row reads them through `readRow` when the image has one,
// or straight from its words when it has `words`.
struct SourceImage {
  int32_t width = 0;
  int32_t height = 0;
  SourcePixel read = nullptr;
  const void* pixels = nullptr;
  SourceRow readRow = nullptr;
  SourceWords words = nullptr;
};

// The part of a source image a transfer reads. It may reach beyond the image: pixels there read
// as black, which is what a fresh memory bitmap holds.
struct SourceArea {
  int64_t left = 0;
  int64_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// Where the image goes: may lie partly or wholly outside the surface. Width and height beyond
// 2^32, more than 32-bit corners can span, draw nothing.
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

// A block transfer: `area` of the image, stretched onto `target` as xp_dwin_draw_stretched maps
// pixels, every destination pixel inside the clip combined with its source pixel by the raster
// operation (toolkit/raster_operation.h). An empty area or target draws nothing. False, with the
// toolkit's error reported, when the object is not drawable or the operation needs a pattern.
bool xp_dwin_draw_blit(ToolkitObject* object, const SourceImage& image, const SourceArea& area,
                       const StretchTarget& target, uint32_t rasterOperation);

// Receives pixel (x, y) of a rectangle being read, counted from its top left corner.
using PixelSink = void (*)(void* sink, int32_t x, int32_t y, uint32_t colour);

// Hands `sink` every pixel of the width × height rectangle at (left, top) that lies on the
// surface, clip or not, as a device copies from its bitmap; the rest of the rectangle is not
// visited. False, with the toolkit's error reported, when the object is not drawable.
bool xp_dwin_read_pixels(ToolkitObject* object, int64_t left, int64_t top, int32_t width, int32_t height,
                         PixelSink sink, void* receiver);

// Receives the colours of `count` pixels of a rectangle being read, from (x, y) on to the right,
// counted from its top left corner: each colour in the low 24 bits of its word, whose top byte
// may be anything.
using PixelRowSink = void (*)(void* sink, int32_t x, int32_t y, const uint32_t* colours, int32_t count);

// As xp_dwin_read_pixels, a row of the rectangle's part on the surface at a time.
bool xp_dwin_read_pixel_rows(ToolkitObject* object, int64_t left, int64_t top, int32_t width, int32_t height,
                             PixelRowSink sink, void* receiver);

}  // namespace korvel
