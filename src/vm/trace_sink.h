// The line trace (KORVEL_TRACE): what the program does, one line of text per thing, in a file
// that keeps its last part (platform/bounded_file.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/bounded_file.h"
#include "vm/watch.h"

namespace korvel {

enum TraceKind : uint32_t {
  kTraceLines = 1,     // each line entered
  kTraceCalls = 2,     // routine entries and returns
  kTraceBuiltins = 4,  // built-in calls with their operands
  kTraceErrors = 8,    // errors raised, and where they were handled
  kTraceEvents = 16,   // events and keys the program is handed
};

// The kinds of a comma-separated list ("lines,calls", "all" for every kind); false, with the
// reason in `error`, for a word that names none.
bool parseTraceKinds(std::string_view text, uint32_t& kinds, std::string& error);

std::unique_ptr<WatchObserver> makeTrace(uint32_t kinds, std::unique_ptr<BoundedFile> file);

}  // namespace korvel
