// Event scripts on a real X display, under an Xvfb server of the test's own: the same script
// gives the program the same events there as without a display, and a session that xdotool plays
// on the display as a person would, recorded with KORVEL_RECORD, replays without a display to the
// same events and the same picture of the window at the end.
#include <gtest/gtest.h>

#include <QImage>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "scripted_program.h"
#include "xvfb_server.h"

namespace korvel::test {
namespace {

using Lines = std::vector<std::string>;

QImage pixelsOf(const fs::path& file) {
  QImage image;
  image.load(QString::fromStdString(file.string()));
  return image.convertToFormat(QImage::Format_RGB32);
}

ScriptedProgram::Settings onDisplay(const XvfbServer& server) {
  return {{"DISPLAY", server.display()}, {"QT_QPA_PLATFORM", "xcb"}};
}

// The form's events for the script below, with and without a display.
const std::string kScript =
    "click control name\n"
    "type \"Ann\xE2\x82\xAC\"\n"
    "key Enter\n"
    "click 250 170 window 1\n"
    "key x\n"
    "key shift+F2\n"
    "answer dialog \"Yes\"\n"
    "click control ok\n"
    "click 10 60 double window 1\n"
    "scroll control bar 30\n"
    "resize window 1 400 250\n"
    "wait idle\n"
    "snapshot mid window 1\n"
    "pick menu \"File/Quit\"\n";
const Lines kEvents{"SIZE 1 0 0",
                    "CONTROL SELECT 1 0 101",
                    "CONTROL DESELECTED 1 13 101",
                    "text: Ann\x80",
                    "MOUSE MOVE 1 250 170",
                    "SINGLE 1 250 170",
                    "MOUSE UP 1 250 170",
                    "KEYPRESS 1 120 0",
                    "KEYPRESS 1 332 1",
                    "CONTROL SELECT 1 0 102",
                    "dialog 1",
                    "CONTROL DESELECTED 1 65535 102",
                    "MOUSE MOVE 1 10 60",
                    "SINGLE 1 10 60",
                    "MOUSE UP 1 10 60",
                    "DOUBLE 1 10 60",
                    "MOUSE UP 1 10 60",
                    "VSCROLL 1 30 104",
                    "END VSCROLL 1 30 104",
                    "SIZE 1 0 0",
                    "MENU 1 0 10003",
                    "quit"};

TEST(EventScriptOnADisplay, GivesTheSameEventsAsWithoutOne) {
  ASSERT_FALSE(buildDir().empty()) << "KORVEL_BUILD_DIR is not set";
  XvfbServer server;
  if (!server.failure().empty()) GTEST_SKIP() << "no X display: " << server.failure();
  const ScriptedProgram form("form");
  ASSERT_TRUE(form.ready());
  const ScriptedRun headless = form.run(kScript);
  const ScriptedRun shown = form.run(kScript, onDisplay(server), {}, 30);
  ASSERT_FALSE(headless.result.timedOut);
  ASSERT_FALSE(shown.result.timedOut);
  EXPECT_EQ(headless.result.status, 0);
  EXPECT_EQ(shown.result.status, 0);
  EXPECT_EQ(headless.debug, kEvents);
  EXPECT_EQ(shown.debug, kEvents);
  const Lines answered{"dialog \"Sure?\": Really? -> Yes"};
  EXPECT_EQ(headless.errors, answered);
  EXPECT_EQ(shown.errors, answered) << "a script answers dialogs on a display too";
  const QImage before = pixelsOf(headless.snapshots() / "mid.png");
  ASSERT_EQ(before.size(), QSize(400, 250));
  EXPECT_EQ(pixelsOf(shown.snapshots() / "mid.png"), before);
}

// xdotool as the person: it finds the form, clicks the edit field and types into it, presses OK
// and answers the dialog with Enter (its default, No), clicks the window and types x, and quits
// through the File menu with the arrow keys. Returns what went wrong, empty when nothing did.
std::string playSession(const std::string& xdotool, const XvfbServer& server, const fs::path& dir) {
  const ScriptedProgram::Settings env{{"DISPLAY", server.display()}};
  int step = 0;
  auto run = [&](std::vector<std::string> args) {
    args.insert(args.begin(), xdotool);
    const ChildResult done = runChild(args, dir, "xdotool-" + std::to_string(++step), 20, env);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return done.status == 0;
  };
  auto windowNamed = [&](const std::string& title) -> std::optional<std::string> {
    if (!run({"search", "--sync", "--onlyvisible", "--name", "^" + title})) return std::nullopt;
    const Lines found = readLines(dir / ("xdotool-" + std::to_string(step) + ".stdout"));
    return found.empty() ? std::nullopt : std::optional<std::string>(found.front());
  };
  const std::optional<std::string> form = windowNamed("Form");
  if (!form) return "the form did not appear";
  // The window's menu bar is 19 pixels high: client (60, 22) is window (60, 41).
  auto clickAt = [&](int x, int y) {
    return run({"mousemove", "--window", *form, "--sync", std::to_string(x), std::to_string(y), "click", "1"});
  };
  if (!run({"windowfocus", "--sync", *form}) || !clickAt(130, 41) || !run({"type", "--delay", "50", "Kv7"}) ||
      !run({"key", "Return"}) || !clickAt(60, 134)) {
    return "xdotool could not use the form";
  }
  const std::optional<std::string> dialog = windowNamed("Sure");
  if (!dialog) return "the dialog did not appear";
  if (!run({"windowfocus", "--sync", *dialog}) || !run({"key", "Return"}) || !run({"windowfocus", "--sync", *form}) ||
      !clickAt(250, 189) || !run({"key", "x"}) || !clickAt(15, 9) || !run({"key", "Down", "Down", "Return"})) {
    return "xdotool could not finish the session";
  }
  return {};
}

TEST(EventScriptRecording, ASessionOnADisplayReplaysWithoutOne) {
  ASSERT_FALSE(buildDir().empty()) << "KORVEL_BUILD_DIR is not set";
  XvfbServer server;
  if (!server.failure().empty()) GTEST_SKIP() << "no X display: " << server.failure();
  const std::optional<std::string> xdotool = onPath("xdotool");
  ASSERT_TRUE(xdotool) << "xdotool is not installed (scripts/setup.sh installs it)";
  const ScriptedProgram form("form");
  ASSERT_TRUE(form.ready());
  TempDir work;
  const fs::path recording = work.path() / "session.txt";
  std::string failure;
  std::thread person([&] { failure = playSession(*xdotool, server, work.path()); });
  ScriptedProgram::Settings settings = onDisplay(server);
  settings.emplace_back("KORVEL_RECORD", recording.string());
  const ScriptedRun recorded = form.run("", settings, {}, 40);
  person.join();
  ASSERT_EQ(failure, "");
  ASSERT_FALSE(recorded.result.timedOut);
  EXPECT_EQ(recorded.result.status, 0);
  const Lines session = readLines(recording);
  EXPECT_EQ(session,
            (Lines{"# Recorded by the Korvel run-time; replay it with KORVEL_EVENTS=FILE.", "click control \"name\"",
                   "key \"K\"", "key \"v\"", "key \"7\"", "key Enter", "answer dialog \"No\"", "click control \"ok\"",
                   "click 250 170 window 1", "key \"x\"", "pick menu \"File/Quit\" window 1"}));
  EXPECT_EQ(recorded.debug,
            (Lines{"SIZE 1 0 0", "CONTROL SELECT 1 0 101", "CONTROL DESELECTED 1 13 101", "text: Kv7",
                   "CONTROL SELECT 1 0 102", "dialog 2", "CONTROL DESELECTED 1 65535 102", "MOUSE MOVE 1 250 170",
                   "SINGLE 1 250 170", "MOUSE UP 1 250 170", "KEYPRESS 1 120 0", "MENU 1 0 10003", "quit"}));
  const ScriptedRun replayed = form.run("", {{"KORVEL_EVENTS", recording.string()}});
  ASSERT_FALSE(replayed.result.timedOut);
  EXPECT_EQ(replayed.result.status, 0);
  EXPECT_EQ(replayed.debug, recorded.debug);
  EXPECT_EQ(replayed.errors, (Lines{"dialog \"Sure?\": Really? -> No"}));
  const QImage end = pixelsOf(recorded.snapshots() / "window-1.png");
  ASSERT_FALSE(end.isNull());
  EXPECT_EQ(pixelsOf(replayed.snapshots() / "window-1.png"), end);
}

}  // namespace
}  // namespace korvel::test
