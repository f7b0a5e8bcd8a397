// The methods of window ids (0 to 99). Each method validates the window it acts on; SYS_INFO
// needs a window only for the requests that read one.
#pragma once

#include "objects/value_lists.h"

namespace korvel {

void windowFamilyMethods(ObjectCall& call);

}  // namespace korvel
