// Built-in 509: text and pictures between the program and the system clipboard. Text goes as the
// clipboard's plain text; a picture is the program's image string on one side and a
// device-independent bitmap block (the string from its information header on) on the other.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "values/string_value.h"

namespace korvel {

namespace err {
inline constexpr ErrorCode kInvalidClipboardOption = -11210;
inline constexpr ErrorCode kInvalidClipboardType = -11211;
inline constexpr ErrorCode kClipboardNotReadable = -11212;
inline constexpr ErrorCode kClipboardNotClosed = -11213;
inline constexpr ErrorCode kClipboardNotWritable = -11214;
inline constexpr ErrorCode kClipboardTextNotPut = -11215;
}  // namespace err

// `option` "get"/"GET" or "put"/"PUT"; `type` "text"/"TEXT"/"" or "pict"/"PICT". Get replaces
// `data` (a picture only when the clipboard holds one); put takes it. Raises -11210 for an empty or
// unknown option, -11211 for an unknown type, -11212 and -11214 without a clipboard, -11215 when the
// text cannot be put, 5000 when a text or picture block cannot be had, and 7104 for a picture put
// whose string is no image (too short, the older device-dependent form, a header that does not
// describe its bytes, no pixels).
void clipboardOperation(std::string_view option, std::string_view type, StringSlot* data);

// The image string of a clipboard block of s bytes: s + 64 bytes, first 8 zero, then width and
// height (the size of a top-down height) from the block's header, the colour table size 4c and the
// pixel size s - 40 - 4c, then the block itself. c is the header's colours used, or 2 to the power
// of its bits per pixel when that is 0 and they are at most 8, else 0. None for a block too short
// for its header and table, or of a height that has no size.
std::optional<std::vector<uint8_t>> imageStringOfBlock(std::span<const uint8_t> block);

// The block an image string hands to the clipboard (its bytes from the information header on),
// or none when the string is no image that the block would describe.
std::optional<std::span<const uint8_t>> pictureBlockOf(std::span<const uint8_t> imageString);

}  // namespace korvel
