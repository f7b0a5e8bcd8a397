// BMP files: the input is a file's bytes, read as the image-file built-ins read a BMP file.
#include <cstddef>
#include <cstdint>

#include "base/errors.h"
#include "graphics/image_bmp.h"
#include "image_file_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    korvel::fuzz::checkRecord(korvel::readBmp({data, size}));
  } catch (const korvel::RuntimeError&) {
  }
  return 0;
}
