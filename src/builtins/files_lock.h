// Byte-range locks of the low-level files. A lock belongs to the handle (an open file description
// lock), so two handles conflict even inside one process, and it goes when the handle is closed.
// A lock never waits: a range that another holder has locked in part fails at once.
#pragma once

#include <cstdint>

#include "builtins/files_status.h"

namespace korvel {

// Locks length bytes from offset exclusively, or unlocks them when unlock is set.
// Lock: 0; 3 for a handle that names no open file; -1892 when another holder has part of the range
// locked or this handle holds an overlapping range already; 1 for an access refusal; 9000
// otherwise. Unlock: 0 for a range this handle locked with exactly this offset and length; -1893
// for any other range; 1 for an access refusal.
FileStatus lockFileRange(int32_t handle, uint32_t offset, uint32_t length, bool unlock);

}  // namespace korvel
