/*
 * Hands out object ids and finds their slots by subtracting the first id. Allocation, release and
 * the two lookups share the slot vector and the objects counter, which must move together: each id
 * up to the counter has a slot, live or free. Callers use validObject where a bad id is an error
 * and liveObject where it is to be skipped.
 */
#include "objects/object_table.h"

#include "objects/group_table.h"
#include "objects/menu_table.h"
#include "objects/object_errors.h"

namespace korvel {

namespace {

// Indexed by id - 101. Each slot keeps its place while the table grows, so a method may hold
// one slot while it allocates another (COPY does).
std::vector<std::unique_ptr<ObjectSlot>>& slots() {
  static std::vector<std::unique_ptr<ObjectSlot>> table;
  return table;
}

ObjectSlot& slotOf(int32_t id) { return *slots()[static_cast<size_t>(id - kFirstObjectId)]; }

int32_t freeObjectId() {
  IdCounters& counters = idCounters();
  for (int32_t id = kFirstObjectId; id <= counters.objects; ++id) {
    if (slotOf(id).isFree()) return id;
  }
  // Reached only when no slot is free, so a full table still reuses freed ids.
  if (counters.objects == kLastObjectId) RaiseError(err::kOutOfMemory);
  counters.objects += 1;
  slots().push_back(std::make_unique<ObjectSlot>());
  return counters.objects;
}

}  // namespace

IdCounters& idCounters() {
  static IdCounters counters;
  return counters;
}

ObjectSlot& allocateObject(ObjectSlotKind kind) {
  const int32_t id = freeObjectId();
  ObjectSlot& slot = slotOf(id);
  slot = ObjectSlot{};
  slot.id = id;
  slot.kind = kind;
  slot.flags = kObjectSensitive;
  slot.ownerWindow = currentWindowIndex();
  if (kind == ObjectSlotKind::graphic) slot.graphic = std::make_unique<GraphicRecord>();
  if (kind == ObjectSlotKind::control) {
    slot.control = std::make_unique<ControlRecord>();
    slot.control->id = id;
  }
  return slot;
}

ObjectSlot& validObject(int32_t id) {
  if (id < kFirstObjectId || id > idCounters().objects) RaiseError(err::kUnknownObjectId);
  ObjectSlot& slot = slotOf(id);
  if (slot.isFree()) RaiseError(err::kFreedObjectId);
  return slot;
}

ObjectSlot* liveObject(int32_t id) {
  if (id < kFirstObjectId || id > idCounters().objects) return nullptr;
  ObjectSlot& slot = slotOf(id);
  return slot.isFree() ? nullptr : &slot;
}

void releaseObjectSlot(ObjectSlot& slot) {
  // The reset below zeroes the id and destroys the records the slot owns, so the id is saved
  // first.
  const int32_t id = slot.id;
  slot = ObjectSlot{};
  slot.id = id;
}

void clearObjectTable() {
  slots().clear();
  clearGroupTable();
  clearMenuTable();
  // The counters must restart with the slots, or freeObjectId would index an empty vector.
  idCounters() = IdCounters{};
}

}  // namespace korvel
