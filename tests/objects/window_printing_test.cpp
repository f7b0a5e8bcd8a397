// Printing from windows into PDF files: PRINT of a window's picture, built-in 450 with its form
// feeds, a printer window whose print job runs the program until FREE ends it, and jobs whose
// printer is missing, which print into job files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "assembler.h"
#include "builtins/scratch_dir.h"
#include "image/image.h"
#include "objects/object_methods.h"
#include "objects/window_objects.h"
#include "runtime/runtime.h"
#include "support/default_window_testing.h"
#include "support/print_testing.h"
#include "toolkit/printing.h"
#include "vm/builtin_table.h"
#include "vm/dispatch.h"
#include "vm/interpreter.h"
#include "vm/machine.h"
#include "vm/operands.h"

namespace korvel {
namespace {

// Built-ins are plain functions without a context argument, so their notes go into a variable of
// the file. SetUp empties it for the next test.
std::vector<int32_t> noted;

// Built-in 503 notes a number of the program; 504 ends the nested run the test is in.
void noteNumber() { noted.push_back(IntegerOperand()); }
void finishNestedRun() { vm.nestedRunDone = 1; }

constexpr BuiltinEntry kTestBuiltins[] = {
    {503, "note number", noteNumber},
    {504, "finish nested run", finishNestedRun},
};

// A file that cannot be opened gives an empty string, which pageCount turns into 0 pages, so a
// missing PDF fails the comparison instead of stopping the test.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Pages of a PDF that Qt wrote: its page tree counts them.
int pageCount(const std::filesystem::path& path) {
  const std::string pdf = readFile(path);
  const size_t at = pdf.find("/Count ");
  // The 7 skips "/Count " with its space, and std::stoi stops at the first character that is not a
  // digit.
  return at == std::string::npos ? 0 : std::stoi(pdf.substr(at + 7));
}

// The default window prints into a PDF of US Letter with a quarter-inch edge: 2400 by 3150
// pixels. Programs are loaded as start-up loads them and run nested, as window events run them.
class WindowPrinting : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '-');  // parameterised names hold a slash
    // The process id and the test name keep test runs that go on side by side from writing the
    // same PDF.
    path_ =
        std::filesystem::temp_directory_path() / ("korvel-winprint-" + std::to_string(getpid()) + "-" + name + ".pdf");
    test::shownTextWindow();
    wireWindowObjects();
    vm.windowsReady = 1;
    PrintRecord& record = *windowRecord(kDefaultWindow).printRecord;
    // The copy has to be taken before the fields below are changed, because TearDown puts the
    // whole record back from it.
    saved_ = record;
    record.outputFile = path_.string();
    record.paperWidthPoints = 612;
    record.paperHeightPoints = 792;
    // The edge is taken off both sides: 612 - 36 = 576 points is 8 inches, and 792 - 36 = 756
    // points is 10.5 inches. At 300 pixels to the inch that makes 2400 by 3150.
    record.marginPoints = 18;
    noted.clear();
  }
  void TearDown() override {
    *windowRecord(kDefaultWindow).printRecord = saved_;
    std::filesystem::remove(path_);
    // The interpreter and window state is global and outlives the fixture, so it is set back for
    // the next test.
    InterpreterStarted = false;
    vm.windowsReady = 1;
    setCurrentWindowIndex(kDefaultWindow);
  }

  // The declarations go before .finish and the code after it, so a test passes the two parts
  // separately.
  void load(const std::string& declarations, const std::string& code) {
    // The tables of built-ins last for the whole process. The two lookups keep a second test from
    // preparing the runtime or registering 503 and 504 again.
    if (nativeBuiltin(487) == nullptr) {
      prepareRuntime();
    }
    if (nativeBuiltin(503) == nullptr) registerBuiltins(kTestBuiltins);
    const std::string text = ".block main\n.entry start\n" + declarations + "    .finish unit\n" + code;
    kbc::AsmResult assembled = kbc::assembleText(text, "printing.kbs");
    ASSERT_TRUE(assembled.ok()) << assembled.errors.front();
    // The assembled bytes belong to a local variable that ends with this function, so the program
    // gets a copy in a block of its own.
    uint8_t* block = allocateImageBlock(static_cast<uint32_t>(assembled.image.size()));
    std::copy(assembled.image.begin(), assembled.image.end(), block);
    adoptImage(block, static_cast<uint32_t>(assembled.image.size()));
    prepareProgram();
    enterMainProgram();
  }

  void runNested() {
    // The flag still holds the 1 of an earlier built-in 504, so it is cleared before the next run
    // starts.
    vm.nestedRunDone = 0;
    RunNested();
  }

  // The record's printer is one the machine does not have.
  void withoutItsPrinter() {
    PrintRecord& record = *windowRecord(kDefaultWindow).printRecord;
    // An output file in the record would take the job, so it is emptied to make the printer's name
    // count. TearDown restores both.
    record.outputFile.clear();
    record.deviceName = "no printer of this name";
    record.chosen = true;
  }

  std::filesystem::path path_;
  PrintRecord saved_;
  test::PrintDirSetting noPrintDir_{std::nullopt};  // the record's own file, whatever the caller's setting
};

TEST_F(WindowPrinting, PrintPutsTheWindowsPictureOnOnePage) {
  ObjectCall print;
  print.method = 10;
  print.id = kDefaultWindow;
  dispatchObjectCall(print);
  EXPECT_EQ(pageCount(path_), 1);
  EXPECT_EQ(windowRecord(kDefaultWindow).printing, 0) << "the window is itself again";
  EXPECT_NE(windowRecord(kDefaultWindow).toolkitWindow->type, ObjectKind::printJob);
}

