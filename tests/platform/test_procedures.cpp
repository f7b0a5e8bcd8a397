// External procedures for the tests: each takes the address of the lowest parameter slot, as the
// run-time calls them. A reference slot holds the VM address of the caller's cell in its low word;
// the tests run with the arena where VM addresses are host addresses.
#include <cstdint>

namespace {

int callCount = 0;

// The slots as the 32-bit words they are made of.
uint32_t* words(void* lowestSlot) { return static_cast<uint32_t*>(lowestSlot); }

uint32_t* referencedCell(uint32_t* slot) { return reinterpret_cast<uint32_t*>(static_cast<uintptr_t>(slot[0])); }

// Stores an integer the way the run-time's cells hold one.
void storeInteger(uint32_t* cell, int32_t value) {
  cell[0] = static_cast<uint32_t>(value);
  cell[1] = 0xFFFFFFFF;
}

}  // namespace

extern "C" {

// One by-reference numeric parameter: adds one to an integer.
__attribute__((visibility("default"))) void korvel_test_add_one(void* slots) {
  uint32_t* cell = referencedCell(words(slots));
  storeInteger(cell, static_cast<int32_t>(cell[0]) + 1);
}

// The same under a name shorter than the resolved form of a record.
__attribute__((visibility("default"))) void k1(void* slots) { korvel_test_add_one(slots); }

// One by-reference numeric parameter: receives how often this procedure has been called.
__attribute__((visibility("default"))) void korvel_test_count_calls(void* slots) {
  storeInteger(referencedCell(words(slots)), ++callCount);
}

// Two by-reference numeric parameters (a, b): b receives a - b. The last parameter's slot is the
// lowest, so b comes first.
__attribute__((visibility("default"))) void korvel_test_subtract(void* slots) {
  uint32_t* slot = words(slots);
  uint32_t* b = referencedCell(slot);
  uint32_t* a = referencedCell(slot + 2);
  storeInteger(b, static_cast<int32_t>(a[0]) - static_cast<int32_t>(b[0]));
}
}
