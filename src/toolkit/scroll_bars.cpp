/*
 * Sets and reads the range, page size and position of scroll bars through Qt. Each operation
 * resolves its object and bar number to a QScrollBar in one shared lookup, which reports the error
 * itself, so a null result just ends the call. No state is kept here: the values live in the Qt
 * bar.
 */
#include "toolkit/scroll_bars.h"

#include <QScrollBar>

#include "toolkit/control_host.h"
#include "toolkit/toolkit_errors.h"
#include "toolkit/window_widget.h"

namespace korvel {

namespace {

bool isScrollBarKind(ObjectKind type) {
  return type == ObjectKind::horizontalScrollBar || type == ObjectKind::verticalScrollBar;
}

// The native bar, or nullptr after reporting `operation`'s error.
QScrollBar* nativeBar(ToolkitObject* object, int32_t bar, const char* operation) {
  // Liveness is tested first, so that the fields of a dead object are not read.
  if (!isLiveObject(object) || (!object->window && !isScrollBarKind(object->type))) {
    reportToolkitError(operation, "sbar", ToolkitErrorCode::illegalWindow);
    return nullptr;
  }
  QScrollBar* found = nullptr;
  if (isScrollBarKind(object->type)) {
    // A control whose widget is not a QScrollBar gives null here and ends in the invalidParameter
    // report below.
    if (bar == kScrollBarControl) found = dynamic_cast<QScrollBar*>(controlWidget(object));
  } else if (bar == kWindowHorizontalBar || bar == kWindowVerticalBar) {
    found = object->window->scrollBar(bar == kWindowVerticalBar ? Qt::Vertical : Qt::Horizontal);
  }
  if (!found) reportToolkitError(operation, "sbar", ToolkitErrorCode::invalidParameter);
  return found;
}

}  // namespace

// The classic range includes its maximum, which the callers' end value does not: the native
// maximum is one less. An empty range keeps the thumb at the minimum.
void xp_sbar_set_range(ToolkitObject* object, int32_t bar, int32_t minimum, int32_t maximum) {
  QScrollBar* native = nativeBar(object, bar, "xp_sbar_set_range");
  if (!native) return;
  // Widened to 64 bits so that the lowest int32 maximum minus one cannot overflow. Range 0 to 10
  // gives last = 9; 5 to 5 gives max(4, 5) = 5.
  int64_t last = std::max<int64_t>(int64_t{maximum} - 1, minimum);
  native->setRange(minimum, static_cast<int32_t>(last));
}

void xp_sbar_set_proportion(ToolkitObject* object, int32_t bar, int32_t size) {
  QScrollBar* native = nativeBar(object, bar, "xp_sbar_set_proportion");
  if (!native) return;
  if (size < 0) return reportToolkitError("xp_sbar_set_proportion", "sbar", ToolkitErrorCode::invalidParameter);
  native->setPageStep(size);
}

void xp_sbar_set_pos(ToolkitObject* object, int32_t bar, int32_t position) {
  // Qt clamps the value to the bar's current range, so a new range must be set before a position
  // that needs it.
  if (QScrollBar* native = nativeBar(object, bar, "xp_sbar_set_pos")) native->setValue(position);
}

int32_t xp_sbar_get_pos(ToolkitObject* object, int32_t bar) {
  QScrollBar* native = nativeBar(object, bar, "xp_sbar_get_pos");
  return native ? native->value() : 0;
}

}  // namespace korvel
