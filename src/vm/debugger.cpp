/*
 * Runs a command loop over a DebugConnection whenever the watched program begins a line where it
 * should stop. lineEntered decides that from the break points, the run mode and the call depth;
 * commands then holds the program inside that callback until a resuming command sets the mode and
 * depth for the next decision. The inspecting commands rebuild the list of frames each time, and
 * selected_ carries the choice made by frame to later print commands of the same stop. A printed
 * name passes through parseVariable, followingReference and peekModeCell before its cell is
 * formatted.
 */
#include "vm/debugger.h"

#include <charconv>
#include <map>
#include <sstream>
#include <vector>

#include "image/image.h"
#include "platform/process_exit.h"
#include "vm/cell_peek.h"
#include "vm/machine.h"
#include "vm/operand_modes.h"

namespace korvel {

namespace {

constexpr const char* kHelp[] = {
    "break ROUTINE:LINE   stop when that line begins",
    "clear N              remove break point N",
    "step                 run to the next line that begins, also in a routine called",
    "next                 run to the next line that begins in this routine or one it returns to",
    "finish               run until this routine has returned",
    "continue             run to a break point or the end",
    "where                the call stack, innermost first",
    "frame N              look at frame N of the stack (0: the innermost)",
    "print VARIABLE       a local as kbc dis names it: n56, s40, na48, sa48; unit.n56, outer.n56,",
    "                     shared9.n56 for the unit frame, the first frame and the shared areas",
    "quit                 end the program",
};

// start holds until the first line begins, which always stops; free stops only at break points.
enum class Run { start, step, next, finish, free };

// The whole text must be a decimal 32-bit integer: "12x", "+5" and "3000000000" all fail. A minus
// sign passes, so range checks are left to the callers.
bool parseNumber(std::string_view text, int32_t& value) {
  if (text.empty()) return false;
  auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
  return problem == std::errc() && end == text.data() + text.size();
}

// A variable's name as kbc's listing gives it: the kind (n, s, na, sa) and the frame offset,
// after an optional area ("unit.", "outer.", "shared9.").
struct VariableName {
  uint16_t mode;
  uint16_t offset;
  char kind;  // 'n' number, 's' string, 'a' numeric array, 'b' string array
};

bool parseVariable(std::string_view text, VariableName& v) {
  v.mode = static_cast<uint16_t>(OperandMode::FrameCell);
  constexpr std::pair<std::string_view, OperandMode> kAreas[] = {{"unit.", OperandMode::UnitCell},
                                                                 {"outer.", OperandMode::OutermostCell},
                                                                 {"shared9.", OperandMode::Shared0Cell},
                                                                 {"shared10.", OperandMode::Shared1Cell},
                                                                 {"shared11.", OperandMode::Shared2Cell}};
  for (const auto& [prefix, mode] : kAreas) {
    if (text.substr(0, prefix.size()) == prefix) {
      v.mode = static_cast<uint16_t>(mode);
      text.remove_prefix(prefix.size());
    }
  }
  // The two-letter kinds must come first: "na48" also begins with "n", and matching that would
  // leave "a48", which is no number, and the name would be rejected.
  constexpr std::pair<std::string_view, char> kKinds[] = {{"na", 'a'}, {"sa", 'b'}, {"n", 'n'}, {"s", 's'}};
  for (const auto& [prefix, kind] : kKinds) {
    if (text.substr(0, prefix.size()) != prefix) continue;
    int32_t offset = 0;
    if (!parseNumber(text.substr(prefix.size()), offset) || offset < 0 || offset > 0xFFFF) return false;
    v.offset = static_cast<uint16_t>(offset);
    v.kind = kind;
    return true;
  }
  return false;
}

class Debugger : public WatchObserver {
 public:
  explicit Debugger(std::unique_ptr<DebugConnection> connection) : io_(std::move(connection)) {}

  // Break points are tested before the run mode, so they stop the program even in a deeper routine
  // during next or finish. Otherwise depth decides: resumed at depth 3, next stops at a line of
  // depth 3 or 2 but runs through depth 4, while finish waits for depth 2 or less.
  void lineEntered(uint32_t line, uint32_t depth) override {
    std::string reason;
    if (run_ == Run::start) {
      reason = " (start)";
    } else if (auto b = breakpointAt(line)) {
      reason = " (break point " + std::to_string(*b) + ")";
    } else if (!(run_ == Run::step || (run_ == Run::next && depth <= runDepth_) ||
                 (run_ == Run::finish && depth < runDepth_))) {
      return;
    }
    io_->writeLine("stopped at " + watchTables().describe(line) + reason);
    // Each stop begins at the innermost frame again, because the stack may differ from the one the
    // last selection was made in.
    selected_ = 0;
    commands(depth);
  }

