#include "toolkit/events.h"

#include <exception>

#include "base/errors.h"
#include "toolkit/toolkit_errors.h"
#include "toolkit/toolkit_object.h"

namespace korvel {

namespace {

int depth = 0;

class DeliveryScope {
 public:
  DeliveryScope() { ++depth; }
  ~DeliveryScope() { --depth; }
  DeliveryScope(const DeliveryScope&) = delete;
  DeliveryScope& operator=(const DeliveryScope&) = delete;
};

}  // namespace

int eventDeliveryDepth() { return depth; }

int32_t deliverEvent(ToolkitObject* object, const ToolkitEvent& event) {
  if (!isLiveObject(object) || !object->handler) return 0;
  size_t handlers = pushedErrorHandlerCount();
  int32_t result = 0;
  try {
    DeliveryScope scope;
    result = object->handler(object, event);
  } catch (...) {
    // Run-time errors are caught by the dispatch loops, a chain at start-up's restart point; what
    // still arrives here has nowhere to go, and must not unwind through the window system.
    FatalError("Internal error: an exception left a window event handler");
  }
  dropPushedErrorHandlers(handlers);
  return result;
}

}  // namespace korvel
