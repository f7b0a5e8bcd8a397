/*
 * Turns the counters gathered by the watch layer during a run into a report and two folded-stack
 * files. makeProfiler first tries to create the output files, then hands out an observer that
 * holds just the path while the program runs. The work is done in finished(), which sums the line
 * times and passes that sum and the instruction total to the routine and line tables as the base
 * of their percentages. Tables take their row order from ranked and their text from format, while
 * foldedStacks rebuilds call paths from the parent links of the stack nodes.
 */
#include "vm/profile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <numeric>
#include <vector>

#include "platform/process_exit.h"
#include "vm/builtin_table.h"
#include "vm/line_map.h"

namespace korvel {

namespace {

constexpr size_t kBuiltinsShown = 20;

// Text beyond 255 characters is cut, as snprintf stops at the size it is given. The values go
// through C varargs, so strings are passed as c_str() and 64-bit counts are cast to match %llu.
std::string format(const char* pattern, auto... values) {
  char text[256];
  std::snprintf(text, sizeof text, pattern, values...);
  return text;
}

// A run that counted nothing has a total of 0 and shows 0% instead of dividing by it.
double percent(uint64_t part, uint64_t whole) {
  return whole ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}
double milliseconds(uint64_t nanoseconds) { return static_cast<double>(nanoseconds) / 1e6; }

// Indexes 0..n-1, most `key` first; ties in the order of `label`.
template <class Key, class Label>
std::vector<uint32_t> ranked(size_t n, Key key, Label label) {
  std::vector<uint32_t> order(n);
  std::iota(order.begin(), order.end(), 0u);
  // std::sort may reorder equal elements, so the label settles ties and equal counts list in a
  // repeatable order.
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    if (key(a) != key(b)) return key(a) > key(b);
    return label(a) < label(b);
  });
  return order;
}

std::string routineTable(const WatchTables& t, uint64_t total, uint64_t time) {
  std::vector<uint64_t> instructions(t.routines.size()), nanoseconds(t.routines.size());
  // A routine's figures are the sums over its lines, so this table and the line table share the
  // same totals.
  for (const WatchedLine& l : t.lines) {
    instructions[l.routine] += l.instructions;
    nanoseconds[l.routine] += l.nanoseconds;
  }
  std::string text = format("%-32s %10s %14s %7s %12s %7s\n", "routine", "calls", "instructions", "%", "time ms", "%");
  auto order = ranked(
      t.routines.size(), [&](uint32_t i) { return instructions[i]; }, [&](uint32_t i) { return t.routines[i].name; });
  for (uint32_t i : order) {
    // A routine that was called keeps its row even when no instructions were counted for it.
    if (instructions[i] == 0 && t.routines[i].calls == 0) continue;
    text +=
        format("%-32s %10llu %14llu %7.2f %12.3f %7.2f\n", t.routines[i].name.c_str(),
               static_cast<unsigned long long>(t.routines[i].calls), static_cast<unsigned long long>(instructions[i]),
               percent(instructions[i], total), milliseconds(nanoseconds[i]), percent(nanoseconds[i], time));
  }
  return text;
}

std::string lineTable(const WatchTables& t, uint64_t total, uint64_t time) {
  std::string text = format("%-32s %14s %7s %12s %7s\n", "line", "instructions", "%", "time ms", "%");
  auto order = ranked(
      t.lines.size(), [&](uint32_t i) { return t.lines[i].instructions; },
      [&](uint32_t i) { return std::make_pair(t.routines[t.lines[i].routine].name, t.lines[i].line); });
  for (uint32_t i : order) {
    const WatchedLine& l = t.lines[i];
    if (l.instructions == 0 && l.nanoseconds == 0) continue;
    text += format("%-32s %14llu %7.2f %12.3f %7.2f\n", t.describe(i).c_str(),
                   static_cast<unsigned long long>(l.instructions), percent(l.instructions, total),
                   milliseconds(l.nanoseconds), percent(l.nanoseconds, time));
  }
  return text;
}

