// Keeps passwords out of the messages of the SQL built-in. A driver's diagnostic may repeat what
// it was given, and such a message becomes the text of a run-time error that a program may show or
// write to the debug log; the password must not be readable there.
#pragma once

#include <string>
#include <string_view>

namespace korvel {

inline constexpr std::string_view kPasswordMask = "****";

// The message with every occurrence of `password` (when it is not empty) and the value of every
// PWD= or PASSWORD= keyword of a connection string (any case; the value runs to the next ";", or
// is a braced {...} value) replaced by kPasswordMask.
std::string maskPasswords(std::string_view message, std::string_view password);

}  // namespace korvel
