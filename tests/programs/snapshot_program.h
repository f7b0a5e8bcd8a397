// A program of this directory run for the snapshot of its default window.
#pragma once

#include <QImage>
#include <QString>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "child_process.h"

namespace korvel::test {

// Assembled and bound once, run as often as a test asks, each time with its own arguments and
// environment settings.
class SnapshotProgram {
 public:
  using Settings = std::vector<std::pair<std::string, std::string>>;

  explicit SnapshotProgram(const std::string& name) {
    if (buildDir().empty() || dir_.path().empty()) return;
    std::string failure;
    if (assembleAndBind(std::string(KORVEL_PROGRAM_TESTS_DIR) + "/" + name + ".kbs", dir_.path(), failure)) {
      program_ = (dir_.path() / "program").string();
    }
  }
  bool ready() const { return !program_.empty(); }

  // Runs the program with a fresh debug log and snapshot directory; false when it did not end
  // normally or left no snapshot of the default window.
  bool run(const std::vector<std::string>& args, QImage& snapshot, std::vector<std::string>& debug,
           const Settings& settings = {}) {
    const fs::path snapshots = dir_.path() / "snapshots";
    std::error_code ec;
    fs::remove_all(snapshots, ec);
    fs::create_directory(snapshots);
    std::ofstream(dir_.path() / "debug").close();
    std::vector<std::string> argv{program_};
    argv.insert(argv.end(), args.begin(), args.end());
    Settings env = settings;
    env.emplace_back("KORVEL_SNAPSHOT_DIR", snapshots.string());
    const ChildResult ran = runChild(argv, dir_.path(), "run", 20, env);
    debug = readLines(dir_.path() / "debug");
    return !ran.timedOut && ran.status == 0 &&
           snapshot.load(QString::fromStdString((snapshots / "window-0.png").string()));
  }

  // The standard error of the last run.
  std::vector<std::string> errorLines() const { return readLines(dir_.path() / "run.stderr"); }

 private:
  TempDir dir_;
  std::string program_;
};

}  // namespace korvel::test
