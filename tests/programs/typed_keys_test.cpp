// Keys typed on a real X display reach a bound program: under an Xvfb server of the test's own,
// xdotool types into the default window once it is mapped and has the focus, and the program
// (on_display/typed_keys.kbs) logs the codes of the keys it gets. Nothing else may reach the
// debug log: a key in a window is the window's, and no toolkit error is reported for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "xvfb_server.h"

namespace {

using namespace korvel::test;

std::string fileText(const fs::path& file) {
  std::string all;
  for (const std::string& line : readLines(file)) all += line + "\n";
  return all;
}

TEST(TypedKeys, KeysTypedIntoTheDefaultWindowArriveWithoutAToolkitError) {
  ASSERT_FALSE(buildDir().empty()) << "KORVEL_BUILD_DIR is not set";
  XvfbServer server;
  if (!server.failure().empty()) GTEST_SKIP() << "no X display: " << server.failure();
  const std::optional<std::string> xdotool = onPath("xdotool");
  ASSERT_TRUE(xdotool) << "xdotool is not installed (scripts/setup.sh installs it)";

  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string kbc = (buildDir() / "tools/kbc/kbc").string();
  const std::string image = (dir.path() / "image.kbi").string();
  const std::string source = std::string(KORVEL_PROGRAM_TESTS_DIR) + "/on_display/typed_keys.kbs";
  ASSERT_EQ(runChild({kbc, "asm", source, "-o", image}, dir.path(), "asm", 60).status, 0);
  const std::string program = (dir.path() / "program").string();
  const std::string korvel = (buildDir() / "src/korvel").string();
  ASSERT_EQ(runChild({kbc, "bind", image, "-o", program, "--runtime", korvel}, dir.path(), "bind", 60).status, 0);
  std::ofstream(dir.path() / "debug").flush();

  const std::vector<std::pair<std::string, std::string>> onDisplay{{"DISPLAY", server.display()}};
  // The window appears when the program first waits for a key; xdotool waits for it to be mapped
  // and focused before it types.
  ChildResult typed, arrow;
  std::thread typist([&] {
    typed = runChild({*xdotool, "search", "--sync", "--onlyvisible", "--name", "^Korvel BASIC Amber Edition$",
                      "windowfocus", "--sync", "type", "--delay", "20", "Kv7"},
                     dir.path(), "type", 20, onDisplay);
    if (typed.status == 0) arrow = runChild({*xdotool, "key", "Up"}, dir.path(), "key", 20, onDisplay);
  });
  ChildResult ran =
      runChild({program}, dir.path(), "run", 30,
               {{"DISPLAY", server.display()}, {"QT_QPA_PLATFORM", "xcb"}, {"XDG_RUNTIME_DIR", dir.path()}});
  typist.join();

  EXPECT_EQ(typed.status, 0) << "xdotool type: " << fileText(dir.path() / "type.stderr");
  EXPECT_EQ(arrow.status, 0) << "xdotool key: " << fileText(dir.path() / "key.stderr");
  ASSERT_FALSE(ran.timedOut) << "the program did not end";
  EXPECT_EQ(ran.status, 0) << fileText(dir.path() / "run.stderr");
  const std::vector<std::string> logged = readLines(dir.path() / "debug");
  EXPECT_EQ(
      std::count_if(logged.begin(), logged.end(), [](const std::string& l) { return l.starts_with("API name:"); }), 0)
      << "a toolkit error was reported:\n"
      << fileText(dir.path() / "debug");
  EXPECT_EQ(logged, (std::vector<std::string>{"key 75", "key 118", "key 55", "key 301"}));
}

}  // namespace
