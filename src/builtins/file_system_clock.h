// Setting the date and the time from the texts of the file-system service. The host may refuse
// (setting the clock needs privileges); a refusal is logged, never raised.
#pragma once

#include <string_view>

namespace korvel {

// text: 8 bytes, year (4), month (2), day (2), each read as a decimal number up to its first
// non-digit. The time of day stays. Raises 1 when text is not 8 bytes long; a refusal logs
// "set date failed: <errno>".
void setDateFromText(std::string_view text);

// text: 8 bytes, hours, separator, minutes, separator, seconds; the separators are not looked at.
// The date stays. Raises 1 when text is not 8 bytes long; a refusal logs "set time failed:
// <errno>".
void setTimeFromText(std::string_view text);

}  // namespace korvel
