// The run-time message table: the string constant of the image that starts with the line '" " '
// (a double quote, a space, a double quote, a space) and holds one "CODE TEXT" line per error code.
// The library in the image turns codes into texts with it; the run-time reads it only to say what
// an error that no handler trapped was.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace korvel {

// The text of `code` in the current image's message table; none when the image has no table or
// the table has no line for the code. Reads only bytes inside the image, whatever they hold.
std::optional<std::string> messageTableText(int32_t code);

}  // namespace korvel
