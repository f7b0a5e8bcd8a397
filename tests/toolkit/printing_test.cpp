// Print jobs into PDF files: the printable page, pages and bands, the abort dialog, where a job
// goes without its printer, and misuse.
#include "toolkit/printing.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "builtins/scratch_dir.h"
#include "support/error_capture.h"
#include "support/print_testing.h"
#include "support/toolkit_testing.h"
#include "toolkit/draw.h"
#include "toolkit/print_target.h"

namespace korvel {
namespace {

using korvel::testing::MadeCurrent;
using korvel::testing::ScratchDir;
using test::ErrorCapture;
using test::PrintDirSetting;

// US Letter with a quarter-inch edge: 2550 by 3300 pixels at 300 per inch, offset 75.
PrintRecord letterToFile(const std::string& file) {
  PrintRecord record;
  record.outputFile = file;
  // Paper sizes are in points, 72 to the inch: 612 / 72 * 300 gives 2550 pixels and 792 / 72 * 300
  // gives 3300. The margin of 18 points becomes 18 / 72 * 300 = 75 pixels.
  record.paperWidthPoints = 612;
  record.paperHeightPoints = 792;
  record.marginPoints = 18;
  return record;
}

// Binary mode keeps the bytes of a PDF as they are. A file that cannot be opened reads as an empty
// string, so a comparison of its first four characters fails without throwing.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A Letter page with Qt's own paper edge, for jobs whose file the target chooses.
const PrintRecord& letterRecord() {
  // Built once, on the first call, and kept for the rest of the run, so the returned reference
  // stays valid for any job.
  static PrintRecord record = [] {
    PrintRecord r;
    r.paperWidthPoints = 612;
    r.paperHeightPoints = 792;
    return r;
  }();
  return record;
}

// Gives each test its own file name, made of the process id and the test's name, so that tests
// running side by side do not write to the same file. The setting is a member, so it holds from
// before SetUp until after TearDown.
class PrintFile : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = std::filesystem::temp_directory_path() /
            ("korvel-print-" + std::to_string(getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".pdf");
  }
  // Removing a path that has no file is not an error, so tests whose job leaves nothing behind
  // need no special case. A test that changes path_ has the new file removed instead.
  void TearDown() override { std::filesystem::remove(path_); }
  std::string file() const { return path_.string(); }
  std::filesystem::path path_;
  PrintDirSetting noPrintDir_{std::nullopt};  // the record's own file, whatever the caller's setting
};

// A record that names a printer this machine does not have.
PrintRecord missingPrinter() {
  // No output file is set, so a test that wants one adds it to the record.
  PrintRecord record;
  record.deviceName = "no printer of this name";
  record.chosen = true;
  return record;
}

// Finds the dialog by its object name among the visible top-level windows, and gives null when
// none is up. Callers assert on the result before they click.
QPushButton* abortButton() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == "printAbortDialog" && w->isVisible()) return w->findChild<QPushButton*>();
  }
  return nullptr;
}

TEST(PrintablePage, PhysicalSizeLessTwiceTheOffset) {
  struct Case {
    int32_t physical, offset, printable;
  };
  // 2550 - 2 * 75 = 2400 and 3300 - 2 * 75 = 3150. In the last case 100 - 2 * 60 would be -20, and
  // the result is held at 0.
  for (Case c : {Case{2550, 75, 2400}, Case{3300, 75, 3150}, Case{100, 0, 100}, Case{100, 60, 0}}) {
    EXPECT_EQ(printableExtent(c.physical, c.offset), c.printable) << c.physical << " " << c.offset;
  }
}