  void error(WatchErrorStage stage, ErrorCode code, uint32_t line, uint32_t) override {
    // Only the uncaught stage is reported, and no commands are read here, so the program is not
    // held.
    if (stage == WatchErrorStage::uncaught) {
      io_->writeLine("error " + std::to_string(code) + " not handled at " + watchTables().describe(line));
    }
  }

  void finished() override { io_->writeLine("ended"); }

 private:
  std::optional<uint32_t> breakpointAt(uint32_t line) const {
    // The map runs in ascending order, so when two break points share a line the lower number is
    // named; clearing it leaves the other in force.
    for (const auto& [number, at] : breakpoints_) {
      if (at == line) return number;
    }
    return std::nullopt;
  }

  // Reads commands until one lets the program run on.
  void commands(uint32_t depth) {
    std::string line;
    // Only the first two words of a line count, and a blank line is skipped. The four resuming
    // commands return, which lets lineEntered return as well; the others go on to the next read.
    while (io_->readLine(line)) {
      std::istringstream words(line);
      std::string command, argument;
      words >> command >> argument;
      if (command.empty()) continue;
      if (command == "step" || command == "s") return resume(Run::step, depth);
      if (command == "next" || command == "n") return resume(Run::next, depth);
      if (command == "finish" || command == "f") return resume(Run::finish, depth);
      if (command == "continue" || command == "c") return resume(Run::free, depth);
      if (command == "break" || command == "b") {
        setBreakpoint(argument);
      } else if (command == "clear") {
        clearBreakpoint(argument);
      } else if (command == "where" || command == "bt") {
        where();
      } else if (command == "frame") {
        selectFrame(argument);
      } else if (command == "print" || command == "p") {
        print(argument);
      } else if (command == "help") {
        for (const char* text : kHelp) io_->writeLine(text);
      } else if (command == "quit" || command == "q") {
        io_->writeLine("quitting");
        exitProcess(kDebuggerQuitExitCode);
      } else {
        io_->writeLine("error: unknown command '" + command + "'; 'help' lists the commands");
      }
    }
    // Nobody is left to give commands: the program runs to its end as it would without them.
    breakpoints_.clear();
    run_ = Run::free;
  }

  void resume(Run run, uint32_t depth) {
    run_ = run;
    runDepth_ = depth;
  }

  void setBreakpoint(const std::string& at) {
    size_t colon = at.rfind(':');
    int32_t number = 0;
    if (colon == std::string::npos || !parseNumber(std::string_view(at).substr(colon + 1), number)) {
      io_->writeLine("error: give the break point as ROUTINE:LINE");
      return;
    }
    uint32_t line = 0;
    if (!watchTables().findLine(at.substr(0, colon), number, line)) {
      io_->writeLine("error: no line " + at + " in the image");
      return;
    }
    // Numbers start at 1 and are not reused after a clear, so an old number cannot come to mean a
    // newer break point.
    breakpoints_[++lastBreakpoint_] = line;
    io_->writeLine("break point " + std::to_string(lastBreakpoint_) + " at " + watchTables().describe(line));
  }

  void clearBreakpoint(const std::string& argument) {
    int32_t number = 0;
    if (!parseNumber(argument, number) || breakpoints_.erase(static_cast<uint32_t>(number)) == 0) {
      io_->writeLine("error: no break point " + argument);
      return;
    }
    io_->writeLine("break point " + argument + " cleared");
  }

  // Frame k of the stack, innermost first: its frame pointer, its unit frame and its line.
  struct FrameView {
    VmAddr fp;
    VmAddr unitFp;
    uint32_t line;
  };

  // The watch stack is ordered outermost first, so it is walked backwards. The innermost view
  // takes its unit frame and line from the current state; each further view takes them from fields
  // saved in the frames.
  std::vector<FrameView> frames() const {
    const std::vector<WatchFrame>& stack = watchStack();
    std::vector<FrameView> views;
    VmAddr unit = vm.unitFp;
    uint32_t line = watchCurrentLine();
    for (size_t i = stack.size(); i-- > 0;) {
      VmAddr fp = stack[i].fp;
      views.push_back(FrameView{fp, unit, line});
      // The caller resumes after the call's last byte, which still belongs to the line that called.
      unit = word32(fp + static_cast<uint32_t>(frame::kCallerUnit));
      if (i == 0) break;
      // A routine's resume position is saved in its own frame when it calls, so the caller's line
      // comes from stack[i - 1], not from the callee's frame. With base 1000 and resume address
      // 1040 the lookup uses offset 39. The test against the base keeps that subtraction from
      // wrapping.
      uint32_t routine = frameWord(stack[i - 1].fp, frame::kResumeRoutine);
      VmAddr resume = frameWord(stack[i - 1].fp, frame::kResumeIp);
      line = kNoWatchedLine;
      if (routine < loader.routineCount && resume > routineRecord(routine).base) {
        line = watchTables().lineAt(routine, resume - 1 - routineRecord(routine).base);
      }
    }
    return views;
  }

