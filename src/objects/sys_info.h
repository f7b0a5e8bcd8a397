// Window method 9, SYS_INFO: named requests about the screen, the toolkit's metrics and the
// run-time, and the three settings a program may change (environment variables, the PC key-code
// translation, the list delimiter). Requests read their numbers and texts in place; the answers
// follow them in the value lists.
#pragma once

#include "base/errors.h"
#include "objects/value_lists.h"

namespace korvel {

inline constexpr int32_t kMethodSysInfo = 9;
inline constexpr ErrorCode kUnknownSysInfoRequest = -11222;  // "Unknown or invalid SYS_INFO request."

void sysInfo(ObjectCall& call);

}  // namespace korvel
