// The allocation-failure sweep's settings (scripts/oom-sweep.sh, tests/programs). They are test
// settings, not settings of the run-time: nothing is read unless the sweep sets the report's file.
//   KORVEL_TEST_ALLOCATION_REPORT=FILE  when the process ends, however it ends, FILE receives one
//                                       "NAME VALUE" line each:
//       allocations N    memory block allocations made
//       failed 0|1       whether the allocation that KORVEL_TEST_FAIL_ALLOCATION names was made
//                        (and failed)
//       raised5000 N     how many errors 5000 reached the exception mechanism, trapped or not
//       textsdropped N   how many errors were raised without their text, for want of memory for
//                        it (raising the error matters more than its text)
//       absorbed N       how many failures code took as an answer it could do without
//                        (noteAllocationFailureAbsorbed)
//       consistent 0|1   the heap walker's verdict
//       unreachable N    blocks in use that nothing in the VM address space holds: leaked
//       leaked ...       for the first few of them, where, their size and first bytes
//   KORVEL_TEST_FAIL_ALLOCATION=K       read only with the report: the K-th memory block
//                                       allocation of the process (counted from 1) fails, as
//                                       when the arena is full
#pragma once

#include <vector>

#include "values/arena.h"

namespace korvel {

inline constexpr const char* kAllocationReportVariable = "KORVEL_TEST_ALLOCATION_REPORT";
inline constexpr const char* kFailAllocationVariable = "KORVEL_TEST_FAIL_ALLOCATION";

// Reads the settings and, when the report is asked for, sets the failure and arranges the report;
// called first thing at start-up, before any block is allocated.
void installAllocationFailureTesting();

// The blocks in use that no word of the image, the routine records, the live part of the stack
// or a block reached from them names, in address order: what the run has leaked.
std::vector<VmAddr> unreachableBlocks();

}  // namespace korvel
