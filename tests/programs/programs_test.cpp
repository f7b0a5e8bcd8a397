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
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include "child_process.h"
#include "platform/pseudo_terminal.h"

namespace fs = std::filesystem;

namespace {

using namespace korvel::test;

struct SerialLine {
  std::string input;
  std::optional<std::string> sent;
};

std::string unescaped(const std::string& text) {
  std::string bytes;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      bytes += text[i];
      continue;
    }
    switch (char c = text[++i]) {
      case 'r': bytes += '\r'; break;
      case 'n': bytes += '\n'; break;
      case 't': bytes += '\t'; break;
      case '0': bytes += '\0'; break;
      case 'x':
        if (i + 2 < text.size()) {
          bytes += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
          i += 2;
          break;
        }
        [[fallthrough]];
      default: bytes += c;
    }
  }
  return bytes;
}

// "COMn input: BYTES" or "COMn: BYTES" after the directive's words: the port and the bytes.
bool serialDirective(const std::string& rest, const char* middle, int& port, std::string& bytes) {
  if (rest.compare(0, 3, "COM") != 0) return false;
  size_t end = 3;
  while (end < rest.size() && std::isdigit(static_cast<unsigned char>(rest[end]))) ++end;
  if (end == 3 || rest.compare(end, std::strlen(middle), middle) != 0) return false;
  port = std::stoi(rest.substr(3, end - 3));
  std::string text = rest.substr(end + std::strlen(middle));
  // The space after the colon may be missing when nothing follows it.
  bytes = unescaped(text.empty() ? text : text.substr(1));
  return true;
}

struct Expectations {
  int exit = 0;
  std::vector<std::pair<bool, std::string>> stderrLines;  // {prefix only, text}
  std::vector<std::string> debugLines;
  std::vector<std::string> ignoredDebugLines;
  bool wantsDebug = false;
  std::vector<std::string> asmErrors;
  std::vector<std::string> args;
  std::vector<std::pair<std::string, std::string>> env;
  std::map<int, SerialLine> serialLines;
  std::string input;
  std::optional<std::string> output;
  std::map<std::string, std::string> files;
};

std::vector<std::string> splitWords(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, any = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (c == ' ' && !quoted) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (any) words.push_back(word);
  return words;
}

Expectations readExpectations(const fs::path& file) {
  Expectations e;
  std::ifstream in(file);
  std::string line;
  auto after = [&](const char* key, std::string& rest) {
    size_t n = std::strlen(key);
    if (line.compare(0, n, key) != 0) return false;
    rest = line.substr(n);
    return true;
  };
  while (std::getline(in, line)) {
    std::string rest;
    if (after("; expect exit: ", rest)) {
      e.exit = std::stoi(rest);
    } else if (after("; expect stderr prefix: ", rest)) {
      e.stderrLines.emplace_back(true, rest);
    } else if (after("; expect stderr: ", rest)) {
      e.stderrLines.emplace_back(false, rest);
    } else if (after("; expect debug: ", rest)) {
      e.debugLines.push_back(rest);
      e.wantsDebug = true;
    } else if (after("; ignore debug: ", rest)) {
      e.ignoredDebugLines.push_back(rest);
    } else if (after("; expect asm error: ", rest)) {
      e.asmErrors.push_back(rest);
    } else if (after("; args: ", rest)) {
      e.args = splitWords(rest);
    } else if (after("; env: ", rest)) {
      size_t equals = rest.find('=');
      e.env.emplace_back(rest.substr(0, equals), equals == std::string::npos ? "" : rest.substr(equals + 1));
    } else if (after("; stdin: ", rest)) {
      e.input += unescaped(rest);
    } else if (after("; file ", rest)) {
      const size_t colon = rest.find(": ");
      if (colon != std::string::npos) e.files[rest.substr(0, colon)] += rest.substr(colon + 2) + "\n";
    } else if (after("; expect stdout: ", rest)) {
      e.output = e.output.value_or("") + unescaped(rest);
    } else if (after("; serial ", rest)) {
      int port = 0;
      std::string bytes;
      if (serialDirective(rest, " input:", port, bytes)) e.serialLines[port].input = bytes;
    } else if (after("; expect serial ", rest)) {
      int port = 0;
      std::string bytes;
      if (serialDirective(rest, ":", port, bytes)) e.serialLines[port].sent = bytes;
    }
  }
  return e;
}

std::vector<fs::path> programFiles() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(KORVEL_PROGRAM_TESTS_DIR)) {
    if (entry.path().extension() == ".kbs") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

class ProgramTest : public testing::TestWithParam<fs::path> {};

std::string withDirectory(std::string value, const fs::path& dir) {
  const std::string mark = "${DIR}";
  for (size_t at = value.find(mark); at != std::string::npos; at = value.find(mark, at)) {
    value.replace(at, mark.size(), dir.string());
    at += dir.string().size();
  }
  return value;
}

// Every name under dir that holds a backslash or a colon, relative to dir.
std::vector<std::string> untranslatedNames(const fs::path& dir) {
  std::vector<std::string> found;
  std::error_code ignored;
  for (auto it = fs::recursive_directory_iterator(dir, ignored); it != fs::recursive_directory_iterator(); it.increment(ignored)) {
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
void runProgramCase(const fs::path& source, uint64_t addressSpaceLimit) {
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
  if (e.wantsDebug) std::ofstream(dir.path() / "debug").flush();
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), e.args.begin(), e.args.end());
  std::vector<std::pair<std::string, std::string>> env;
  for (const auto& [key, value] : e.env) env.emplace_back(key, withDirectory(value, dir.path()));
  if (!e.input.empty()) std::ofstream(dir.path() / "run.stdin", std::ios::binary) << e.input;
  for (const auto& [name, text] : e.files) std::ofstream(dir.path() / name, std::ios::binary) << text;
  std::map<int, std::unique_ptr<korvel::testing::PseudoTerminal>> lines;
  for (const auto& [port, line] : e.serialLines) {
    auto& terminal = lines[port] = std::make_unique<korvel::testing::PseudoTerminal>();
    ASSERT_TRUE(terminal->ok()) << "no pseudo-terminal for COM" << port;
    ASSERT_TRUE(terminal->send(line.input)) << "COM" << port << " did not take its input";
    env.emplace_back("KORVEL_COM" + std::to_string(port), terminal->deviceName());
  }
  // Each case has a runtime directory of its own, so that pipes of different cases never meet.
  env.emplace_back("XDG_RUNTIME_DIR", dir.path().string());
  ChildResult ran = runChild(argv, dir.path(), "run", 20, env, addressSpaceLimit);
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
  EXPECT_EQ(untranslatedNames(dir.path()), std::vector<std::string>{}) << "names that hold \\ or :";
  for (const auto& [port, line] : e.serialLines) {
    if (line.sent) {
      EXPECT_EQ(lines[port]->received(line.sent->size()), *line.sent) << "sent on COM" << port;
    }
  }
}

TEST_P(ProgramTest, Runs) { runProgramCase(GetParam(), 0); }

TEST_P(ProgramTest, RunsWithin300MiBOfAddressSpace) {
  if (kAddressSanitized) GTEST_SKIP() << "the sanitizers' shadow memory cannot live under an address-space limit";
  runProgramCase(GetParam(), 300 * kMiB);
}

std::string caseName(const testing::TestParamInfo<fs::path>& info) {
  std::string name = info.param.stem().string();
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Kbs, ProgramTest, testing::ValuesIn(programFiles()), caseName);

}  // namespace
