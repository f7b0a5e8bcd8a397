// The error convention: the handler stack, the default handling and the run-time's reporter.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/debug_log.h"
#include "runtime/runtime.h"
#include "support/error_capture.h"
#include "support/toolkit_testing.h"
#include "vm/interpreter.h"

namespace korvel {
namespace {

using test::ErrorCapture;

// Errors are provoked by misuse or raised with reportToolkitError, and ErrorCapture objects on the
// handler stack record what reaches them. The newest handler is asked first, and its result
// decides whether the default handling follows. The stack, the flag for a started interpreter, the
// working directory and the debug log belong to the whole process, so each case has to leave them
// as it found them.
TEST(ErrorHandlers, PoppingAHandlerNeverPushedIsReported) {
  ErrorCapture errors;
  xp_errmsg_pop_handler(ToolkitErrorReporter);
  ASSERT_EQ(errors.errors().size(), 1u);
  EXPECT_EQ(errors.errors()[0].code, 0x20000008u);
  EXPECT_EQ(errors.errors()[0].text, "Attempt to pop unpushed handler.");
  EXPECT_EQ(errors.errors()[0].operation, "xp_errmsg_pop_handler");
}

// A result of 1 says the error is dealt with; 0 would pass it on to the default handling.
int32_t acceptSilently(const ToolkitErrorMessage&, void*) { return 1; }

TEST(ErrorHandlers, TheTopHandlerAnswersAndPoppingDropsTheOnesAbove) {
  ErrorCapture outer;
  xp_errmsg_push_handler(acceptSilently, nullptr);
  ErrorCapture inner;
  // `inner` is on top and answers, so `outer` must not see this error; the count of one for
  // `outer` further down confirms it.
  reportToolkitError("xp_test_op", "test", ToolkitErrorCode::invalidParameter);
  EXPECT_EQ(inner.errors().size(), 1u);
  xp_errmsg_pop_handler(acceptSilently);  // takes `inner` with it
  // With the two upper handlers gone this reaches `outer`, while the count of `inner` stays at
  // one.
  reportToolkitError("xp_test_op", "test", ToolkitErrorCode::nullPointer);
  ASSERT_EQ(outer.errors().size(), 1u);
  EXPECT_EQ(outer.errors()[0].text, "Null pointer passed.");
  EXPECT_EQ(inner.errors().size(), 1u);
}

TEST(ErrorHandlers, EveryCodeHasItsMessage) {
  EXPECT_EQ(toolkitErrorText(ToolkitErrorCode::illegalWindow), "Illegal window.");
  EXPECT_EQ(toolkitErrorText(ToolkitErrorCode::insufficientMemory), "Insufficient memory.");
  EXPECT_EQ(toolkitErrorText(ToolkitErrorCode::errorFromSystem), "ERROR returned from Windows API.");
  EXPECT_EQ(toolkitErrorText(static_cast<ToolkitErrorCode>(0x2000000B)), "");
}

TEST(ErrorHandlers, HandlerLeftPushedByAnEventHandlerIsReportedAndDropped) {
  ErrorCapture errors;
  // Pushes two handlers and returns without popping them.
  auto leaky = [](ToolkitObject*, const ToolkitEvent&) -> int32_t {
    xp_errmsg_push_handler(acceptSilently, nullptr);
    xp_errmsg_push_handler(acceptSilently, nullptr);
    return 0;
  };
  ToolkitObject* live = newToolkitObject(ObjectKind::pixmap);
  live->handler = leaky;
  // Counted with `errors` already pushed, so returning to this number means that exactly the two
  // left over were dropped.
  size_t before = pushedErrorHandlerCount();
  deliverEvent(live, ToolkitEvent{});
  freeToolkitObject(live);
  EXPECT_EQ(pushedErrorHandlerCount(), before);
  // One report covers both handlers. It arrives at `errors`, so they were dropped before
  // reporting; otherwise acceptSilently would have swallowed it.
  ASSERT_EQ(errors.errors().size(), 1u);
  EXPECT_EQ(errors.errors()[0].operation, "xp_app_process_pending_events");
  EXPECT_EQ(errors.errors()[0].family, "error handling");
  EXPECT_EQ(errors.errors()[0].text, "Pushed handlers not popped.");
}

TEST(ErrorHandlers, UnhandledErrorGoesToTheMessageBox) {
  // No capture is pushed here, so the error falls through to the default handling, whose output is
  // caught from standard error.
  testing::internal::CaptureStderr();
  reportToolkitError("xp_vobj_raise", "vobj", ToolkitErrorCode::illegalWindow);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "xp_vobj_raise: Illegal window.\n");
}

// The reporter writes to the debug log of the directory the process starts in.
class ErrorReporter : public testing::Test {
 protected:
  void SetUp() override {
    // Has to be read before the directory changes, as TearDown returns to it.
    saved_ = std::filesystem::current_path();
    // The process id keeps test processes running side by side out of each other's directory.
    dir_ = std::filesystem::temp_directory_path() / ("toolkit-reporter-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
  }
  // The order matters: the log is set up again after the return to the old directory, so that it
  // no longer refers to the temporary one, and that directory is removed last, when the process
  // has left it.
  void TearDown() override {
    InterpreterStarted = false;
    std::filesystem::current_path(saved_);
    debugLogInit();
    std::filesystem::remove_all(dir_);
  }
  // Gives an empty list if the file does not exist, as well as if it is empty.
  std::vector<std::string> logLines() {
    std::ifstream in(dir_ / "debug");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  std::filesystem::path saved_, dir_;
};

TEST_F(ErrorReporter, LogsSixLinesOnceTheInterpreterHasStarted) {
  // Creates an empty file. Logging depends on it being there, so it must come before debugLogInit.
  std::ofstream(dir_ / "debug").flush();
  debugLogInit();
  ToolkitErrorMessage m{"xp_dwin_draw_rect", "dwin", 0x20000001, "Illegal window."};
  InterpreterStarted = false;
  EXPECT_EQ(ToolkitErrorReporter(m, nullptr), 0) << "before the start the toolkit's default applies";
  EXPECT_TRUE(logLines().empty());
  InterpreterStarted = true;
  EXPECT_EQ(ToolkitErrorReporter(m, nullptr), 1);
  // Two heading lines and four fields; the id is written as hexadecimal digits without a prefix.
  EXPECT_EQ(logLines(), (std::vector<std::string>{
                            "A bit more about the unspecified interpreter system error:",
                            "- --- ---- ----- --- ----------- ----------- ------ -----",
                            "API name:      xp_dwin_draw_rect",
                            "Category text: dwin",
                            "Message id:    20000001",
                            "Message text:  Illegal window.",
                        }));
}

TEST_F(ErrorReporter, WritesNothingWithoutADebugFile) {
  debugLogInit();
  InterpreterStarted = true;
  ToolkitErrorMessage m{"xp_timer_create", "timer", 0x20000007, "Invalid parameter."};
  // The error still counts as handled although nothing was logged, and the reporter must not
  // create the file itself.
  EXPECT_EQ(ToolkitErrorReporter(m, nullptr), 1);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "debug"));
}

}  // namespace
}  // namespace korvel
