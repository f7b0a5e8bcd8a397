// PNG files through libpng: reading into a 24-bit top-down record, writing any record as 8-bit RGB.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "graphics/image_record.h"

namespace korvel {

inline constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool hasPngSignature(std::span<const uint8_t> bytes);

// The record of a PNG file's bytes: 24 bits per pixel, rows top-down. Palette and grey images
// become RGB, transparency is composed onto the file's background colour or else white, samples
// are gamma-corrected for a screen gamma of 2.2 and cut to 8 bits. Raises 7104 without the PNG
// signature, and 5000 for anything libpng reports as an error and for an image whose record would
// be larger than kMostImageBytes.
ImageRecord readPng(std::span<const uint8_t> file);

// The PNG file of the record (a valid layout): an 8-bit RGB image, top row first, pixels of every
// depth converted to colours first. Raises 5000 for any libpng error.
std::vector<uint8_t> pngFileBytes(std::span<const uint8_t> record, const PixelLayout& layout);

}  // namespace korvel
