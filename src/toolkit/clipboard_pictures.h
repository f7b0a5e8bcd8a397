// Pictures on the system clipboard. The run-time hands pictures over as device-independent
// bitmap blocks: a 40-byte information header (little-endian, the Windows BITMAPINFOHEADER
// layout), its colour table of 4 bytes per colour (blue, green, red, 0) and the pixel rows, each
// padded to 4 bytes. The clipboard itself holds an image, so that other applications can paste
// it; blocks are converted to and from that image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace korvel {

// The largest picture block taken from or given to the clipboard: no program string can hold a
// larger picture.
inline constexpr size_t kClipboardPictureLimit = size_t{256} << 20;

enum class ClipboardPutKind { put, invalid, noMemory, notTaken };

// Puts the block's picture on the clipboard in place of what it held. The block must be
// uncompressed, of one plane and 1, 4, 8, 16 (5-5-5), 24 or 32 bits per pixel, with a width and
// a height, and hold its colour table and rows (colours used, or all its depth can index when that
// is 0); anything else is error 0x20000007 (invalid). Error 0x20000006 when the image cannot be
// had (noMemory), and 0x2000000A without a clipboard or when the clipboard does not hold the
// picture once it was put there (notTaken: the window system refused it). After an error the
// clipboard is unchanged, or, when it was not taken, holds whatever the system left.
ClipboardPutKind xp_clip_put_picture(std::span<const uint8_t> block);

enum class ClipboardPictureKind { none, picture, tooLarge };

// The clipboard's picture as a block into `block`: rows bottom-up, no compression, resolution 0;
// 1-bit, 8-bit indexed, 16-bit 5-5-5, 24-bit and 32-bit images keep their form (an indexed one
// with its colour table, colours used set to its size), every other image becomes 32 bits per
// pixel. None when the clipboard holds no picture; tooLarge (and `block` empty) when its block
// would pass kClipboardPictureLimit.
ClipboardPictureKind xp_clip_get_picture(std::vector<uint8_t>& block);

}  // namespace korvel
