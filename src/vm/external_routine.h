// Routines that live in shared libraries. A routine's template can end, instead of with a finish
// code, with the external-routine code followed by the procedure's and the library's names; the
// parameters are bound as for any routine, then the procedure is called with the address of the
// lowest parameter slot and no frame becomes current.
#pragma once

#include <cstdint>

#include "values/arena.h"

namespace korvel {

// Calls the procedure that the record at `record` (just after the template code) names, loading
// its library and resolving it on first use, with the address of the lowest parameter slot.
// Raises 9003 when the library cannot be loaded and -6 when it lacks the procedure.
void callExternalRoutine(uint8_t* record, VmAddr lowestSlot);

// For a process that runs images it cannot trust with the host (the fuzz targets), which may name
// any procedure of any library: once refused, every external routine raises 9003 as one whose
// library cannot be loaded, and none is loaded or called.
void refuseExternalRoutines();

}  // namespace korvel
