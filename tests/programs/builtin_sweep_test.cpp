// Every registered built-in, called with operands of every wrong kind and number, must end cleanly:
// with a normal result, a run-time error or a fatal "Internal error: ..." message, never by a
// signal, a sanitizer report or an exit status that only a signal gives. Compiled images never
// call a built-in so, but a corrupt or hostile one can.
//
// One program per kind of wrong operands holds a case for every built-in, each in a routine of its
// own, so that its descriptor tables hold exactly what the case wants; the program runs once per
// case as a real bound executable, headless, in a fresh directory, and the length of its argument
// selects the case. Several cases run at once, and a case that does not end within its time is
// killed with everything it started. A built-in that waits for a person or for the outside ends
// headless or times out; a time-out is no crash and is only reported. None is left out: the key
// wait (120) waits headless for a key that cannot come whenever its operands pass, and takes the
// whole time of its case.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include "child_process.h"
#include "runtime/runtime.h"
#include "vm/builtin_table.h"
#include "vm/interpreter.h"

extern char** environ;

namespace {

using namespace korvel::test;

// The descriptor terms of one routine's four tables, in kbc's .table form; the numeric table's
// entry 0 is written by kbc, so its terms start at entry 1, the others' at entry 0.
struct Tables {
  std::vector<std::string> numeric, string, numericArray, stringArray;
};

// One kind of wrong operands: the operand bytes after the built-in number, and the tables they
// select entries of.
struct Variant {
  std::string name;
  std::string operandBytes;
  Tables tables;
};

// Every case routine has the same locals, at the frame offsets kbc gives them (docs/kbc.md): the
// string slot s, the arrays na and sa, the numeric cell n.
const std::string kLocals =
    "    .num n\n"
    "    .str s\n"
    "    .numarray na(1 to 3)\n"
    "    .strarray sa(1 to 3)\n"
    "    .finish unit\n";
const std::string kSlot = "[FrameCell 40]", kNumericArray = "[FrameCell 48]", kStringArray = "[FrameCell 56]",
                  kNumber = "[FrameCell 64]";
// Constants that other tables than their own select, placed first in their areas (.numbers,
// .strings) so that their cells are known: the integer 40, the real 1.5 and the text "abc".
const std::string kImageConstants = ".numbers #40, #1.5\n.strings \"abc\"\n";
const std::string kForty = "[Region1Cell 0]", kOneAndAHalf = "[Region1Cell 8]", kAbc = "[Region3Cell 0]";

std::vector<std::string> repeated(const std::string& term, size_t n) { return std::vector<std::string>(n, term); }

// A table of 194 entries of `term` whose entries 128..191 are the extended index; the numeric
// table's entry 0 comes from kbc, so its terms start at `first` = 1.
std::vector<std::string> extendedTable(const std::string& term, size_t first) {
  std::vector<std::string> terms = repeated(term, 128 - first);
  std::vector<std::string> extended = repeated("[ExtendedIndex 0]", 64);
  terms.insert(terms.end(), extended.begin(), extended.end());
  terms.push_back(term);
  terms.push_back(term);
  return terms;
}

// Ten operand bytes 1..10 select entries 1..10: ten numeric terms, eleven of the other tables.
constexpr size_t kOperands = 10;
const std::string kTenOperands = "1, 2, 3, 4, 5, 6, 7, 8, 9, 10";

// Ten operands of the same bytes.
std::string operandList(const std::string& bytes) {
  std::string list;
  for (size_t i = 0; i < kOperands; i++) list += (i ? ", " : "") + bytes;
  return list;
}

std::vector<Variant> variants() {
  std::vector<Variant> v;
  // Numbers where strings and arrays are read: those tables are empty.
  v.push_back({"numbers", kTenOperands, {{"#1", "#2", "#0", "#3", "#-1", "#1", "#2", "#0", "#3", "#1"}, {}, {}, {}}});
  // Strings where numbers and arrays are read.
  const std::vector<std::string> texts = {"\"a\"", "\"b\"", "\"\"",  "\"1\"", "\"x\"", "\"a\"",
                                          "\"b\"", "\"\"",  "\"1\"", "\"x\"", "\"a\""};
  v.push_back({"strings", kTenOperands, {{}, texts, {}, {}}});
  v.push_back({"numeric_arrays", kTenOperands, {{}, {}, repeated(kNumericArray, kOperands + 1), {}}});
  v.push_back({"string_arrays", kTenOperands, {{}, {}, {}, repeated(kStringArray, kOperands + 1)}});
  // Too few operands: the built-in reads the Return after it and whatever follows the body.
  v.push_back({"no_operands", "", {}});
  // Every table full, each entry a cell of another kind: a slot read as a number, a number as a
  // slot (the integer 40 is no address), an array of the other kind.
  v.push_back({"cross_slots_numbers",
               kTenOperands,
               {repeated(kSlot, kOperands), repeated(kForty, kOperands + 1), repeated(kStringArray, kOperands + 1),
                repeated(kNumericArray, kOperands + 1)}});
  // An array read as a number; a real whose low word is 0 read as a slot (the empty string with a
  // maximum of its high word); a number (the integer 0) and an empty slot read as arrays: no array.
  v.push_back({"cross_arrays_empty",
               kTenOperands,
               {repeated(kNumericArray, kOperands), repeated(kOneAndAHalf, kOperands + 1),
                repeated(kNumber, kOperands + 1), repeated(kSlot, kOperands + 1)}});
  // Arrays read as a number and as a slot, a string constant read as an array of either kind.
  v.push_back({"cross_strings_arrays",
               kTenOperands,
               {repeated(kStringArray, kOperands), repeated(kStringArray, kOperands + 1), repeated(kAbc, kOperands + 1),
                repeated(kAbc, kOperands + 1)}});
  // Every operand readable, with odd values: a slot read as a number (a NaN: the slot's maximum
  // length is its high word), the real 1.5 read as a slot (an empty string whose maximum is 1.5's
  // high word), arrays of the right kinds. The built-ins run to their end on these.
  v.push_back({"readable_odd_values",
               kTenOperands,
               {repeated(kSlot, kOperands), repeated(kOneAndAHalf, kOperands + 1),
                repeated(kNumericArray, kOperands + 1), repeated(kStringArray, kOperands + 1)}});
  // Tables of 194 entries whose entries 128..191 hold the extended index, as a compiler writes a
  // table of more than 128 operands: an extended index past the end (0x80 0xFF, index 319), and
  // one that selects an extended entry itself (0x80 0x40, index 128).
  Tables longTables{extendedTable("#1", 1), extendedTable("\"a\"", 0), extendedTable(kNumericArray, 0),
                    extendedTable(kStringArray, 0)};
  v.push_back({"extended_past_end", operandList("0x80, 0xFF"), longTables});
  v.push_back({"extended_to_extended", operandList("0x80, 0x40"), longTables});
  return v;
}

std::vector<uint32_t> registeredBuiltins() {
  static const bool registered = [] {
    korvel::prepareRuntime();
    return true;
  }();
  (void)registered;
  std::vector<uint32_t> numbers;
  for (uint32_t n = 0; n < korvel::kBuiltinTableSize; n++) {
    if (korvel::nativeBuiltin(n)) numbers.push_back(n);
  }
  return numbers;
}

std::string joined(const std::vector<std::string>& terms) {
  std::string out;
  for (const std::string& t : terms) out += (out.empty() ? "" : ", ") + t;
  return out;
}

// The program: the main routine finds its argument's length k + 1 (the argument block is the
// program's path, a NUL, the argument and a NUL), logs "case k" and calls case k's routine.
std::string programSource(const Variant& variant, const std::vector<uint32_t>& builtins) {
  std::ostringstream out;
  out << "; wrong operands: " << variant.name << "\n"
      << kImageConstants << ".block main\n.entry start\n"
      << "    .num len, pos, k, v\n    .str args\n    .finish unit\n"
      << "    Builtin 106, args\n    Builtin 10, args, len\n    Builtin 15, args, \"\\0\", #1, pos\n"
      << "    NumSubOp len, pos, k\n    NumSubOp k, #2, k\n";
  for (size_t i = 0; i < builtins.size(); i++) {
    out << "    NumEqualTest k, #" << i << "\n    JumpIfClear next" << i << "\n"
        << "    Builtin 437, \"DEBUG\", \"case " << i << "\", v\n    Call e" << i << "\n    End #0\nnext" << i << ":\n";
  }
  out << "    End #0\n";
  const char* kinds[] = {"num", "str", "numarray", "strarray"};
  for (size_t i = 0; i < builtins.size(); i++) {
    const uint32_t n = builtins[i];
    out << "\n.block c" << i << "\n";
    const std::vector<std::string>* tables[] = {&variant.tables.numeric, &variant.tables.string,
                                                &variant.tables.numericArray, &variant.tables.stringArray};
    for (int t = 0; t < 4; t++) {
      if (!tables[t]->empty()) out << ".table " << kinds[t] << " " << joined(*tables[t]) << "\n";
    }
    out << ".entry e" << i << "\n" << kLocals;
    out << "    .byte " << (n < 256 ? "0x94" : "0x9C") << ", " << (n & 0xFF)
        << (variant.operandBytes.empty() ? "" : ", " + variant.operandBytes) << "\n    Return\n";
  }
  return out.str();
}

struct Outcome {
  bool timedOut = false;
  int signal = 0;  // the signal that ended the program, 0 when it exited
  int status = 0;
  std::string error;  // its standard error
  bool reached = false;
  double seconds = 0;
};

std::string fileText(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The environment of a case: no display, and every place the program could write or wait for
// (pipes, temporary files, print jobs, serial ports) inside its own directory.
std::vector<std::string> caseEnvironment(const fs::path& dir) {
  std::vector<std::string> env;
  for (char** e = environ; *e; e++) {
    std::string entry = *e;
    for (const char* drop : {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=", "KORVEL_"}) {
      if (entry.rfind(drop, 0) == 0) entry.clear();
    }
    if (!entry.empty()) env.push_back(entry);
  }
  const std::string d = dir.string();
  for (const std::string& entry : {std::string("QT_QPA_PLATFORM=offscreen"), "XDG_RUNTIME_DIR=" + d, "TMP=" + d,
                                   "TEMP=" + d, "KORVEL_PRINT_DIR=" + d}) {
    env.push_back(entry);
  }
  for (int port = 1; port <= 8; port++) env.push_back("KORVEL_COM" + std::to_string(port) + "=" + d + "/no-port");
  return env;
}

// Runs case `index` of the program in `dir`: posix_spawn, as other threads run cases at the same
// time, in a process group of its own that is killed whole afterwards.
Outcome runCase(const fs::path& program, const fs::path& dir, size_t index, int seconds) {
  std::ofstream(dir / "debug").flush();
  std::vector<std::string> args{program.string(), std::string(index + 1, 'x')};
  std::vector<std::string> env = caseEnvironment(dir);
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  const std::string out = (dir / "run.stdout").string(), err = (dir / "run.stderr").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  Outcome o;
  if (spawned != 0) {
    o.status = -1;
    o.error = "could not start the program";
    return o;
  }
  const auto start = std::chrono::steady_clock::now();
  auto deadline = start + std::chrono::seconds(seconds);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      o.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(-pid, SIGKILL);  // whatever the case started and left behind
  o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!o.timedOut) {
    o.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  o.error = fileText(err);
  for (const std::string& line : readLines(dir / "debug")) o.reached |= line == "case " + std::to_string(index);
  return o;
}

// What makes an end unclean, or "" for a clean one.
std::string uncleanEnd(const Outcome& o) {
  if (o.timedOut) return "";
  if (o.signal) return "ended by signal " + std::to_string(o.signal);
  if (o.status < 0 || o.status > 127) return "exit status " + std::to_string(o.status);
  for (const char* report : {"AddressSanitizer", "LeakSanitizer", "UndefinedBehaviorSanitizer", "runtime error:"}) {
    if (o.error.find(report) != std::string::npos) return std::string("a sanitizer report (") + report + ")";
  }
  if (!o.reached) return "the case was never reached";
  return "";
}

constexpr int kSecondsPerCase = 10;
constexpr unsigned kParallelCases = 4;

void PrintTo(const Variant& v, std::ostream* os) { *os << v.name; }

class BuiltinSweep : public testing::TestWithParam<Variant> {};

TEST_P(BuiltinSweep, EveryBuiltinEndsCleanly) {
  ASSERT_FALSE(buildDir().empty()) << "KORVEL_BUILD_DIR is not set";
  const std::vector<uint32_t> builtins = registeredBuiltins();
  ASSERT_GT(builtins.size(), 150u) << "the registry lost its built-ins";
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  std::ofstream(dir.path() / "sweep.kbs") << programSource(GetParam(), builtins);
  const std::string kbc = (buildDir() / "tools/kbc/kbc").string();
  const fs::path image = dir.path() / "sweep.kbi", program = dir.path() / "sweep";
  ChildResult assembled =
      runChild({kbc, "asm", (dir.path() / "sweep.kbs").string(), "-o", image.string()}, dir.path(), "asm", 60);
  ASSERT_EQ(assembled.status, 0) << fileText(dir.path() / "asm.stderr");
  ChildResult bound =
      runChild({kbc, "bind", image.string(), "-o", program.string(), "--runtime", (buildDir() / "src/korvel").string()},
               dir.path(), "bind", 60);
  ASSERT_EQ(bound.status, 0) << fileText(dir.path() / "bind.stderr");

  std::vector<Outcome> outcomes(builtins.size());
  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  for (unsigned w = 0; w < kParallelCases; w++) {
    workers.emplace_back([&] {
      for (size_t i; (i = next++) < builtins.size();) {
        const fs::path caseDir = dir.path() / ("case" + std::to_string(i));
        fs::create_directory(caseDir);
        outcomes[i] = runCase(program, caseDir, i, kSecondsPerCase);
        std::error_code ec;
        fs::remove_all(caseDir, ec);
      }
    });
  }
  for (std::thread& w : workers) w.join();

  for (size_t i = 0; i < builtins.size(); i++) {
    const Outcome& o = outcomes[i];
    if (o.timedOut) std::cout << "built-in " << builtins[i] << ": no end within " << kSecondsPerCase << " seconds\n";
    std::string unclean = uncleanEnd(o);
    if (!unclean.empty()) {
      ADD_FAILURE() << "built-in " << builtins[i] << " with " << GetParam().name << ": " << unclean
                    << "\nstandard error:\n"
                    << o.error.substr(0, 2000);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(WrongOperands, BuiltinSweep, testing::ValuesIn(variants()),
                         [](const testing::TestParamInfo<Variant>& info) { return info.param.name; });

}  // namespace