TEST_F(PrintFile, AJobOnALetterPageWithAQuarterInchEdgeIs2400PixelsWide) {
  PrintRecord record = letterToFile(file());
  EXPECT_TRUE(xp_print_printer_available(&record));
  ToolkitObject* job = xp_print_create_win(&record, "report");
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(xp_vobj_get_type(job), 4);
  Rect client = xp_vobj_get_client_rect(job);
  EXPECT_EQ(client.width(), 2400);
  EXPECT_EQ(client.height(), 3150);
  EXPECT_EQ(drawableOf(job)->surface().dotsPerInch(), kPrintDotsPerInch);
  ASSERT_NE(abortButton(), nullptr) << "the abort dialog is up while the job runs";
  // Kept in a variable because abortButton() sees only visible dialogs and could not find this one
  // once the job has ended.
  QWidget* dialog = abortButton()->window();
  EXPECT_EQ(dialog->windowTitle(), QGuiApplication::applicationDisplayName());
  // The dialog is still read on the next line, so it must outlive this call; messages are drained
  // only after that.
  xp_vobj_destroy(job);
  EXPECT_FALSE(dialog->isVisible()) << "ending the job ends its abort dialog";
  test::drainMessages();
}

TEST_F(PrintFile, PagesGoIntoTheDocumentWithOneBandEach) {
  PrintRecord record = letterToFile(file());
  ToolkitObject* job = xp_print_create_win(&record, "two pages");
  ASSERT_NE(job, nullptr);
  for (int page = 0; page < 2; ++page) {
    ASSERT_TRUE(xp_print_start_page(job));
    Rect band;
    ASSERT_TRUE(xp_print_next_band(job, &band));
    EXPECT_EQ(band, (Rect{0, 0, 2400, 3150}));
    // The refused second band does not close the page: the square below is still drawn on it, and
    // ending it succeeds.
    EXPECT_FALSE(xp_print_next_band(job, &band)) << "one band per page";
    Rect square{100, 100, 400, 400};
    xp_dwin_draw_rect(job, &square);
    EXPECT_TRUE(xp_print_end_page(job));
  }
  EXPECT_FALSE(xp_print_end_page(job)) << "no page is open";
  // The document is complete only once the job is destroyed, so the file is read after this.
  xp_vobj_destroy(job);
  std::string pdf = readFile(path_);
  ASSERT_GT(pdf.size(), 4u);
  EXPECT_EQ(pdf.substr(0, 4), "%PDF");
  // A PDF's page tree states its number of pages under /Count, so both pages must have reached the
  // same document.
  EXPECT_NE(pdf.find("/Count 2"), std::string::npos) << "two pages";
  test::drainMessages();
}

TEST_F(PrintFile, TheAbortButtonStopsTheJobAtTheNextBand) {
  PrintRecord record = letterToFile(file());
  ToolkitObject* job = xp_print_create_win(&record, "stopped");
  ASSERT_NE(job, nullptr);
  ASSERT_TRUE(xp_print_start_page(job));
  ASSERT_NE(abortButton(), nullptr);
  // The click does not destroy the job. From here its band, page end and page start calls all
  // return false, and the test still has to destroy it.
  abortButton()->click();
  Rect band;
  EXPECT_FALSE(xp_print_next_band(job, &band));
  EXPECT_FALSE(xp_print_end_page(job));
  EXPECT_FALSE(xp_print_start_page(job));
  xp_vobj_destroy(job);
  test::drainMessages();
}

// The output file is the host's name (UTF-8), the document's title the program's text (its code
// page, Windows-1252).
TEST_F(PrintFile, TheFileKeepsTheHostsNameAndTheTitleShowsTheCodePagesCharacters) {
  // Set before letterToFile reads the name, and stored in path_ so that TearDown removes this
  // file. The escapes are the UTF-8 bytes of a u with umlaut and of the euro sign.
  path_ = path_.parent_path() / (path_.stem().string() + " f\xC3\xBCr \xE2\x82\xAC.pdf");
  PrintRecord record = letterToFile(file());
  // 0x93 and 0x94 are the curly double quotes of Windows-1252. The label must show them as U+201C
  // and U+201D, inside the straight quotes that it adds itself.
  ToolkitObject* job = xp_print_create_win(&record, "\x93report\x94");
  ASSERT_NE(job, nullptr);
  ASSERT_NE(abortButton(), nullptr);
  auto* label = abortButton()->window()->findChild<QLabel*>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), QString::fromUtf16(u"Printing \"\u201Creport\u201D\""));
  ASSERT_TRUE(xp_print_start_page(job));
  EXPECT_TRUE(xp_print_end_page(job));
  xp_vobj_destroy(job);
  EXPECT_EQ(readFile(path_).substr(0, 4), "%PDF") << path_;
  test::drainMessages();
}

