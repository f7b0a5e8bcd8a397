// The tests of the window layers run the way the run-time runs a program: inside the task
// window's create event, with the application created once. Without a display Qt's offscreen
// platform is used; the toolkit's screenshot check runs in a child under Xvfb (see
// toolkit/screenshot_test.cpp), which only the toolkit's tests define.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/process_exit.h"
#include "runtime/runtime.h"
#include "support/toolkit_testing.h"
#include "toolkit/application.h"

namespace korvel::test {
[[gnu::weak]] int screenshotCheck();
}  // namespace korvel::test

namespace {

int32_t runTests(korvel::ToolkitObject*, const korvel::ToolkitEvent& event) {
  if (event.type != korvel::ToolkitEventKind::create) return 0;
  if (std::getenv(korvel::test::kScreenshotChildVariable) && korvel::test::screenshotCheck) {
    korvel::exitProcess(korvel::test::screenshotCheck());
  }
  korvel::exitProcess(RUN_ALL_TESTS());
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Death tests run in a fresh copy of this program, which creates its own application.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  if (!std::getenv(korvel::test::kScreenshotChildVariable)) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // The tests expect the programs' default code page, Windows-1252, whatever the shell has set.
  unsetenv("KORVEL_CODEPAGE");
  korvel::AppConfig config;
  config.baseName = config.applicationName = "toolkit_tests";
  config.title = "toolkit tests";
  config.menuBarResource = 500;
  // The message step and the exit's tear-down, as the run-time installs them.
  korvel::wireApplication();
  return korvel::xp_app_create(argc, argv, 0, runTests, config);
}
