// The numeric built-ins' registration. The generator's reset for every program start is
// seedRandom in builtins/numeric_random.h.
#pragma once

namespace korvel {

void registerNumericBuiltins();

}  // namespace korvel
