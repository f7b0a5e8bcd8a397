// Program tests: each .kbs file in this directory is assembled with kbc, bound to korvel and run
// as a child process in a fresh directory, headless, with a time-out. Its expectations are
// comment lines in the file itself:
//   ; expect exit: N                 the exit status (default 0)
//   ; expect stderr: TEXT            a line of standard error, exactly
//   ; expect stderr prefix: TEXT     a line of standard error that starts with TEXT
//   ; expect debug: TEXT             a line of the "debug" log (the file is created before the run);
//                                    ${DIR} in TEXT stands for the directory the program runs in
//   ; ignore debug: TEXT             a line of the log that may appear any number of times (a port
//                                    another process holds, say) and is left out of the comparison
//   ; expect asm error: LINE: TEXT   kbc asm must fail with FILE:LINE: TEXT (nothing is run)
//   ; args: WORDS                    arguments for the program; "a b" is one word
//   ; env: NAME=VALUE                an environment variable for the program; ${DIR} in VALUE
//                                    stands for the directory the program runs in
//   ; stdin: BYTES                   standard input holds BYTES (the lines' BYTES one after the
//                                    other; without any, standard input is empty)
//   ; file NAME: TEXT                the file NAME in the program's directory holds TEXT as a line
//                                    (the lines of one NAME one after the other, each ended by a
//                                    line feed), written before the program starts: an event
//                                    script (KORVEL_EVENTS=${DIR}/NAME), data the program reads
//   ; expect file NAME: TEXT         the file NAME in the program's directory holds exactly the
//                                    lines TEXT of these directives, in their order, after the run
//                                    (a trace file, say)
//   ; expect stdout: BYTES           standard output is exactly the lines' BYTES one after the
//                                    other (not looked at without any)
//   ; serial COMn input: BYTES       COMn is a pseudo-terminal (KORVEL_COMn names it) on whose
//                                    line BYTES wait when the program starts
//   ; expect serial COMn: BYTES      what the program sent on COMn, exactly (COMn is a
//                                    pseudo-terminal as above)
// BYTES may hold the escapes \r \n \t \0 \\ and \xHH.
// Standard error must hold exactly the expected lines, in order, and nothing else. No program may
// leave a file whose name holds a backslash or a colon: a name written for the original that
// reached the host untranslated.
// Each program runs with XDG_RUNTIME_DIR set to its fresh directory, so that the named pipes of
// programs (sockets in the runtime directory) meet neither the user's nor another case's.
// Every case runs twice: as it is, and under an address-space limit of 300 MiB (ulimit -v), where
// the run-time must start with a smaller arena and the program behave the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "program_cases.h"

namespace fs = std::filesystem;

