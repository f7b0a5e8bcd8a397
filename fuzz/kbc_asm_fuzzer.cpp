// kbc asm: the input is a source text, assembled as kbc asm assembles a file. Mistakes in it are
// reported as errors; nothing may escape the assembler.
#include <cstddef>
#include <cstdint>
#include <string>

#include "assembler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  korvel::kbc::assembleText(std::string(reinterpret_cast<const char*>(data), size), "fuzz.kbs");
  return 0;
}
