#include "vm/line_map.h"

#include <algorithm>

#include "image/image.h"
#include "vm/exceptions.h"
#include "vm/line_scan.h"

namespace korvel {

WatchTables::WatchTables() { stacks.push_back(StackNode{0, 0}); }

WatchTables& watchTables() {
  static WatchTables tables;
  return tables;
}

uint32_t WatchTables::routineNamed(const std::string& name) {
  auto [it, added] = routineIndex_.try_emplace(name, static_cast<uint32_t>(routines.size()));
  if (added) routines.push_back(WatchedRoutine{name});
  return it->second;
}

uint32_t WatchTables::lineOf(uint32_t routine, int32_t line) {
  auto [it, added] = lineIndex_.try_emplace({routine, line}, static_cast<uint32_t>(lines.size()));
  if (added) lines.push_back(WatchedLine{routine, line});
  return it->second;
}

uint32_t WatchTables::child(uint32_t parent, uint32_t routine) {
  auto [it, added] = childIndex_.try_emplace({parent, routine}, static_cast<uint32_t>(stacks.size()));
  if (added) stacks.push_back(StackNode{parent, routine});
  return it->second;
}

std::string WatchTables::describe(uint32_t line) const {
  if (line == kNoWatchedLine) return "start";
  const WatchedLine& l = lines[line];
  return routines[l.routine].name + ":" + std::to_string(l.line);
}

// The walk shares the decoder's state with the exception mechanism, which may be between two walks
// of its own when the watch first meets a routine (a handler found, its exception not yet
// recorded), so the state is put back afterwards.
void WatchTables::buildMap(uint32_t routine) {
  if (maps_.size() <= routine) maps_.resize(routine + 1);
  const RoutineRecord& record = routineRecord(routine);
  std::vector<uint32_t> map(std::max<uint32_t>(record.length, 1), UINT32_MAX);
  const LineScan saved = lineScan;
  startLineScan(routine);
  lineScan.targetOffset = 0;  // every line entry stops the walk
  lineScan.constructDepth = kOpenConstructDepth;
  const std::string unnamed = "routine " + std::to_string(routine);
  auto nameInEffect = [&] {
    const char* at = lineScan.innerName ? lineScan.innerName : lineScan.routineName;
    std::string_view name = traceEntryName(TraceEntry{0, at});
    return name.empty() ? unnamed : std::string(name);
  };
  uint32_t last = UINT32_MAX;
  for (;;) {
    ScanStop stop = walkLineTable();
    if (stop == ScanStop::tableEnd) break;
    if (stop != ScanStop::line) continue;
    last = lineOf(routineNamed(nameInEffect()), lineScan.line);
    uint32_t end = std::min<uint32_t>(lineScan.offset, static_cast<uint32_t>(map.size()));
    for (uint32_t o = lineScan.lineStart; o < end; o++) map[o] = last;
  }
  // Code that no entry covers (past the last one) belongs to the last line, as the exception
  // mechanism sees it; a routine without entries is line 0 of its name.
  if (last == UINT32_MAX) last = lineOf(routineNamed(nameInEffect()), 0);
  lineScan = saved;
  for (uint32_t& slot : map) {
    if (slot == UINT32_MAX) slot = last;
  }
  maps_[routine] = std::move(map);
}

const WatchedLine* WatchTables::findLine(const std::string& routine, int32_t line, uint32_t& index) {
  for (uint32_t r = 0; r < loader.routineCount; r++) {
    if (r >= maps_.size() || maps_[r].empty()) buildMap(r);
  }
  auto named = routineIndex_.find(routine);
  if (named == routineIndex_.end()) return nullptr;
  auto found = lineIndex_.find({named->second, line});
  if (found == lineIndex_.end()) return nullptr;
  index = found->second;
  return &lines[index];
}

}  // namespace korvel
