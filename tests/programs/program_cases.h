// The program tests' cases: the expectation lines of a .kbs file (programs_test.cpp lists them)
// and how its program is run, shared by the program tests and the allocation-failure sweep.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "child_process.h"
#include "platform/pseudo_terminal.h"

namespace korvel::test {

namespace fs = std::filesystem;

struct SerialLine {
  std::string input;
  std::optional<std::string> sent;
};

inline std::string unescaped(const std::string& text) {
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
inline bool serialDirective(const std::string& rest, const char* middle, int& port, std::string& bytes) {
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
  std::map<std::string, std::vector<std::string>> fileLines;  // what files hold after the run
};

inline std::vector<std::string> splitWords(const std::string& text) {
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

inline Expectations readExpectations(const fs::path& file) {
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
    } else if (after("; expect file ", rest)) {
      const size_t colon = rest.find(": ");
      if (colon != std::string::npos) e.fileLines[rest.substr(0, colon)].push_back(rest.substr(colon + 2));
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

inline std::vector<fs::path> programFiles() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(KORVEL_PROGRAM_TESTS_DIR)) {
    if (entry.path().extension() == ".kbs") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

inline std::string withDirectory(std::string value, const fs::path& dir) {
  const std::string mark = "${DIR}";
  for (size_t at = value.find(mark); at != std::string::npos; at = value.find(mark, at)) {
    value.replace(at, mark.size(), dir.string());
    at += dir.string().size();
  }
  return value;
}

// The serial lines of a case's program, open while it runs and after, so that what it sent can be
// read.
using SerialTerminals = std::map<int, std::unique_ptr<korvel::testing::PseudoTerminal>>;

using Environment = std::vector<std::pair<std::string, std::string>>;

// Runs the bound `program` in `dir` as its case sets it up: its arguments, its environment with
// `extra` after it, its standard input, an empty debug log when the case reads one, its serial
// lines and a runtime directory of its own (so that the named pipes of different cases never
// meet). With `endGroup`, what the program leaves running when it ends is killed, and an
// `addressSpaceLimit` other than 0 limits it as `ulimit -v` does (runChild).
// Nothing, with the test failed, when a serial line cannot be made.
inline std::optional<ChildResult> runProgramCase(const Expectations& e, const fs::path& dir, const std::string& program,
                                                 SerialTerminals& lines, const Environment& extra = {},
                                                 bool endGroup = false, int seconds = 20,
                                                 uint64_t addressSpaceLimit = 0) {
  if (e.wantsDebug) std::ofstream(dir / "debug").flush();
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), e.args.begin(), e.args.end());
  Environment env;
  for (const auto& [key, value] : e.env) env.emplace_back(key, withDirectory(value, dir));
  if (!e.input.empty()) std::ofstream(dir / "run.stdin", std::ios::binary) << e.input;
  for (const auto& [name, text] : e.files) std::ofstream(dir / name, std::ios::binary) << text;
  for (const auto& [port, line] : e.serialLines) {
    auto& terminal = lines[port] = std::make_unique<korvel::testing::PseudoTerminal>();
    if (!terminal->ok() || !terminal->send(line.input)) {
      ADD_FAILURE() << "no pseudo-terminal for COM" << port << " that takes its input";
      return std::nullopt;
    }
    env.emplace_back("KORVEL_COM" + std::to_string(port), terminal->deviceName());
  }
  env.emplace_back("XDG_RUNTIME_DIR", dir.string());
  env.insert(env.end(), extra.begin(), extra.end());
  return runChild(argv, dir, "run", seconds, env, addressSpaceLimit, endGroup);
}

inline std::string caseName(const ::testing::TestParamInfo<fs::path>& info) {
  std::string name = info.param.stem().string();
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

}  // namespace korvel::test
