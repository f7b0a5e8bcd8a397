#include "objects/object_table.h"

#include "objects/object_errors.h"

namespace korvel {

namespace {

// Indexed by id - 101; ids never move, so a slot's place is its id for as long as the run lasts.
std::vector<ObjectSlot>& slots() {
  static std::vector<ObjectSlot> table;
  return table;
}

ObjectSlot& slotOf(int32_t id) { return slots()[static_cast<size_t>(id - kFirstObjectId)]; }

int32_t freeObjectId() {
  IdCounters& counters = idCounters();
  for (int32_t id = kFirstObjectId; id <= counters.objects; ++id) {
    if (slotOf(id).isFree()) return id;
  }
  if (counters.objects == kLastObjectId) RaiseError(err::kOutOfMemory);
  counters.objects += 1;
  slots().resize(static_cast<size_t>(counters.objects - kFirstObjectId + 1));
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

void releaseObjectSlot(ObjectSlot& slot) {
  const int32_t id = slot.id;
  slot = ObjectSlot{};
  slot.id = id;
}

void clearObjectTable() {
  slots().clear();
  idCounters() = IdCounters{};
}

}  // namespace korvel
