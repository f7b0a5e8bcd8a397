// The tutorial's examples, docs/tutorial/*.kbs, run as the tutorial tells a reader to run them,
// so that they cannot rot: each is assembled, bound and run in a fresh directory, without a
// display or, when it says `; on display: click "TITLE" X Y`, under an Xvfb server of the test's
// own where xdotool clicks at (X, Y) of the window whose title starts with TITLE, and when it says
// `; events: FILE` with the event script docs/tutorial/FILE playing the person. Its output must
// be what its comment lines expect (`; expect debug:`, `; expect stderr:`, `; expect exit:`, as
// in the program tests), and the picture of the window it showed must be docs/tutorial/NAME.png
// pixel for pixel, and each picture its event script takes docs/tutorial/ of the same name; an
// example without such a picture shows no window. docs/tutorial.md must show every example and
// event script in full, as it stands, with its pictures.
//
// After a deliberate change of what the examples draw, KORVEL_UPDATE_TUTORIAL_SNAPSHOTS=1 writes
// the new pictures into docs/tutorial/; every run leaves them in BUILD/tutorial-snapshots/ too.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "xvfb_server.h"

namespace fs = std::filesystem;

namespace {

using namespace korvel::test;

const fs::path kTutorialDir = KORVEL_TUTORIAL_DIR;

std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Click {
  std::string title;
  int x = 0, y = 0;
};

struct Expectations {
  int exit = 0;
  std::vector<std::string> stderrLines, debugLines;
  std::optional<Click> click;
  std::optional<std::string> events;  // the event script beside the example that plays the person
};

Expectations readExpectations(const fs::path& file) {
  Expectations e;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    auto after = [&](const char* key, std::string& rest) {
      if (!line.starts_with(key)) return false;
      rest = line.substr(std::strlen(key));
      return true;
    };
    std::string rest;
    if (after("; expect exit: ", rest)) {
      e.exit = std::stoi(rest);
    } else if (after("; expect stderr: ", rest)) {
      e.stderrLines.push_back(rest);
    } else if (after("; expect debug: ", rest)) {
      e.debugLines.push_back(rest);
    } else if (after("; events: ", rest)) {
      e.events = rest;
    } else if (after("; on display: click \"", rest)) {
      Click click;
      const size_t quote = rest.find('"');
      click.title = rest.substr(0, quote);
      std::istringstream(rest.substr(quote + 1)) >> click.x >> click.y;
      e.click = click;
    }
  }
  return e;
}

std::vector<fs::path> examples() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(kTutorialDir)) {
    if (entry.path().extension() == ".kbs") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string fileText(const fs::path& file) {
  std::string all;
  for (const std::string& line : readLines(file)) all += line + "\n";
  return all;
}

// Clicks at the point of the window until the program has ended: the first click may come
// before the program has made the control there.
class Clicker {
 public:
  Clicker(const std::string& xdotool, const Click& click, const fs::path& dir, const std::string& display)
      : thread_([=, this] {
          const std::vector<std::pair<std::string, std::string>> env{{"DISPLAY", display}};
          const std::string name = "^" + click.title;
          found_ =
              runChild({xdotool, "search", "--sync", "--onlyvisible", "--name", name}, dir, "search", 20, env).status ==
              0;
          for (int i = 0; found_ && i < 20 && !done_; ++i) {
            runChild({xdotool, "search", "--onlyvisible", "--name", name, "mousemove", "--window", "%1", "--sync",
                      std::to_string(click.x), std::to_string(click.y), "click", "1"},
                     dir, "click", 20, env);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
          }
        }) {}
  ~Clicker() { finish(); }
  Clicker(const Clicker&) = delete;
  Clicker& operator=(const Clicker&) = delete;

  // Stops clicking; true when the window was found.
  bool finish() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
    return found_;
  }

 private:
  std::atomic<bool> done_ = false, found_ = false;
  std::thread thread_;
};

// A picture's pixels as 32-bit RGB, so that files written by different encoders compare.
QImage pixelsOf(const fs::path& file) {
  QImage image;
  if (!image.load(QString::fromStdString(file.string()))) return image;
  return image.convertToFormat(QImage::Format_RGB32);
}

int differingPixels(const QImage& a, const QImage& b) {
  int count = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) count += a.pixel(x, y) != b.pixel(x, y);
  }
  return count;
}

// A picture the example left compared with the tutorial's copy, or taken as the copy.
void comparePicture(const fs::path& taken, const fs::path& expected) {
  fs::create_directories(buildDir() / "tutorial-snapshots");
  fs::copy_file(taken, buildDir() / "tutorial-snapshots" / expected.filename(), fs::copy_options::overwrite_existing);
  if (std::getenv("KORVEL_UPDATE_TUTORIAL_SNAPSHOTS")) {
    fs::copy_file(taken, expected, fs::copy_options::overwrite_existing);
    return;
  }
  ASSERT_TRUE(fs::exists(expected)) << "no picture " << expected << " of what the example shows";
  const QImage want = pixelsOf(expected), got = pixelsOf(taken);
  ASSERT_FALSE(want.isNull()) << expected;
  ASSERT_FALSE(got.isNull()) << taken;
  ASSERT_EQ(got.size(), want.size()) << "the window's size changed";
  EXPECT_EQ(differingPixels(got, want), 0)
      << "the window differs from " << expected << "; what it shows now is in " << (buildDir() / "tutorial-snapshots")
      << " (KORVEL_UPDATE_TUTORIAL_SNAPSHOTS=1 takes it when the change is meant)";
}

