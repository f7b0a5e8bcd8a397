// Watching programs as they run: the profile's totals agree with the instructions the machine
// counts and its folded stacks parse, the trace file stays within its limit and keeps its last
// lines, and a scripted debugger session, over standard input and over the loopback port, stops
// at a line, steps, shows variables and lets the program run to its end.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"

namespace {

using namespace korvel::test;
namespace fs = std::filesystem;

// main counts to 1000, calling add for each step; before that a division by zero is trapped.
// The machine counts an instruction when it has completed, so the division that raised is not
// counted, nor the End that ends the program: main runs 4 instructions on line 10 (StrAssignOp,
// NumMove, EnterHandlerBlock, and the Jump after the handler returns), 1 on line 30 (LeaveHandlerBlock) and
// 4 per step on line 40; add runs 2 per call.
constexpr const char* kCounted = R"(
.block main
.entry start
    .num i, x
    .str name
    .finish unit
    .name "main"
    .line 10
    StrAssignOp "counting", name
    NumMove #0, i
    EnterHandlerBlock body
    Jump after
body:
    .protect
    .line 20
    NumDivOp #1, #0, x
    LeaveHandlerBlock
    .line 30
    .handler
    LeaveHandlerBlock
after:
    .line 40
    NumAddOp i, #1, i
    Call add, i, x
    NumGreaterTest #1000, i
    JumpIfSet after
    .line 50
    End #0
.entry add
    .param num k
    .ref num out
    .finish unit
    .name "add"
    .line 100
    NumAddOp k, out, out
    Return
)";
constexpr uint64_t kMainInstructions = 4 + 1 + 4 * 1000;
constexpr uint64_t kAddInstructions = 2 * 1000;

class WatchProgram : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(buildDir().empty()) << "KORVEL_BUILD_DIR is not set";
    ASSERT_FALSE(dir_.path().empty());
  }

  // Writes `source` as program.kbs and binds it as "program".
  void bind(const std::string& source) {
    std::ofstream(dir_.path() / "program.kbs") << source;
    std::string failure;
    ASSERT_TRUE(assembleAndBind(dir_.path() / "program.kbs", dir_.path(), failure)) << failure;
  }

  ChildResult run(const std::vector<std::pair<std::string, std::string>>& env) {
    return runChild({(dir_.path() / "program").string()}, dir_.path(), "run", 30, env);
  }

  fs::path at(const std::string& name) const { return dir_.path() / name; }

  TempDir dir_;
};

// "NAME NUMBER..." rows of the table that starts with the header `title` and ends at a blank line.
std::map<std::string, std::vector<double>> tableRows(const std::vector<std::string>& lines, const std::string& title) {
  std::map<std::string, std::vector<double>> rows;
  bool inside = false;
  for (const std::string& line : lines) {
    if (!inside) {
      inside = line.rfind(title + " ", 0) == 0;
      continue;
    }
    if (line.empty()) break;
    std::istringstream words(line);
    std::string name;
    words >> name;
    std::vector<double> numbers;
    for (double n; words >> n;) numbers.push_back(n);
    rows[name] = numbers;
  }
  return rows;
}

// The folded stacks of a file: each line "frame;frame;... WEIGHT" with a whole weight.
std::map<std::string, uint64_t> foldedStacks(const fs::path& file) {
  std::map<std::string, uint64_t> stacks;
  const std::regex form(R"(([^ ;]+(;[^ ;]+)*) ([0-9]+))");
  for (const std::string& line : readLines(file)) {
    std::smatch m;
    EXPECT_TRUE(std::regex_match(line, m, form)) << "not a folded stack: " << line;
    if (!m.empty()) stacks[m[1]] += std::stoull(m[3]);
  }
  return stacks;
}

TEST_F(WatchProgram, TheProfileCountsTheInstructionsTheMachineCountsAndFoldsTheCallPaths) {
  bind(kCounted);
  ChildResult ran = run({{"KORVEL_PROFILE", "profile.txt"}});
  ASSERT_FALSE(ran.timedOut);
  ASSERT_EQ(ran.status, 0);
  std::vector<std::string> report = readLines(at("profile.txt"));
  ASSERT_FALSE(report.empty());
  const uint64_t total = kMainInstructions + kAddInstructions;
  EXPECT_EQ(report[0].rfind("korvel profile: " + std::to_string(total) + " instructions, ", 0), 0u) << report[0];

  // routine: calls, instructions, %, time, %
  auto routines = tableRows(report, "routine");
  ASSERT_EQ(routines.size(), 2u);
  EXPECT_EQ(routines["main"].at(0), 1);
  EXPECT_EQ(routines["main"].at(1), kMainInstructions);
  EXPECT_EQ(routines["add"].at(0), 1000);
  EXPECT_EQ(routines["add"].at(1), kAddInstructions);

  // line: instructions, %, time, %; the trapped line ran nothing that completed.
  auto lines = tableRows(report, "line");
  EXPECT_EQ(lines["main:10"].at(0), 4);
  if (lines.count("main:20")) EXPECT_EQ(lines["main:20"].at(0), 0);  // listed for its time alone
  EXPECT_EQ(lines["main:30"].at(0), 1);
  EXPECT_EQ(lines["main:40"].at(0), 4000);
  EXPECT_EQ(lines["add:100"].at(0), 2000);
  double sum = 0;
  for (const auto& [name, row] : lines) sum += row.at(0);
  EXPECT_EQ(sum, total);

  EXPECT_EQ(foldedStacks(at("profile.txt.folded")),
            (std::map<std::string, uint64_t>{{"main", kMainInstructions}, {"main;add", kAddInstructions}}));
  // Times vary, the paths do not; a path that took less than a microsecond is left out.
  for (const auto& [path, weight] : foldedStacks(at("profile.txt.time.folded"))) {
    EXPECT_TRUE(path == "main" || path == "main;add") << path;
  }
}

