#include "builtins/run_program.h"

#include <unistd.h>

#include <optional>
#include <string>

#include "base/errors.h"
#include "builtins/files_ops.h"
#include "builtins/files_registry.h"
#include "builtins/run_program_command.h"
#include "platform/child_process.h"
#include "platform/host_paths.h"
#include "platform/process_exit.h"
#include "vm/builtin_table.h"
#include "vm/dispatch.h"
#include "vm/operands.h"
#include "vm/reentry.h"

namespace korvel {

namespace {

constexpr ErrorCode kProgramNotAvailable = 10005;
// The exit code of a run-time that was asked to run something that is no command.
constexpr int kNoCommandExitCode = 44;
// The command interpreter, with its option for running one command.
constexpr const char* kShell = "/bin/sh";
constexpr const char* kShellOption = "-c";
// How long the wait for a child blocks between two message steps.
constexpr int kWaitStepMilliseconds = 10;

// The windows stay live while the child runs.
void waitUntilEnded(ChildProcess& child) {
  while (!child.hasEnded()) {
    ProcessMessages();
    child.waitFor(kWaitStepMilliseconds);
  }
}

// A program that asked not to go on ends with the command.
void continueOrEnd(bool carryOn) {
  if (!carryOn) exitProcess(0);
}

// A file that cannot be deleted (or does not exist) is no error.
void removeFile(std::string_view name) {
  std::string prepared = preparedFileName(name, kRemoveNameBuffer);
  if (!prepared.empty()) deleteProgramFile(prepared);
}

// The program of a direct start, named as the original names files ("..\BIN\TOOL.EXE"), is
// started where that name leads; a bare name is looked for on the search path. Its arguments are
// the child's business and stay as written.
std::vector<std::string> hostWords(std::vector<std::string> words) {
  if (words.empty()) return words;
  if (std::optional<std::string> program = searchableName(words[0])) words[0] = std::move(*program);
  return words;
}

// The direct start; false when the program cannot be started, so that the command interpreter
// gets its turn.
bool startDirectly(const CommandPlan& plan, bool carryOn) {
  std::optional<ChildProcess> child = ChildProcess::start(hostWords(plan.directWords));
  if (!child) return false;
  if (!plan.noWait) waitUntilEnded(*child);
  continueOrEnd(carryOn);
  return true;
}

// Through the command interpreter the run-time always waits, the no-wait mark notwithstanding.
void startThroughShell(const CommandPlan& plan, bool carryOn) {
  std::optional<ChildProcess> child = ChildProcess::start({kShell, kShellOption, plan.shellCommand});
  if (!child) RaiseError(kProgramNotAvailable);
  waitUntilEnded(*child);
  continueOrEnd(carryOn);
}

void runProgram() {
  std::string command(stringView(slotString(StringOperand())));
  std::string removeName(stringView(slotString(StringOperand())));
  bool carryOn = toDouble(*NumericOperand()) != 0;
  // The wait mark covers the whole built-in, and is restored however it ends.
  NativeWaitScope waiting;
  closeAllProgramFiles();
  CommandPlan plan = planCommand(command);
  if (!plan.isCommand) {
    // At once: no clean-up and no output flushed.
    if (carryOn) _exit(kNoCommandExitCode);
    RaiseError(kProgramNotAvailable);
  }
  removeFile(removeName);
  if (plan.direct && startDirectly(plan, carryOn)) return;
  startThroughShell(plan, carryOn);
}

constexpr BuiltinEntry kRunProgramBuiltins[] = {
    {356, "run program", runProgram, "S command, S remove name, N return",
     "runs the command \"!TEXT\" (\"!&TEXT\": without waiting for it), deletes remove name first; return 0 ends the "
     "run-time afterwards",
     "10005"},
};

}  // namespace

void registerRunProgramBuiltins() { registerBuiltins(kRunProgramBuiltins, BuiltinGroup::library); }

}  // namespace korvel