// The window's picture at the end is NAME.png; the pictures an event script takes on the way are
// named by the script.
void checkSnapshot(const fs::path& source, const fs::path& snapshots) {
  std::vector<fs::path> windows;
  for (const auto& entry : fs::directory_iterator(snapshots)) {
    if (entry.path().filename().string().starts_with("window-")) {
      windows.push_back(entry.path());
    } else {
      comparePicture(entry.path(), kTutorialDir / entry.path().filename());
    }
  }
  ASSERT_LE(windows.size(), 1u) << "an example shows one window";
  const fs::path expected = kTutorialDir / (source.stem().string() + ".png");
  if (!windows.empty()) return comparePicture(windows.front(), expected);
  if (std::getenv("KORVEL_UPDATE_TUTORIAL_SNAPSHOTS")) {
    fs::remove(expected);
    return;
  }
  EXPECT_FALSE(fs::exists(expected)) << "the example showed no window, but " << expected << " pictures one";
}

class TutorialExample : public testing::TestWithParam<fs::path> {};

TEST_P(TutorialExample, RunsAsTheTutorialSays) {
  const fs::path source = GetParam();
  ASSERT_FALSE(buildDir().empty()) << "KORVEL_BUILD_DIR is not set";
  const Expectations e = readExpectations(source);
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string kbc = (buildDir() / "tools/kbc/kbc").string();
  const std::string korvel = (buildDir() / "src/korvel").string();
  ASSERT_EQ(runChild({kbc, "asm", source.string(), "-o", "image.kbi"}, dir.path(), "asm", 60).status, 0)
      << fileText(dir.path() / "asm.stderr");
  ASSERT_EQ(runChild({kbc, "bind", "image.kbi", "-o", "program", "--runtime", korvel}, dir.path(), "bind", 60).status,
            0);
  std::ofstream(dir.path() / "debug").flush();
  const fs::path snapshots = dir.path() / "snapshots";
  fs::create_directory(snapshots);
  std::vector<std::pair<std::string, std::string>> env{{"KORVEL_SNAPSHOT_DIR", snapshots.string()},
                                                       {"XDG_RUNTIME_DIR", dir.path().string()}};
  if (e.events) env.emplace_back("KORVEL_EVENTS", (kTutorialDir / *e.events).string());
  const std::string program = (dir.path() / "program").string();
  ChildResult ran;
  if (e.click) {
    XvfbServer server;
    if (!server.failure().empty()) GTEST_SKIP() << "no X display: " << server.failure();
    const std::optional<std::string> xdotool = onPath("xdotool");
    ASSERT_TRUE(xdotool) << "xdotool is not installed (scripts/setup.sh installs it)";
    env.emplace_back("DISPLAY", server.display());
    env.emplace_back("QT_QPA_PLATFORM", "xcb");
    Clicker clicker(*xdotool, *e.click, dir.path(), server.display());
    ran = runChild({program}, dir.path(), "run", 40, env);
    EXPECT_TRUE(clicker.finish()) << "no window titled " << e.click->title << " appeared";
  } else {
    ran = runChild({program}, dir.path(), "run", 30, env);
  }
  ASSERT_FALSE(ran.timedOut) << "the example did not end";
  EXPECT_EQ(ran.status, e.exit);
  EXPECT_EQ(readLines(dir.path() / "run.stderr"), e.stderrLines);
  EXPECT_EQ(readLines(dir.path() / "debug"), e.debugLines);
  checkSnapshot(source, snapshots);
}

std::string caseName(const testing::TestParamInfo<fs::path>& info) { return info.param.stem().string(); }

INSTANTIATE_TEST_SUITE_P(Tutorial, TutorialExample, testing::ValuesIn(examples()), caseName);

// The kbs blocks of the document, in order.
std::vector<std::string> codeBlocks(const std::string& document) {
  std::vector<std::string> blocks;
  std::istringstream in(document);
  std::string line, block;
  bool inside = false;
  while (std::getline(in, line)) {
    if (!inside && line == "```kbs") {
      inside = true;
      block.clear();
    } else if (inside && line == "```") {
      inside = false;
      blocks.push_back(block);
    } else if (inside) {
      block += line + "\n";
    }
  }
  return blocks;
}

TEST(TutorialDocument, ShowsEveryExampleAsItRunsWithItsPicture) {
  const std::string document = readAll(kTutorialDir.parent_path() / "tutorial.md");
  ASSERT_FALSE(document.empty());
  const std::vector<std::string> blocks = codeBlocks(document);
  std::set<std::string> shown;
  for (const fs::path& example : examples()) {
    const std::string text = readAll(example);
    const bool inFull = std::find(blocks.begin(), blocks.end(), text) != blocks.end();
    EXPECT_TRUE(inFull) << "docs/tutorial.md does not show " << example.filename() << " as it stands";
    if (inFull) shown.insert(text);
    const std::string picture = "tutorial/" + example.stem().string() + ".png";
    if (fs::exists(kTutorialDir / (example.stem().string() + ".png"))) {
      EXPECT_NE(document.find("](" + picture + ")"), std::string::npos) << "docs/tutorial.md does not show " << picture;
    }
    if (const std::optional<std::string> events = readExpectations(example).events) {
      EXPECT_NE(document.find("```\n" + readAll(kTutorialDir / *events) + "```\n"), std::string::npos)
          << "docs/tutorial.md does not show " << *events << " as it stands";
    }
  }
  for (const auto& entry : fs::directory_iterator(kTutorialDir)) {
    if (entry.path().extension() != ".png") continue;
    const std::string picture = "tutorial/" + entry.path().filename().string();
    EXPECT_NE(document.find("](" + picture + ")"), std::string::npos) << "docs/tutorial.md does not show " << picture;
  }
  for (const std::string& block : blocks) {
    if (!shown.count(block)) ADD_FAILURE() << "docs/tutorial.md shows a program that is no example:\n" << block;
  }
}

}  // namespace
