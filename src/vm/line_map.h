// The names and lines a watched program runs through, and what it spent on each. The line table of
// a routine (an image routine, a code block with several entries) is decoded once, when the routine
// is first watched, into a map from code offset to line: looking a position up then costs one
// index. Lines and routines are named as the line tables name them, so they keep their numbers
// across a chain to an image that uses the same names.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "values/arena.h"

namespace korvel {

// No line yet: before the first instruction of an image.
inline constexpr uint32_t kNoWatchedLine = UINT32_MAX;

// A routine as the line tables name it: the inner name where one is set, else the routine name,
// else "routine N" for an image routine without names.
struct WatchedRoutine {
  std::string name;
  uint64_t calls = 0;
  uint64_t instructions = 0;
  uint64_t nanoseconds = 0;
};

struct WatchedLine {
  uint32_t routine;  // into WatchTables::routines
  int32_t line;
  uint64_t instructions = 0;
  uint64_t nanoseconds = 0;
};

// A call path: the routines from the main program to this one, as a tree.
struct StackNode {
  uint32_t parent;   // the root is its own parent
  uint32_t routine;  // meaningless for the root
  uint64_t instructions = 0;
  uint64_t nanoseconds = 0;
};

class WatchTables {
 public:
  WatchTables();

  std::vector<WatchedRoutine> routines;
  std::vector<WatchedLine> lines;
  std::vector<StackNode> stacks;  // stacks[0] is the root: before the first frame

  // The line that the code at `offset` of image routine `routine` belongs to.
  uint32_t lineAt(uint32_t routine, uint32_t offset) {
    if (routine >= maps_.size() || maps_[routine].empty()) buildMap(routine);
    const std::vector<uint32_t>& map = maps_[routine];
    return offset < map.size() ? map[offset] : map.back();
  }

  // The node for `routine` called from the path `parent`.
  uint32_t child(uint32_t parent, uint32_t routine);

  // The line of that name and number, or nullptr when no routine of the image has it; decodes
  // every routine's table to find it.
  const WatchedLine* findLine(const std::string& routine, int32_t line, uint32_t& index);

  // A new image: its routines must be decoded afresh; what was counted stays.
  void forgetImage() { maps_.clear(); }

  // "name:line", or "start" for kNoWatchedLine.
  std::string describe(uint32_t line) const;

 private:
  void buildMap(uint32_t routine);
  uint32_t routineNamed(const std::string& name);
  uint32_t lineOf(uint32_t routine, int32_t line);

  std::vector<std::vector<uint32_t>> maps_;  // per image routine: offset -> line
  std::unordered_map<std::string, uint32_t> routineIndex_;
  std::map<std::pair<uint32_t, int32_t>, uint32_t> lineIndex_;
  std::map<std::pair<uint32_t, uint32_t>, uint32_t> childIndex_;
};

WatchTables& watchTables();

}  // namespace korvel
