// kbc info: what a bound program, an image or a source file holds, without running it.
#pragma once

#include <string>

#include "inputs.h"

namespace korvel::kbc {

// The report of `input`, whose bytes are an image (a source file's once assembled). What the
// run-time would refuse (a magic, a version, a main entry) is noted; an image whose layout cannot
// be followed throws FormatError.
std::string describeImage(const Input& input, const Bytes& image);

}  // namespace korvel::kbc
