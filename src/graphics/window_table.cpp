/*
 * Holds the window records in one fixed table, with the highest and current indexes kept beside
 * it. Lookups by index go through windowRecord, and validWindow adds the checks a program's index
 * needs. The index setters store their argument unchecked, so callers keep it within the table.
 */
#include "graphics/window_table.h"

#include "base/errors.h"

namespace korvel {

namespace {

inline constexpr ErrorCode kWindowIndexOutOfRange = -11220;
inline constexpr ErrorCode kWindowSlotFree = -11221;

int32_t highestIndex = 0;
int32_t currentIndex = 0;

}  // namespace

std::array<WindowRecord, kWindowTableSize>& windowTable() {
  // Built on the first call, so initialisers of other static objects can use it too.
  static std::array<WindowRecord, kWindowTableSize> table;
  return table;
}

// A negative index becomes a huge size_t, so at() throws for it as for 100.
WindowRecord& windowRecord(int32_t index) { return windowTable().at(static_cast<size_t>(index)); }

int32_t highestWindowIndex() { return highestIndex; }
void setHighestWindowIndex(int32_t index) { highestIndex = index; }
int32_t currentWindowIndex() { return currentIndex; }
void setCurrentWindowIndex(int32_t index) { currentIndex = index; }
WindowRecord& currentWindowRecord() { return windowRecord(currentIndex); }

void markShown(WindowRecord& record) {
  record.shown = ShownState::kShown;
  record.everShown = true;
}

// A reserved slot passes, since only kFree is refused. With highest index 3, index 4 raises -11220
// and a freed slot 2 raises -11221.
WindowRecord& validWindow(int32_t index) {
  if (index < 0 || index > highestIndex) RaiseError(kWindowIndexOutOfRange);
  WindowRecord& record = windowRecord(index);
  if (record.isFree()) RaiseError(kWindowSlotFree);
  return record;
}

int32_t windowIndexOf(const ToolkitObject* object) {
  // Slots without a window hold null, so a null object would otherwise match the first of them.
  if (object == nullptr) return -1;
  for (int32_t i = 0; i < kWindowTableSize; ++i) {
    if (windowRecord(i).toolkitWindow == object) return i;
  }
  return -1;
}

}  // namespace korvel