TEST(PrintJobs, RunJobCallsTheFunctionWithItsData) {
  // A lambda without captures converts to the plain function pointer that the call takes. 21 goes
  // in as the data and 42 comes back unchanged as the job's result.
  auto twice = [](intptr_t data) -> int32_t { return static_cast<int32_t>(data * 2); };
  EXPECT_EQ(xp_print_run_job(twice, 21), 42);
}

TEST(PrintTargets, TheSettingThenTheRecordsFileThenItsPrinterThenTheCurrentDirectory) {
  // Each case names the setting, the record's file and the target expected from them. The record
  // also names a missing printer each time, so printerName stays empty and exactly one of the file
  // and the directory is filled.
  struct Case {
    const char* name;
    std::optional<std::string> setting;
    std::string recordFile;
    PrintTarget target;
  } cases[] = {
      {"the setting wins over the record's file", "/srv/print", "chosen.pdf", {"", "", "/srv/print"}},
      {"an empty setting is none", "", "chosen.pdf", {"", "chosen.pdf", ""}},
      {"the record's file", std::nullopt, "chosen.pdf", {"", "chosen.pdf", ""}},
      {"without its printer, the current directory", std::nullopt, "", {"", "", "."}},
  };
  for (const Case& c : cases) {
    PrintDirSetting setting(c.setting);
    PrintRecord record = missingPrinter();
    record.outputFile = c.recordFile;
    const PrintTarget target = printTargetFor(record);
    EXPECT_EQ(target.printerName, c.target.printerName) << c.name;
    EXPECT_EQ(target.pdfFile, c.target.pdfFile) << c.name;
    EXPECT_EQ(target.pdfDirectory, c.target.pdfDirectory) << c.name;
  }
}

TEST(PrintTargets, AJobFileTakesTheNumberAfterTheHighestAndReplacesNothing) {
  ScratchDir dir;
  // Each file holds its own name as content, so the loop further down can tell whether a claim
  // overwrote it.
  for (const char* name : {"job-1.pdf", "job-3.pdf", "job-x.pdf", "job-7.txt", "other-9.pdf"}) dir.write(name, name);
  std::string problem;
  // The highest number among matching names is 3, so the next is 4 and the gap at 2 is not used.
  // "job-x.pdf" has no number, "job-7.txt" has another ending and "other-9.pdf" another beginning,
  // so none of them counts.
  EXPECT_EQ(claimPrintJobFile(dir.path(), &problem), dir / "job-4.pdf");
  // Nothing is written between the two claims, so the first must have created its file for this
  // one to move on to 5.
  EXPECT_EQ(claimPrintJobFile(dir.path(), &problem), dir / "job-5.pdf");
  EXPECT_EQ(problem, "");
  EXPECT_TRUE(dir.exists("job-5.pdf")) << "the number is taken by the file";
  for (const char* name : {"job-1.pdf", "job-3.pdf", "job-x.pdf", "job-7.txt", "other-9.pdf"}) {
    EXPECT_EQ(dir.read(name), name) << name << " is left as it was";
  }
  ScratchDir empty;
  EXPECT_EQ(claimPrintJobFile(empty.path(), &problem), empty / "job-1.pdf");
}

TEST(PrintTargets, AMissingDirectoryGivesNoFileAndSaysWhy) {
  std::string problem;
  // An empty name marks the failure, and the reason, with the directory and the system's error
  // text, goes into problem. After the successful claims above, problem is still empty.
  EXPECT_EQ(claimPrintJobFile("/nonexistent-directory", &problem), "");
  EXPECT_EQ(problem, "cannot read the directory /nonexistent-directory: No such file or directory");
}

