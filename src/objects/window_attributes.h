// SET and GET of window ids: the window table of attribute names (1 to 67). Each attribute takes
// its values from the call's lists whether or not it has an effect in the window's present state;
// those marked "before creation" change nothing once the window has its toolkit window.
#pragma once

#include <cstdint>

#include "objects/value_lists.h"

namespace korvel {

// After the attribute list, a change of colours or font on a window on the screen lets the
// image's layout routine (built-in 445) run for it.
void setWindowAttributes(int32_t index, ObjectCall& call);
void getWindowAttributes(int32_t index, ObjectCall& call);

}  // namespace korvel