TEST_F(WindowPrinting, PrintWithoutItsPrinterGoesIntoAJobFileOfTheCurrentDirectory) {
  withoutItsPrinter();
  // Locals are destroyed in reverse order, so current ends before dir does, and the scratch
  // directory is no longer the current one when its own turn comes.
  korvel::testing::ScratchDir dir;
  korvel::testing::MadeCurrent current(dir.path());
  ObjectCall print;
  print.method = 10;
  print.id = kDefaultWindow;
  dispatchObjectCall(print);
  EXPECT_EQ(pageCount(dir / "job-1.pdf"), 1);
}

struct LinesCase {
  const char* name;
  // The doubled backslash leaves the escape \x0c for the assembler, which turns it into the form
  // feed.
  const char* third;
  int pages;
};

class PrintTextLines : public WindowPrinting, public ::testing::WithParamInterface<LinesCase> {};

// A form feed in the third line closes the page that holds "first" and "second". Even when that
// line has nothing else in it, "fourth" still follows, so there are two pages; without a form feed
// all four lines share one.
TEST_P(PrintTextLines, AFormFeedLineEndsThePage) {
  load("    .strarray lines(0 to 3)\n    .reserve f\n",
       "    StrElement lines, #0, f\n    StrAssignOp \"first\", f\n"
       "    StrElement lines, #1, f\n    StrAssignOp \"second\", f\n"
       "    StrElement lines, #2, f\n    StrAssignOp \"" +
           std::string(GetParam().third) +
           "\", f\n"
           "    StrElement lines, #3, f\n    StrAssignOp \"fourth\", f\n"
           "    Builtin 450, sa:lines\n    Builtin 504\n");
  runNested();
  EXPECT_EQ(pageCount(path_), GetParam().pages);
  EXPECT_EQ(windowRecord(kDefaultWindow).mouseCursor, kArrowCursorShape) << "the pointer is back";
}

const LinesCase kLinesCases[] = {
    {"form_feed_in_the_third_line", "\\x0cthird", 2},
    {"no_form_feed", "third", 1},
    {"form_feed_alone", "\\x0c", 2},
};

INSTANTIATE_TEST_SUITE_P(Lines, PrintTextLines, ::testing::ValuesIn(kLinesCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowPrinting, APrinterWindowRunsTheProgramOnItsPagesUntilFree) {
  // The first element of nums carries values both ways: 5 goes in as the kind of object, and the
  // answer of the call replaces it. CREATE does not come back before the job is over; the code
  // after it runs inside the job, where built-in 117 reports the page width. Method 17 starts the
  // second page and method 6 frees the window.
  load("    .num id, w, z\n    .str title\n    .numarray nums(0 to 0)\n    .reserve e\n",
       "    NumElement nums, #0, e\n    NumMove #5, e\n    StrAssignOp \"report\", title\n"
       "    Builtin 487, #0, id, \"\", title, nums\n"
       // inside the print job
       "    Builtin 503, id\n"
       "    NumElement nums, #0, e\n    Builtin 503, n:e\n"
       "    Builtin 117, w, z, z, z, z, z\n    Builtin 503, w\n"
       "    Builtin 487, #17, id, \"\", title, nums\n"
       "    NumElement nums, #0, e\n    Builtin 503, n:e\n"
       "    Builtin 487, #6, id, \"\", title, nums\n"
       // after the job
       "    Builtin 503, id\n"
       "    Builtin 487, #99, id, \"\", title, nums\n"
       "    Builtin 504\n");
  // This run ends through FREE, not through built-in 504, so the code behind FREE has not run yet
  // and four numbers are noted. The second run picks up there and adds the fifth.
  runNested();
  EXPECT_EQ(noted, (std::vector<int32_t>{1, 1, 2400, 1})) << "id, CREATE's answer, page width, NEW_PAGE's answer";
  EXPECT_EQ(pageCount(path_), 2) << "the job ended with FREE";
  EXPECT_TRUE(windowRecord(1).isFree());
  runNested();
  EXPECT_EQ(noted.size(), 5u) << "the program goes on after FREE";
  EXPECT_EQ(currentWindowIndex(), kDefaultWindow) << "method 99 returns to the window of the CREATE";
  EXPECT_EQ(vm.windowsReady, 1);
}

TEST_F(WindowPrinting, WithoutItsPrinterAPrinterWindowPrintsIntoTheNextJobFileOfThePrintDirectory) {
  withoutItsPrinter();
  korvel::testing::ScratchDir dir;
  // With job-1.pdf taken, the job must move on to the next free number and leave the existing file
  // as it is.
  dir.write("job-1.pdf", "an earlier job");
  // For the rest of this test the setting replaces the fixture's noPrintDir_, so the scratch
  // directory is used without being made current.
  test::PrintDirSetting setting(dir.path());
  load("    .num id\n    .str title\n    .numarray nums(0 to 0)\n    .reserve e\n",
       "    NumElement nums, #0, e\n    NumMove #5, e\n    StrAssignOp \"report\", title\n"
       "    Builtin 487, #0, id, \"\", title, nums\n"
       "    NumElement nums, #0, e\n    Builtin 503, n:e\n"
       "    Builtin 487, #6, id, \"\", title, nums\n"
       "    Builtin 487, #99, id, \"\", title, nums\n"
       "    Builtin 504\n");
  runNested();
  EXPECT_EQ(noted, (std::vector<int32_t>{1})) << "CREATE answers that the job runs";
  EXPECT_EQ(pageCount(dir / "job-2.pdf"), 1);
  EXPECT_EQ(dir.read("job-1.pdf"), "an earlier job");
  // The second run carries out what follows FREE: method 99 and the closing built-in 504.
  runNested();
  EXPECT_TRUE(windowRecord(1).isFree());
}

}  // namespace
}  // namespace korvel