namespace {

using namespace korvel::test;

class ProgramTest : public testing::TestWithParam<fs::path> {};

// Every name under dir that holds a backslash or a colon, relative to dir.
std::vector<std::string> untranslatedNames(const fs::path& dir) {
  std::vector<std::string> found;
  std::error_code ignored;
  for (auto it = fs::recursive_directory_iterator(dir, ignored); it != fs::recursive_directory_iterator();
       it.increment(ignored)) {
    const std::string name = it->path().filename().string();
    if (name.find_first_of("\\:") != std::string::npos) found.push_back(fs::relative(it->path(), dir).string());
  }
  return found;
}

std::string fileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void checkStderr(const std::vector<std::string>& actual, const Expectations& e) {
  std::string all;
  for (const std::string& l : actual) all += l + "\n";
  ASSERT_EQ(actual.size(), e.stderrLines.size()) << "standard error:\n" << all;
  for (size_t i = 0; i < actual.size(); ++i) {
    const auto& [prefix, text] = e.stderrLines[i];
    if (prefix) {
      EXPECT_EQ(actual[i].compare(0, text.size(), text), 0) << actual[i] << " does not start with " << text;
    } else {
      EXPECT_EQ(actual[i], text);
    }
  }
}

// Runs the program of `source` and checks what its comment lines expect; `addressSpaceLimit` as
// runChild takes it.
void runCase(const fs::path& source, uint64_t addressSpaceLimit) {
  ASSERT_FALSE(buildDir().empty()) << "KORVEL_BUILD_DIR is not set";
  const std::string kbc = (buildDir() / "tools/kbc/kbc").string();
  const std::string korvel = (buildDir() / "src/korvel").string();
  Expectations e = readExpectations(source);
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string image = (dir.path() / "image.kbi").string();
  ChildResult assembled = runChild({kbc, "asm", source.string(), "-o", image}, dir.path(), "asm", 60);
  ASSERT_FALSE(assembled.timedOut);
  std::vector<std::string> asmErrors = readLines(dir.path() / "asm.stderr");
  if (!e.asmErrors.empty()) {
    EXPECT_NE(assembled.status, 0);
    EXPECT_FALSE(fs::exists(image)) << "an image was written despite errors";
    ASSERT_EQ(asmErrors.size(), e.asmErrors.size());
    for (size_t i = 0; i < asmErrors.size(); ++i) EXPECT_EQ(asmErrors[i], source.string() + ":" + e.asmErrors[i]);
    return;
  }
  ASSERT_EQ(assembled.status, 0) << (asmErrors.empty() ? "" : asmErrors.front());
  const std::string program = (dir.path() / "program").string();
  ChildResult bound = runChild({kbc, "bind", image, "-o", program, "--runtime", korvel}, dir.path(), "bind", 60);
  ASSERT_EQ(bound.status, 0) << readLines(dir.path() / "bind.stderr").size() << " lines on stderr";
  SerialTerminals lines;
  std::optional<ChildResult> run = runProgramCase(e, dir.path(), program, lines, {}, false, 20, addressSpaceLimit);
  ASSERT_TRUE(run);
  const ChildResult& ran = *run;
  ASSERT_FALSE(ran.timedOut) << "the program did not end within 20 seconds";
  EXPECT_EQ(ran.status, e.exit);
  checkStderr(readLines(dir.path() / "run.stderr"), e);
  if (e.wantsDebug) {
    std::vector<std::string> logged = readLines(dir.path() / "debug");
    std::erase_if(logged, [&](const std::string& line) {
      return std::find(e.ignoredDebugLines.begin(), e.ignoredDebugLines.end(), line) != e.ignoredDebugLines.end();
    });
    std::vector<std::string> expected;
    for (const std::string& line : e.debugLines) expected.push_back(withDirectory(line, dir.path()));
    EXPECT_EQ(logged, expected);
  }
  if (e.output) EXPECT_EQ(fileText(dir.path() / "run.stdout"), *e.output) << "standard output";
  for (const auto& [name, lines] : e.fileLines) {
    EXPECT_TRUE(fs::exists(dir.path() / name)) << name << " was not written";
    EXPECT_EQ(readLines(dir.path() / name), lines) << "the lines of " << name;
  }
  EXPECT_EQ(untranslatedNames(dir.path()), std::vector<std::string>{}) << "names that hold \\ or :";
  for (const auto& [port, line] : e.serialLines) {
    if (line.sent) {
      EXPECT_EQ(lines[port]->received(line.sent->size()), *line.sent) << "sent on COM" << port;
    }
  }
}

TEST_P(ProgramTest, Runs) { runCase(GetParam(), 0); }

TEST_P(ProgramTest, RunsWithin300MiBOfAddressSpace) {
  if (kAddressSanitized) GTEST_SKIP() << "the sanitizers' shadow memory cannot live under an address-space limit";
  runCase(GetParam(), 300 * kMiB);
}

INSTANTIATE_TEST_SUITE_P(Kbs, ProgramTest, testing::ValuesIn(programFiles()), caseName);

}  // namespace
