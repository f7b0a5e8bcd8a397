// Image files: reading BMP, PNG and JPEG files into image records (detecting which a file is when
// no format is named), writing records as BMP and PNG files, and taking records from and to the
// program's image strings.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "graphics/image_record.h"

namespace korvel {

enum class ImageFormatKind { none, bmp, png, jpeg, unknown };

// "MS BMP", "PNG" and "JPEG" in any case; the empty name is none.
ImageFormatKind imageFormatNamed(std::string_view name);

// The kind a file's first bytes show: "BM" at byte 0, "JFIF" at byte 6, the PNG signature; else
// unknown.
ImageFormatKind detectImageFormat(std::span<const uint8_t> head);

// While quiet mode is on, a file that cannot be opened for reading gives no image instead of 9003.
void setImageQuietMode(bool quiet);
bool imageQuietMode();

// Reads the file named (as a program names files: its text up to any zero byte, translated for
// the host and resolved without regard to case) in `format` or, when none is named, in the format its bytes show. With
// `makePalette` the record gets the palette its colours need (PNG images get none).
// Raises 9003 when the file cannot be opened outside quiet mode, 7104 for a file of no known or
// of the wrong format and for an unknown format name, 5000 as the format readers do. A JPEG that
// libjpeg cannot decode is fatal: libjpeg's message, then the file's name and `builtin`, the
// number of the built-in the program read it with (0 when no built-in reads it).
std::optional<ImageRecord> readImage(std::string_view format, std::string_view fileName, bool makePalette,
                                     int32_t builtin);

// A record with a palette from an image string. Raises 7104 for an empty string, the older
// device-dependent form, and any string whose header does not describe the bytes it holds.
ImageRecord imageFromString(std::span<const uint8_t> text);

// Creates the file (9002 when it cannot be, a printer among them), then writes `record` to it as "MS BMP" or "PNG". Any
// other format, or a record that is empty or malformed, raises 7104 and leaves the empty file. A
// write or close that fails raises the file error of the failure: 9006 "Disk full." when the disk
// is full, else mostly 9002.
void writeImage(std::string_view format, std::span<const uint8_t> record, std::string_view fileName);

}  // namespace korvel
