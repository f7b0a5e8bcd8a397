// Lists held in one string: pieces separated by the list delimiter, a single byte shared by the
// split-and-join built-in, the object system's attribute lists and the socket address text. The
// system-information request "delimiter" reads and changes it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "values/string_value.h"

namespace korvel {

inline constexpr uint8_t kInitialListDelimiter = '|';

extern uint8_t ListDelimiter;

// The variable receives the elements of the string array in storage order, each but the last
// followed by ListDelimiter; no elements give the empty string. 1106 when the joined text exceeds
// the variable's maximum, leaving it unchanged.
void joinList(StringSlot* var, const AddressCell* list);

// The one-dimensional string array in *list gets one element per piece of text between
// delimiters (none for an empty text), keeping its lower bound. 1106 when a piece exceeds the
// array's element maximum and 6005 for an array of several dimensions, both before anything
// changes; 5000 and 5001 as when the array grows.
void splitList(const StringValue* text, AddressCell* list);

// The pieces of `text` between delimiters, as host strings; none for the empty text.
std::vector<std::string> listPieces(std::string_view text);

}  // namespace korvel
