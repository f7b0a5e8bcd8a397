// Every end of the process passes exitProcess: the final output first, while the windows are
// still whole, then the toolkit's teardown, each once: also when the program's end wrote the
// final output already, and when the final output itself fails and ends the process again.
#include "platform/process_exit.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace korvel {
namespace {

void finalOutput() { std::fputs("final output\n", stderr); }
void teardown() { std::fputs("teardown\n", stderr); }
void failingFinalOutput() {
  std::fputs("final output\n", stderr);
  exitProcess(kFatalErrorExitCode);
}

TEST(ExitProcess, TheFinalOutputComesBeforeTheTeardown) {
  EXPECT_EXIT(
      {
        setFinalOutputHook(finalOutput);
        setExitHook(teardown);
        exitProcess(5);
      },
      testing::ExitedWithCode(5), "^final output\nteardown\n$");
}

// The program's own end writes it before it closes its windows.
TEST(ExitProcess, AFinalOutputWrittenBeforeTheEndIsNotWrittenAgain) {
  EXPECT_EXIT(
      {
        setFinalOutputHook(finalOutput);
        setExitHook(teardown);
        writeFinalOutput();
        std::fputs("windows closed\n", stderr);
        exitProcess(6);
      },
      testing::ExitedWithCode(6), "^final output\nwindows closed\nteardown\n$");
}

TEST(ExitProcess, AnEndInsideTheFinalOutputRunsNeitherHookTwice) {
  EXPECT_EXIT(
      {
        setFinalOutputHook(failingFinalOutput);
        setExitHook(teardown);
        exitProcess(0);
      },
      testing::ExitedWithCode(kFatalErrorExitCode), "^final output\nteardown\n$");
}

}  // namespace
}  // namespace korvel