TEST(PrintJobs, WithoutItsPrinterAJobPrintsIntoTheNextJobFileOfTheCurrentDirectory) {
  PrintDirSetting noSetting(std::nullopt);
  ScratchDir dir;
  dir.write("job-1.pdf", "an earlier job");
  MadeCurrent current(dir.path());
  PrintRecord record = missingPrinter();
  // A missing printer still counts as available, since the job can go to a PDF file.
  EXPECT_TRUE(xp_print_printer_available(&record));
  ToolkitObject* job = xp_print_create_win(&record, "fallback");
  ASSERT_NE(job, nullptr);
  // The directory of the target is ".", so the path is relative to the current directory. The
  // earlier job-1.pdf makes this one number 2.
  EXPECT_EQ(printJobOutputFile(job), "./job-2.pdf");
  ASSERT_TRUE(xp_print_start_page(job));
  EXPECT_TRUE(xp_print_end_page(job));
  xp_vobj_destroy(job);
  EXPECT_EQ(dir.read("job-2.pdf").substr(0, 4), "%PDF");
  EXPECT_EQ(dir.read("job-1.pdf"), "an earlier job");
  test::drainMessages();
}

TEST(PrintJobs, AnAbortedJobLeavesNoFile) {
  ScratchDir dir;
  PrintDirSetting setting(dir.path());
  ToolkitObject* job = xp_print_create_win(&letterRecord(), "stopped");
  ASSERT_NE(job, nullptr);
  // The file is there as soon as the job is created, so its absence at the end shows that it was
  // removed and not that it was never made.
  EXPECT_TRUE(dir.exists("job-1.pdf"));
  ASSERT_TRUE(xp_print_start_page(job));
  ASSERT_NE(abortButton(), nullptr);
  abortButton()->click();
  EXPECT_FALSE(xp_print_end_page(job));
  xp_vobj_destroy(job);
  EXPECT_FALSE(dir.exists("job-1.pdf"));
  test::drainMessages();
}

TEST(PrintJobs, AJobThatCannotMakeItsFileGivesNothingAndSaysWhy) {
  PrintDirSetting setting(std::string("/nonexistent-directory"));
  PrintRecord record;
  EXPECT_TRUE(xp_print_printer_available(&record)) << "the job itself fails, so that the program hears of it";
  ::testing::internal::CaptureStderr();
  // The caller gets only null; the reason goes to standard error with the job's title in quotes,
  // which is why the call stands between the start and end of the capture.
  EXPECT_EQ(xp_print_create_win(&record, "lost"), nullptr);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "print job \"lost\": cannot read the directory /nonexistent-directory: No such file or directory\n");
}

TEST(PrintJobs, MisuseIsReportedAndARefusedDocumentGivesNothing) {
  PrintDirSetting noSetting(std::nullopt);
  // The record's own file is used here because no directory is set; its parent directory does not
  // exist, so it cannot be opened for writing.
  PrintRecord unwritable = letterToFile("/nonexistent-directory/out.pdf");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(xp_print_create_win(&unwritable, "x"), nullptr);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "print job \"x\": cannot write /nonexistent-directory/out.pdf\n");
  // Created after the unwritable file was tried, so the list below starts with the null record.
  ErrorCapture errors;
  EXPECT_EQ(xp_print_create_win(nullptr, "x"), nullptr);
  EXPECT_FALSE(xp_print_printer_available(nullptr));
  EXPECT_FALSE(xp_print_setup_dialog(nullptr));
  EXPECT_EQ(xp_print_run_job(nullptr, 0), 0);
  EXPECT_FALSE(xp_print_start_page(taskWindow()));
  Rect band;
  EXPECT_FALSE(xp_print_next_band(nullptr, &band));
  EXPECT_EQ(printJobOutputFile(taskWindow()), "");
  // Three null records and the null function give 0x20000005. The calls that need a print job but
  // get the task window or null give 0x20000001.
  EXPECT_EQ(errors.codes(), (std::vector<uint32_t>{0x20000005, 0x20000005, 0x20000005, 0x20000005, 0x20000001,
                                                   0x20000001, 0x20000001}));
  PrintRecord record;
  record.deviceName = "Office";
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(xp_print_setup_dialog(&record)) << "without a display the setup dialog declines";
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "print dialog \"Print\": Office -> cancelled\n");
}

}  // namespace
}  // namespace korvel
