// kbc dis: image bytes to source text in the assembler's syntax.
#pragma once

#include <string>

#include "numbers.h"

namespace korvel::kbc {

struct DisOptions {
  bool explicitTables = false;  // list every table and constant area instead of rebuilding them
  bool verify = true;           // reassemble the listing and compare with the input
};

struct DisResult {
  std::string text;
  bool reproduces = false;     // assembling `text` gives the input bytes
  size_t firstDifference = 0;  // when it does not
};

// Throws FormatError for an image whose structure cannot be followed (the offset tells where).
// Without explicitTables, a listing that does not reproduce the input is retried with explicit
// tables before it is returned.
DisResult disassemble(const Bytes& image, const DisOptions& options = {});

}  // namespace korvel::kbc
