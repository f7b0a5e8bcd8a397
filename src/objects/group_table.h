// Groups (ids 15001 to 19999): lists of graphic objects and controls that are shown and hidden
// together, and radio groups of buttons of which one at a time is on. Freed ids are handed out
// again, lowest first, as object ids are.
#pragma once

#include <cstdint>
#include <vector>

namespace korvel {

// Type 0 is a radio group; any other type a plain group.
inline constexpr int32_t kRadioGroupType = 0;

// A free slot is marked apart from its type: a program may give a group any type, -1 included.
struct GroupSlot {
  bool inUse = false;
  int32_t type = -1;
  std::vector<int32_t> members;  // in the order they were added

  bool isFree() const { return !inUse; }
  bool isRadio() const { return type == kRadioGroupType; }
};

// A new group of `type`: the lowest free id, else the next; 5000 when no id is left.
int32_t allocateGroup(int32_t type);

// The group of `id`: -11220 outside 15001 to the highest id handed out, -11221 for a freed one.
GroupSlot& validGroup(int32_t id);
// The live group of `id`, or nullptr.
GroupSlot* liveGroup(int32_t id);

// Forgets every group (a new program starts).
void clearGroupTable();

}  // namespace korvel