  void where() {
    std::vector<FrameView> views = frames();
    io_->writeLine("stack of " + std::to_string(views.size()) + (views.size() == 1 ? " frame" : " frames"));
    for (size_t k = 0; k < views.size(); k++)
      io_->writeLine("#" + std::to_string(k) + " " + watchTables().describe(views[k].line));
  }

  void selectFrame(const std::string& argument) {
    std::vector<FrameView> views = frames();
    int32_t k = 0;
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (!parseNumber(argument, k) || k < 0 || static_cast<size_t>(k) >= views.size()) {
      io_->writeLine("error: no frame " + argument + " (the stack has " + std::to_string(views.size()) + ")");
      return;
    }
    selected_ = static_cast<size_t>(k);
    io_->writeLine("frame " + argument + " " + watchTables().describe(views[selected_].line));
  }

  void print(const std::string& name) {
    VariableName v{};
    std::vector<FrameView> views = frames();
    if (!parseVariable(name, v)) {
      io_->writeLine("error: '" + name + "' names no variable; give it as kbc dis does (n56, s40, unit.n56)");
      return;
    }
    if (views.empty()) {
      io_->writeLine("error: no frame exists");
      return;
    }
    // The empty case has returned above, so size() - 1 cannot wrap here.
    const FrameView& f = views[std::min(selected_, views.size() - 1)];
    VmAddr cell = peekModeCell(followingReference(v, f), v.offset, f.fp, f.unitFp);
    std::string value;
    switch (v.kind) {
      case 'n': value = shortNumber(cell); break;
      case 's': value = shortString(cell); break;
      default: value = shortArray(cell); break;
    }
    io_->writeLine(name + " = " + value);
  }

  // A local that is a reference slot of its frame (a parameter by reference) is shown as what it
  // refers to, as the frame's code reads it: the frame's counts say which slots are references.
  static uint16_t followingReference(const VariableName& v, const FrameView& f) {
    const bool unit = v.mode == static_cast<uint16_t>(OperandMode::UnitCell);
    if (!unit && v.mode != static_cast<uint16_t>(OperandMode::FrameCell)) return v.mode;
    const VmAddr frame = unit ? f.unitFp : f.fp;
    const uint32_t first = static_cast<uint32_t>(-frame::kFirstSlot);
    // Slots lie 8 bytes apart, beginning at offset first. An offset below that or between two
    // slots is an ordinary cell. The arena test must come before the counts are read from the
    // frame's fixed part.
    if (v.offset < first || (v.offset - first) % 8 != 0 ||
        !arenaContains(frame - frame::kFixedSize, frame::kFixedSize)) {
      return v.mode;
    }
    const uint32_t slot = (v.offset - first) / 8;
    const auto managed = static_cast<uint16_t>(frameHalf(frame, frame::kManagedCount));
    const auto references = static_cast<uint16_t>(frameHalf(frame, frame::kReferenceCount));
    // Managed slots come first and references follow. With 1 managed slot and 2 references, offset
    // first + 16 is slot 2 and is followed, while first + 24 is slot 3 and keeps its plain mode.
    if (slot < managed || slot >= uint32_t{managed} + references) return v.mode;
    return static_cast<uint16_t>(unit ? OperandMode::UnitIndirect : OperandMode::FrameIndirect);
  }

  std::unique_ptr<DebugConnection> io_;
  Run run_ = Run::start;
  uint32_t runDepth_ = 0;
  std::map<uint32_t, uint32_t> breakpoints_;  // number -> line
  uint32_t lastBreakpoint_ = 0;
  size_t selected_ = 0;
};

}  // namespace

// The debugger takes over the connection and keeps it for its own lifetime.
std::unique_ptr<WatchObserver> makeDebugger(std::unique_ptr<DebugConnection> connection) {
  return std::make_unique<Debugger>(std::move(connection));
}

}  // namespace korvel
