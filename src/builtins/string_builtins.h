// The string and conversion built-ins' registration.
#pragma once

namespace korvel {

void registerStringBuiltins();

}  // namespace korvel
