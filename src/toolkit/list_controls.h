// The items and selections of list controls: list boxes (19), list buttons (20) and list edits
// (21). A bad object is error 0x20000001, a missing pointer 0x20000005, an index outside the list
// 0x20000007; after an error the operations change nothing and return 0, -1 or none. Changes made
// here are the program's own and deliver no control event.
#pragma once

#include <cstdint>

#include "toolkit/string_lists.h"
#include "toolkit/toolkit_object.h"

namespace korvel {

// `item` is a text or a ToolkitStringList (told apart by isStringList). A text goes in at `index`,
// index -1 putting it first; a list's items go in one after the other from `index` on, or are
// appended when `index` is -1.
void xp_list_add(ToolkitObject* list, int32_t index, const void* item);
void xp_list_clear(ToolkitObject* list);

int32_t xp_list_count_all(ToolkitObject* list);
// Single-selection lists: 1 or 0.
int32_t xp_list_count_sel(ToolkitObject* list);
// A new string list of the selected items' texts in list order, for the caller to free.
ToolkitStringList* xp_list_get_sel(ToolkitObject* list);
// The first selected item's index, or -1.
int32_t xp_list_get_sel_index(ToolkitObject* list);
bool xp_list_is_sel(ToolkitObject* list, int32_t index);
// Multiple selection: selects or deselects the item (index -1: every item). Single selection:
// `on` makes the item the selection, off deselects it; index -1 leaves nothing selected.
void xp_list_set_sel(ToolkitObject* list, int32_t index, bool on);

}  // namespace korvel
