// kbc asm: source text to image bytes.
#pragma once

#include <string>
#include <vector>

#include "numbers.h"
#include "source.h"

namespace korvel::kbc {

struct AsmResult {
  Bytes image;                        // empty when there are errors
  std::vector<std::string> errors;    // "file:line: message", in line order
  std::vector<std::string> warnings;  // "file:line: warning: message"; the image is still written
  bool ok() const { return errors.empty(); }
};

AsmResult assembleProgram(const Program& program);
AsmResult assembleText(const std::string& text, const std::string& fileName);

}  // namespace korvel::kbc
