// JPEG files through libjpeg: decoding into an 8-bit record quantised to what the display can show,
// or a 24-bit record on a display of more than 256 colours.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "graphics/image_record.h"

namespace korvel {

struct JpegDecoding {
  std::optional<ImageRecord> record;
  std::string failure;  // libjpeg's message when it could not decode the file; then no record
};

// Decodes for a display of colour class `colourClass` (0 two colours, 1 and 2 sixteen, 3 and 4
// 256, 5 more; a greyscale file counts as class 4). Below class 5 the image is quantised in two
// passes with Floyd-Steinberg dithering to 2, 16 or 256 colours: 8 bits per pixel with the
// colours in the table. In class 5 it is 24 bits per pixel, stored blue, green, red. Rows are
// top-down. Raises 7104 for a colour space the record cannot hold (CMYK, YCCK) and 5000 for an
// image larger than kMostImageBytes; libjpeg's own failures come back as a message. `afterRow`
// runs after each row is decoded (the message step), outside libjpeg.
JpegDecoding decodeJpeg(std::span<const uint8_t> file, intptr_t colourClass, void (*afterRow)());

}  // namespace korvel
