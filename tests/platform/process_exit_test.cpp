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

struct Ended {
  int code;
};
void throwEnded(int code) { throw Ended{code}; }

// The fuzz targets must outlive every program they run: the end comes back to them as an
// exception, before any hook has run.
TEST(ExitProcess, AnInterceptorTakesTheEndBeforeAnyHook) {
  EXPECT_EXIT(
      {
        setFinalOutputHook(finalOutput);
        setExitHook(teardown);
        setProcessEndInterceptor(throwEnded);
        int code = -1;
        try {
          exitProcess(7);
        } catch (const Ended& e) {
          code = e.code;
        }
        setProcessEndInterceptor(nullptr);
        std::fputs(code == 7 ? "intercepted\n" : "not intercepted\n", stderr);
        exitProcess(8);
      },
      testing::ExitedWithCode(8), "^intercepted\nfinal output\nteardown\n$");
}

}  // namespace
}  // namespace korvel
