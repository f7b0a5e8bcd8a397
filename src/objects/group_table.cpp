/*
 * Keeps the groups in one vector, with id 15001 at index 0, and hands them out, finds them and
 * clears them. The groups counter holds the highest id handed out and goes up with each slot
 * added. The lookups compare an id with that counter first, because groupAt itself checks nothing.
 */
#include "objects/group_table.h"

#include "objects/object_errors.h"
#include "objects/object_table.h"

namespace korvel {

namespace {

// Indexed by id - 15001.
std::vector<GroupSlot>& groups() {
  static std::vector<GroupSlot> table;
  return table;
}

GroupSlot& groupAt(int32_t id) { return groups()[static_cast<size_t>(id - kFirstGroupId)]; }

}  // namespace

int32_t allocateGroup(int32_t type) {
  IdCounters& counters = idCounters();
  // With 15001 to 15003 handed out and 15002 freed, the search stops at 15002 and the table does
  // not grow.
  int32_t id = kFirstGroupId;
  while (id <= counters.groups && !groupAt(id).isFree()) ++id;
  if (id > counters.groups) {
    if (counters.groups == kLastGroupId) RaiseError(err::kOutOfMemory);
    groups().emplace_back();
    counters.groups = id;
  }
  groupAt(id) = GroupSlot{true, type, {}};
  return id;
}

// The pointer leads into the vector: an allocateGroup that adds a slot may move the table and
// leave the pointer dangling.
GroupSlot* liveGroup(int32_t id) {
  if (id < kFirstGroupId || id > idCounters().groups) return nullptr;
  GroupSlot& group = groupAt(id);
  return group.isFree() ? nullptr : &group;
}

GroupSlot& validGroup(int32_t id) {
  if (id < kFirstGroupId || id > idCounters().groups) RaiseError(err::kUnknownObjectId);
  GroupSlot& group = groupAt(id);
  if (group.isFree()) RaiseError(err::kFreedObjectId);
  return group;
}

void clearGroupTable() { groups().clear(); }

}  // namespace korvel
