// Print jobs into PDF files: the printable page, pages and bands, the abort dialog, and misuse.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "error_capture.h"
#include "toolkit/draw.h"
#include "toolkit/printing.h"
#include "toolkit_testing.h"

namespace korvel {
namespace {

using test::ErrorCapture;

// US Letter with a quarter-inch edge: 2550 by 3300 pixels at 300 per inch, offset 75.
PrintRecord letterToFile(const std::string& file) {
  PrintRecord record;
  record.outputFile = file;
  record.paperWidthPoints = 612;
  record.paperHeightPoints = 792;
  record.marginPoints = 18;
  return record;
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class PrintFile : public testing::Test {
 protected:
  void SetUp() override {
    path_ = std::filesystem::temp_directory_path() /
            ("korvel-print-" + std::to_string(getpid()) + "-" +
             testing::UnitTest::GetInstance()->current_test_info()->name() + ".pdf");
  }
  void TearDown() override { std::filesystem::remove(path_); }
  std::string file() const { return path_.string(); }
  std::filesystem::path path_;
};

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
  QWidget* dialog = abortButton()->window();
  EXPECT_EQ(dialog->windowTitle(), QGuiApplication::applicationDisplayName());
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
    EXPECT_FALSE(xp_print_next_band(job, &band)) << "one band per page";
    Rect square{100, 100, 400, 400};
    xp_dwin_draw_rect(job, &square);
    EXPECT_TRUE(xp_print_end_page(job));
  }
  EXPECT_FALSE(xp_print_end_page(job)) << "no page is open";
  xp_vobj_destroy(job);
  std::string pdf = readFile(path_);
  ASSERT_GT(pdf.size(), 4u);
  EXPECT_EQ(pdf.substr(0, 4), "%PDF");
  EXPECT_NE(pdf.find("/Count 2"), std::string::npos) << "two pages";
  test::drainMessages();
}

TEST_F(PrintFile, TheAbortButtonStopsTheJobAtTheNextBand) {
  PrintRecord record = letterToFile(file());
  ToolkitObject* job = xp_print_create_win(&record, "stopped");
  ASSERT_NE(job, nullptr);
  ASSERT_TRUE(xp_print_start_page(job));
  ASSERT_NE(abortButton(), nullptr);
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
  path_ = path_.parent_path() / (path_.stem().string() + " f\xC3\xBCr \xE2\x82\xAC.pdf");
  PrintRecord record = letterToFile(file());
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
  auto twice = [](intptr_t data) -> int32_t { return static_cast<int32_t>(data * 2); };
  EXPECT_EQ(xp_print_run_job(twice, 21), 42);
}

TEST(PrintJobs, MisuseIsReportedAndARefusedDocumentGivesNothing) {
  PrintRecord unwritable = letterToFile("/nonexistent-directory/out.pdf");
  EXPECT_EQ(xp_print_create_win(&unwritable, "x"), nullptr);
  PrintRecord absent;
  absent.deviceName = "no such printer";
  absent.chosen = true;
  EXPECT_FALSE(xp_print_printer_available(&absent));
  EXPECT_EQ(xp_print_create_win(&absent, "x"), nullptr);
  ErrorCapture errors;
  EXPECT_EQ(xp_print_create_win(nullptr, "x"), nullptr);
  EXPECT_FALSE(xp_print_printer_available(nullptr));
  EXPECT_FALSE(xp_print_setup_dialog(nullptr));
  EXPECT_EQ(xp_print_run_job(nullptr, 0), 0);
  EXPECT_FALSE(xp_print_start_page(taskWindow()));
  Rect band;
  EXPECT_FALSE(xp_print_next_band(nullptr, &band));
  EXPECT_EQ(errors.codes(), (std::vector<uint32_t>{0x20000005, 0x20000005, 0x20000005, 0x20000005, 0x20000001,
                                                   0x20000001}));
  PrintRecord record;
  record.deviceName = "Office";
  testing::internal::CaptureStderr();
  EXPECT_FALSE(xp_print_setup_dialog(&record)) << "without a display the setup dialog declines";
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "print dialog \"Print\": Office -> cancelled\n");
}

}  // namespace
}  // namespace korvel
