// kbc dis: the input is an image's bytes, disassembled as kbc dis does it, listing reassembled and
// compared included. An image whose structure cannot be followed is a FormatError, which kbc
// reports; nothing else may escape.
#include <cstddef>
#include <cstdint>

#include "disassembler.h"
#include "numbers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    korvel::kbc::disassemble(korvel::kbc::Bytes(data, data + size));
  } catch (const korvel::kbc::FormatError&) {
  }
  return 0;
}