std::string builtinTable() {
  const std::vector<BuiltinUse>& use = watchBuiltinUse();
  std::string text = format("%-32s %10s %12s\n", "built-ins by time", "calls", "time ms");
  // Time ranks first and calls second, so a built-in that ran too briefly to measure still comes
  // before one that was not used.
  auto order = ranked(
      use.size(), [&](uint32_t n) { return std::make_pair(use[n].nanoseconds, use[n].calls); },
      [&](uint32_t n) { return n; });
  size_t shown = 0;
  for (uint32_t n : order) {
    // Entries with neither time nor calls sort last, so the walk can stop instead of skipping. The
    // count is compared before it is raised: the first 20 rows see 0 to 19, and the next sees 20
    // and ends the table.
    if (use[n].calls == 0 || shown++ == kBuiltinsShown) break;
    const char* name = nativeBuiltinName(n);
    std::string label = std::to_string(n) + " " + (name ? name : "(the image's)");
    text += format("%-32s %10llu %12.3f\n", label.c_str(), static_cast<unsigned long long>(use[n].calls),
                   milliseconds(use[n].nanoseconds));
  }
  return text;
}

// "main;sub;inner WEIGHT" for each path that has any weight.
template <class Weight>
std::string foldedStacks(const WatchTables& t, Weight weight) {
  std::string text;
  for (uint32_t i = 0; i < t.stacks.size(); i++) {
    uint64_t w = weight(t.stacks[i]);
    if (w == 0) continue;
    std::string path;
    // Climbs from the node to the root, node 0, putting names in front: "inner", then "sub;inner",
    // then "main;sub;inner". Weight on node 0 itself leaves the path empty.
    for (uint32_t n = i; n != 0; n = t.stacks[n].parent) {
      path.insert(0, (n == i ? "" : ";"));
      path.insert(0, t.routines[t.stacks[n].routine].name);
    }
    if (path.empty()) path = "(no frame)";
    text += path + " " + std::to_string(w) + "\n";
  }
  return text;
}

class Profiler : public WatchObserver {
 public:
  explicit Profiler(std::string path) : path_(std::move(path)) {}

  void finished() override {
    const WatchTables& t = watchTables();
    const uint64_t total = watchInstructionTotal();
    uint64_t time = 0;
    for (const WatchedLine& l : t.lines) time += l.nanoseconds;
    std::string report = format("korvel profile: %llu instructions, %.3f ms counted at line changes\n\n",
                                static_cast<unsigned long long>(total), milliseconds(time));
    report += routineTable(t, total, time) + "\n" + lineTable(t, total, time) + "\n" + builtinTable();
    save(path_, report);
    save(path_ + ".folded", foldedStacks(t, [](const StackNode& n) { return n.instructions; }));
    // The division drops the remainder: 2500 ns is written as 2, and a path with 999 ns weighs 0
    // and is left out.
    save(path_ + ".time.folded", foldedStacks(t, [](const StackNode& n) { return n.nanoseconds / 1000; }));
  }

 private:
  static void save(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Flushed before the test, so that a failure to write buffered text shows in the stream's
    // state.
    out.flush();
    if (!out) reportLostOutput("profile " + path + ": " + std::strerror(errno) + "; the profile is lost");
  }

  std::string path_;
};

}  // namespace

std::unique_ptr<WatchObserver> makeProfiler(const std::string& path, std::string& error) {
  // These names must match the ones finished() saves to. Opening truncates, so an earlier profile
  // at this path is emptied at once; the files are closed again here and reopened at the end.
  for (const std::string& file : {path, path + ".folded", path + ".time.folded"}) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
      error = "profile " + file + ": " + std::strerror(errno);
      return nullptr;
    }
  }
  return std::make_unique<Profiler>(path);
}

}  // namespace korvel