TEST_F(WatchProgram, TheTraceFileStaysWithinItsLimitAndKeepsItsLastLines) {
  bind(kCounted);
  ChildResult ran = run({{"KORVEL_TRACE", "lines,calls"}, {"KORVEL_TRACE_LIMIT", "4K"}});
  ASSERT_FALSE(ran.timedOut);
  ASSERT_EQ(ran.status, 0);
  EXPECT_LE(fs::file_size(at("korvel-trace.txt")), 4096u);
  std::vector<std::string> lines = readLines(at("korvel-trace.txt"));
  ASSERT_GE(lines.size(), 10u);
  EXPECT_EQ(lines[0], "... the trace before this line was cut to keep the file within 4096 bytes");
  // Every line is whole: the cut falls at a line start.
  const std::regex form(R"(line (main|add):[0-9]+|call add depth 2 from main:40|return add depth 2)");
  for (size_t i = 1; i < lines.size(); i++) EXPECT_TRUE(std::regex_match(lines[i], form)) << lines[i];
  std::vector<std::string> last(lines.end() - 5, lines.end());
  EXPECT_EQ(last, (std::vector<std::string>{"call add depth 2 from main:40", "line add:100", "return add depth 2",
                                            "line main:40", "line main:50"}));
}

// Stops at a break point in add, looks at the stack and the variables of both frames, steps out
// and over, and lets the program run to its end.
constexpr const char* kSession =
    "break add:100\n"
    "break main:77\n"
    "continue\n"
    "where\n"
    "print n48\n"
    "print n40\n"
    "frame 1\n"
    "print n56\n"
    "print s40\n"
    "step\n"
    "step\n"
    "clear 1\n"
    "next\n"
    "continue\n";
constexpr const char* kSessionAnswers[] = {
    "stopped at main:10 (start)",
    "break point 1 at add:100",
    "error: no line main:77 in the image",
    "stopped at add:100 (break point 1)",
    "stack of 2 frames",
    "#0 add:100",
    "#1 main:40",
    "n48 = 1",
    "n40 = 0",
    "frame 1 main:40",
    "n56 = 1",
    "s40 = \"counting\"",
    "stopped at main:40",
    "stopped at add:100 (break point 1)",
    "break point 1 cleared",
    "stopped at main:40",
    "ended",
};

TEST_F(WatchProgram, AScriptedDebuggerSessionOnStandardInputStopsStepsShowsVariablesAndContinues) {
  bind(kCounted);
  std::ofstream(at("session.stdin")) << kSession;
  const std::string kbc = (buildDir() / "tools/kbc/kbc").string();
  const std::string korvel = (buildDir() / "src/korvel").string();
  ChildResult ran = runChild({kbc, "debug", "program.kbs", "--runtime", korvel}, dir_.path(), "session", 30);
  ASSERT_FALSE(ran.timedOut);
  EXPECT_EQ(ran.status, 0);
  EXPECT_EQ(readLines(at("session.stdout")),
            std::vector<std::string>(std::begin(kSessionAnswers), std::end(kSessionAnswers)));
  EXPECT_EQ(readLines(at("session.stderr")), std::vector<std::string>{});
}

// The port as the run-time tells it on standard error, once it listens; 0 when it does not say so
// within ten seconds.
int announcedPort(const fs::path& stderrFile) {
  const std::regex form(R"(korvel: the debugger waits on 127\.0\.0\.1:([0-9]+))");
  for (int i = 0; i < 1000; i++) {
    for (const std::string& line : readLines(stderrFile)) {
      std::smatch m;
      if (std::regex_match(line, m, form)) return std::stoi(m[1]);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return 0;
}

TEST_F(WatchProgram, TheSameSessionRunsOverTheLoopbackPort) {
  bind(kCounted);
  ChildResult ran;
  std::thread program([&] { ran = run({{"KORVEL_DEBUG", "0"}}); });
  const int port = announcedPort(at("run.stderr"));
  std::string answers;
  if (port != 0) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::string session = kSession;
    EXPECT_EQ(send(fd, session.data(), session.size(), MSG_NOSIGNAL), static_cast<ssize_t>(session.size()));
    char bytes[4096];
    for (ssize_t n; (n = recv(fd, bytes, sizeof bytes, 0)) > 0;) answers.append(bytes, static_cast<size_t>(n));
    close(fd);
  }
  program.join();
  ASSERT_NE(port, 0) << "the run-time did not say where its debugger waits";
  EXPECT_EQ(ran.status, 0);
  std::string expected;
  for (const char* line : kSessionAnswers) expected += std::string(line) + "\n";
  EXPECT_EQ(answers, expected);
}

}  // namespace
