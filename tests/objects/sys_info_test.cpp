// SYS_INFO through window method 9: texts and metrics answered after the numbers they read, and
// the settings it changes (the delimiter, the PC key codes, the environment).
#include "objects/sys_info.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "builtins/string_list.h"
#include "graphics/text_input.h"
#include "objects/object_errors.h"
#include "objects/object_methods.h"
#include "platform/host_paths.h"
#include "platform/program_path.h"
#include "support/default_window_testing.h"
#include "support/scoped_environment.h"
#include "toolkit/application.h"

namespace korvel {
namespace {

// Sends one SYS_INFO request to the default window and returns the call after dispatch. Answers
// are written into the same call, so the result holds the numbers and texts that were passed in,
// where the request keeps them, followed by the answers.
ObjectCall sysInfoCall(std::vector<std::string> names, std::vector<int32_t> numbers = {},
                       std::vector<std::string> texts = {}) {
  // Some requests read the window and fail if it is not in use, so it is made ready before each
  // call.
  test::shownTextWindow();
  ObjectCall call;
  call.method = kMethodSysInfo;
  call.id = kDefaultWindow;
  call.names = std::move(names);
  std::vector<NumericValue> values;
  for (int32_t v : numbers) {
    NumericValue n;
    SetInteger(&n, v);
    values.push_back(n);
  }
  call.numbers = NumberList(values);
  call.texts = TextList(std::move(texts));
  dispatchObjectCall(call);
  return call;
}

std::vector<int32_t> integers(const ObjectCall& call) {
  std::vector<int32_t> out;
  for (const NumericValue& v : call.numbers.values()) out.push_back(integerValue(v));
  return out;
}

// Asks the toolkit at the time of the test, so the expectations hold on whatever screen and style
// it runs with.
int32_t metric(int32_t n) { return static_cast<int32_t>(xp_app_query_attribute(n, nullptr)); }

// Returns 0 if nothing was raised, so a missing error shows up as a failed comparison. Exceptions
// other than RuntimeError pass through.
ErrorCode raisedBy(const std::function<void()>& action) {
  try {
    action();
  } catch (const RuntimeError& e) {
    return e.code();
  }
  return 0;
}

TEST(SysInfo, AnswersTextsInTheOrderAsked) {
  EXPECT_EQ(sysInfoCall({"machine", "language"}).texts.values(), (std::vector<std::string>{"WIN32", "US English"}));
  const std::vector<std::string> version = sysInfoCall({"version"}).texts.values();
  ASSERT_EQ(version.size(), 4u);
  EXPECT_EQ(version[0], "@(#)Korvel BASIC 5.0 Release Dated 01-01-96");
  EXPECT_EQ(version[2], "XP version 4.5");
  EXPECT_EQ(version[3], "KV version 5.4");
}

// The program's own path as names are handed out: the host's form, or the drive form when asked.
TEST(SysInfo, TheApplicationNameIsThePathOfTheProgramInTheFormAsked) {
  const std::string path = runningExecutablePath();
  EXPECT_EQ(sysInfoCall({"application name"}).texts.values(), std::vector<std::string>{path});
  testing::ScopedEnvironment noDrive("KORVEL_DRIVE_C", std::nullopt);
  testing::ScopedEnvironment noStart("KORVEL_CURRENT_DRIVE", std::nullopt);
  testing::ScopedEnvironment driveForm("KORVEL_NAMES", "drive");
  // The drives are set up afresh after the variables have changed, so that the call below works
  // from the new settings.
  resetDrives();
  // For a program at /a/b the drive form is C:\a\b.
  std::string windowsPath = "C:" + path;
  std::replace(windowsPath.begin(), windowsPath.end(), '/', '\\');
  EXPECT_EQ(sysInfoCall({"application name"}).texts.values(), std::vector<std::string>{windowsPath});
}

TEST(SysInfo, GivesTheScreenAndTheToolkitsMetrics) {
  // The far edges are the last pixel and not the size, so a metric of 1920 is answered as 1919.
  EXPECT_EQ(integers(sysInfoCall({"display size"})), (std::vector<int32_t>{0, metric(25) - 1, metric(24) - 1, 0}));
  EXPECT_EQ(integers(sysInfoCall({"button height", "edit text height", "title bar height", "horz sbar height",
                                  "vert sbar width", "menu height", "border width", "resize border height"})),
            (std::vector<int32_t>{metric(2) + 3, metric(2) + 5, metric(2), metric(4), metric(7), metric(17), metric(15),
                                  metric(8)}));
  EXPECT_EQ(integers(sysInfoCall({"pipe in", "box keep id", "reintegrated", "bits per pixel"})),
            (std::vector<int32_t>{-1, -1, 0, 32}));
  const ObjectCall fonts = sysInfoCall({"fonts available"});
  ASSERT_EQ(fonts.numbers.size(), 1u);
  EXPECT_GT(integers(fonts)[0], 0);
  // One number, the count, must agree with the texts answered beside it, one for each font.
  EXPECT_EQ(static_cast<size_t>(integers(fonts)[0]), fonts.texts.size());
}

TEST(SysInfo, TheDelimiterIsReadAndChangedInPlace) {
  // The first number chooses: 0 reads and 1 changes. When reading, the 0 stays in the list and the
  // character code is added after it.
  EXPECT_EQ(integers(sysInfoCall({"delimiter"}, {0})), (std::vector<int32_t>{0, '|'}));
  sysInfoCall({"delimiter"}, {1, ';'});
  EXPECT_EQ(ListDelimiter, ';');
  EXPECT_EQ(integers(sysInfoCall({"delimiter"}, {0})), (std::vector<int32_t>{0, ';'}));
  // The delimiter is a global, so it is put back for the tests that run afterwards.
  ListDelimiter = kInitialListDelimiter;
}

TEST(SysInfo, KeyCodesSwitchThePcTranslation) {
  EXPECT_EQ(integers(sysInfoCall({"key codes"}, {0})), (std::vector<int32_t>{0, 0}));
  // A value other than 0 switches the translation on, but only on or off is kept: 5 is set and 1
  // is read back.
  sysInfoCall({"key codes"}, {1, 5});
  EXPECT_TRUE(pcKeyTranslation());
  EXPECT_EQ(integers(sysInfoCall({"key codes"}, {0})), (std::vector<int32_t>{0, 1}));
  sysInfoCall({"key codes"}, {1, 0});
  EXPECT_FALSE(pcKeyTranslation());
}

TEST(SysInfo, EnvReadsAndWritesTheEnvironment) {
  ObjectCall set = sysInfoCall({"env"}, {1}, {"KORVEL_SYS_INFO_TEST=forty two"});
  // A write adds its result after the 1: 0 when the variable was set, -1 when the text holds no
  // assignment.
  EXPECT_EQ(integers(set), (std::vector<int32_t>{1, 0}));
  EXPECT_STREQ(std::getenv("KORVEL_SYS_INFO_TEST"), "forty two");
  EXPECT_EQ(sysInfoCall({"env"}, {0}, {"KORVEL_SYS_INFO_TEST"}).texts.values(),
            (std::vector<std::string>{"KORVEL_SYS_INFO_TEST", "forty two"}))
      << "the name read stays, the value follows it";
  // An unset variable is not an error; it is answered with an empty text.
  EXPECT_EQ(sysInfoCall({"env"}, {0}, {"KORVEL_NOT_SET_ANYWHERE"}).texts.values().back(), "");
  EXPECT_EQ(integers(sysInfoCall({"env"}, {1}, {"no assignment"})), (std::vector<int32_t>{1, -1}));
  unsetenv("KORVEL_SYS_INFO_TEST");
}

TEST(SysInfo, RefusesWhatItCannotAnswer) {
  EXPECT_EQ(raisedBy([] { sysInfoCall({"env"}, {0}); }), err::kNotEnoughValues);
  EXPECT_EQ(raisedBy([] { sysInfoCall({"delimiter"}); }), err::kNotEnoughValues);
  // Names are matched with their case, so "Machine" is unknown although "machine" is answered.
  EXPECT_EQ(raisedBy([] { sysInfoCall({"Machine"}); }), err::kUnknownAttribute);
  // Built by hand because sysInfoCall fixes the id to the default window.
  EXPECT_EQ(raisedBy([] {
              ObjectCall call;
              call.method = kMethodSysInfo;
              call.id = 42;
              call.names = {"bits per pixel"};
              dispatchObjectCall(call);
            }),
            err::kUnknownObjectId)
      << "a request that reads the window needs one in use";
  // The count constructor is needed here, as a literal would end at its first zero character.
  EXPECT_EQ(sysInfoCall({"memrtns"}).texts.values(), (std::vector<std::string>{std::string(24, '\0')}));
}

}  // namespace
}  // namespace korvel
