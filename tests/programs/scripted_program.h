// A program of event_script/ driven by an event script: assembled and bound once, then run as
// often as a test asks, each time in a fresh directory with the script written there as
// events.txt (KORVEL_EVENTS=events.txt), a debug log and a snapshot directory.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "child_process.h"

namespace korvel::test {

struct ScriptedRun {
  std::unique_ptr<TempDir> dir;  // where it ran: events.txt, debug, snapshots/, run.stderr
  ChildResult result;
  std::vector<std::string> debug;
  std::vector<std::string> errors;  // standard error

  fs::path snapshots() const { return dir->path() / "snapshots"; }
};

class ScriptedProgram {
 public:
  using Settings = std::vector<std::pair<std::string, std::string>>;

  explicit ScriptedProgram(const std::string& name) {
    if (buildDir().empty() || dir_.path().empty()) return;
    std::string failure;
    if (assembleAndBind(std::string(KORVEL_PROGRAM_TESTS_DIR) + "/event_script/" + name + ".kbs", dir_.path(),
                        failure)) {
      program_ = (dir_.path() / "program").string();
    }
  }
  bool ready() const { return !program_.empty(); }

  // Runs the program with `script` as its event script (none when `script` is empty), the
  // settings and `input` on its standard input; ${DIR} in the script and in the settings' values
  // stands for the run's directory.
  ScriptedRun run(const std::string& script, const Settings& settings = {}, const std::string& input = {},
                  int seconds = 20) const {
    ScriptedRun run;
    run.dir = std::make_unique<TempDir>();
    const fs::path& dir = run.dir->path();
    fs::create_directory(dir / "snapshots");
    std::ofstream(dir / "debug").close();
    Settings env{{"KORVEL_SNAPSHOT_DIR", (dir / "snapshots").string()}, {"XDG_RUNTIME_DIR", dir.string()}};
    if (!script.empty()) {
      std::ofstream(dir / "events.txt", std::ios::binary) << withDirectory(script, dir);
      env.emplace_back("KORVEL_EVENTS", "events.txt");
    }
    for (const auto& [name, value] : settings) env.emplace_back(name, withDirectory(value, dir));
    if (!input.empty()) std::ofstream(dir / "run.stdin", std::ios::binary) << input;
    run.result = runChild({program_}, dir, "run", seconds, env);
    run.debug = readLines(dir / "debug");
    run.errors = readLines(dir / "run.stderr");
    return run;
  }

  static std::string withDirectory(std::string text, const fs::path& dir) {
    const std::string mark = "${DIR}";
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + dir.string().size())) {
      text.replace(at, mark.size(), dir.string());
    }
    return text;
  }

 private:
  TempDir dir_;
  std::string program_;
};

}  // namespace korvel::test
