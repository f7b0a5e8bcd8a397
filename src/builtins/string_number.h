// Numbers as bytes and text: the exact 8-byte image of a number, and the quick paths of the two
// most frequent conversions between numbers and text, which keep integers of up to eight digits
// in native code.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/errors.h"
#include "values/number.h"

namespace korvel {

namespace err {
inline constexpr ErrorCode kImproperNumString = -4020;
}  // namespace err

// The bytes of x's double (an integer widened first), most significant first.
void numberImage(const NumericValue& x, uint8_t out[8]);

// Stores the number whose image the bytes are through the number store rule. An infinity's image
// gives the largest finite double with its sign; a NaN's image or a length other than 8 raises
// -4020 and leaves the cell alone.
void numberFromImage(std::string_view image, NumericValue* out);

// The room the quick path of number to text asks of its result variable, whatever the text's
// length.
inline constexpr uint32_t kQuickTextRoom = 20;

// Writes the decimal text of an integer-form x with |x| < 100000000 into `text` and returns its
// length; nothing for every other x, which the library routine formats.
std::optional<uint32_t> quickNumberText(const NumericValue& x, char text[kQuickTextRoom]);

// The value of a text of at most 9 bytes made of an optional "-" and one or more decimal digits;
// nothing for every other text, which the library routine parses.
std::optional<int32_t> quickTextNumber(std::string_view text);

}  // namespace korvel
