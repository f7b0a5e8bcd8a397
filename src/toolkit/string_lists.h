// The toolkit's string lists: ordered lists of texts that list controls take and give. A list's
// first byte is 255, so that an operation that takes a string or a list can tell which it has.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvel {

inline constexpr unsigned char kStringListMark = 255;

struct ToolkitStringList {
  unsigned char mark = kStringListMark;  // first, so that it is the record's first byte
  std::vector<std::string> items;
  size_t cursor = 0;  // of first and next
};

ToolkitStringList* xp_llist_create();
// Frees the list with its items; a list that is not live is error 0x20000005.
void xp_llist_free(ToolkitStringList* list);

// Appends the text.
void xp_llist_add(ToolkitStringList* list, const char* text);
// Inserts the text after every item that sorts before or equal to it (byte order), so that a list
// filled only this way stays sorted.
void xp_llist_add_sorted(ToolkitStringList* list, const char* text);

// The first item, and the one after the last first or next; nullptr past the end (and after an
// error). The texts stay valid until the list changes.
const char* xp_llist_first(ToolkitStringList* list);
const char* xp_llist_next(ToolkitStringList* list);
// -1 after an error.
int32_t xp_llist_count(const ToolkitStringList* list);

// Whether `value` is a live string list: it starts with byte 255 and the toolkit made it. A text
// that happens to start with byte 255 is still a text.
bool isStringList(const void* value);

}  // namespace korvel
