// JPEG files: the input is a colour class byte (taken modulo 6) and then a file's bytes, decoded
// through libjpeg as the image-file built-ins decode a JPEG file for a display of that class.
#include <cstddef>
#include <cstdint>

#include "base/errors.h"
#include "graphics/image_jpeg.h"
#include "image_file_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  try {
    korvel::JpegDecoding decoded = korvel::decodeJpeg({data + 1, size - 1}, data[0] % 6, nullptr);
    if (decoded.record) korvel::fuzz::checkRecord(*decoded.record);
  } catch (const korvel::RuntimeError&) {
  }
  return 0;
}
