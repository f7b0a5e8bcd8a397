#include "vm/external_routine.h"

#include "vm/errors.h"

namespace korvel {

// Until libraries can be loaded, every library counts as one that cannot be.
void callExternalRoutine(uint8_t*, VmAddr) { RaiseError(err::kNoSuchFile); }

}  // namespace korvel
