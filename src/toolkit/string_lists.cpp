/*
 * Keeps string lists that callers hold as raw pointers while a process-wide map owns them. Each
 * operation on a list looks its pointer up in that map before touching the list, and reports an
 * error if it is absent. Reading goes through a cursor stored in the list: first resets it and
 * next moves it before reading, so a walk starts with first.
 */
#include "toolkit/string_lists.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "toolkit/toolkit_errors.h"

namespace korvel {

namespace {

// Every live list, so that a stale or foreign pointer is reported instead of followed.
std::unordered_map<const ToolkitStringList*, std::unique_ptr<ToolkitStringList>>& liveLists() {
  static std::unordered_map<const ToolkitStringList*, std::unique_ptr<ToolkitStringList>> lists;
  return lists;
}

bool checkList(const ToolkitStringList* list, const char* operation) {
  if (isStringList(list)) return true;
  reportToolkitError(operation, "llist", ToolkitErrorCode::nullPointer);
  return false;
}

bool checkText(const char* text, const char* operation) {
  // Only null is refused; an empty text is a valid item.
  if (text) return true;
  reportToolkitError(operation, "llist", ToolkitErrorCode::nullPointer);
  return false;
}

const char* itemAtCursor(ToolkitStringList* list) {
  // A cursor equal to the item count means past the end, which also covers an empty list.
  if (list->cursor >= list->items.size()) return nullptr;
  return list->items[list->cursor].c_str();
}

}  // namespace

ToolkitStringList* xp_llist_create() {
  auto list = std::make_unique<ToolkitStringList>();
  ToolkitStringList* raw = list.get();
  liveLists().emplace(raw, std::move(list));
  return raw;
}

void xp_llist_free(ToolkitStringList* list) {
  if (!checkList(list, "xp_llist_free")) return;
  // Erasing the entry destroys the list, and pointers to its texts die with it.
  liveLists().erase(list);
}

void xp_llist_add(ToolkitStringList* list, const char* text) {
  if (!checkList(list, "xp_llist_add") || !checkText(text, "xp_llist_add")) return;
  list->items.emplace_back(text);
}

void xp_llist_add_sorted(ToolkitStringList* list, const char* text) {
  if (!checkList(list, "xp_llist_add_sorted") || !checkText(text, "xp_llist_add_sorted")) return;
  // Copied before the insertion shifts the items, since the text may point into this same list.
  std::string item(text);
  // Binary search relies on the items being sorted already. Adding "b" to a, b, c gives index 2,
  // after the equal item.
  auto place = std::upper_bound(list->items.begin(), list->items.end(), item);
  list->items.insert(place, std::move(item));
}

const char* xp_llist_first(ToolkitStringList* list) {
  if (!checkList(list, "xp_llist_first")) return nullptr;
  list->cursor = 0;
  return itemAtCursor(list);
}

const char* xp_llist_next(ToolkitStringList* list) {
  if (!checkList(list, "xp_llist_next")) return nullptr;
  // The cursor stops at the item count, so repeated calls at the end keep returning null.
  if (list->cursor < list->items.size()) ++list->cursor;
  return itemAtCursor(list);
}

int32_t xp_llist_count(const ToolkitStringList* list) {
  if (!checkList(list, "xp_llist_count")) return -1;
  // Capped so that a huge count cannot turn negative in the cast and pass for the error value -1.
  return static_cast<int32_t>(std::min<size_t>(list->items.size(), INT32_MAX));
}

// The live set is asked first: the first byte of a freed list must not be read.
bool isStringList(const void* value) {
  if (!value || liveLists().count(static_cast<const ToolkitStringList*>(value)) == 0) return false;
  return *static_cast<const unsigned char*>(value) == kStringListMark;
}

}  // namespace korvel
