// The printer devices as files: their text becomes a print job, here one into a PDF file, when the
// file is closed; and the plain text's pages.
#include "builtins/printer_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "builtins/files_ops.h"
#include "builtins/files_registry.h"
#include "graphics/printer_pages.h"
#include "support/scoped_environment.h"
#include "support/toolkit_testing.h"

namespace korvel {
namespace {

namespace fs = std::filesystem;

std::filesystem::path& pdfPath() {
  static std::filesystem::path path;
  return path;
}

// US Letter with a quarter-inch edge, into the test's PDF file.
PrintRecord pdfRecord() {
  PrintRecord record;
  record.outputFile = pdfPath().string();
  record.paperWidthPoints = 612;
  record.paperHeightPoints = 792;
  record.marginPoints = 18;
  return record;
}

// A printer the system does not have.
PrintRecord missingPrinter() {
  PrintRecord record;
  record.deviceName = "korvel-no-such-printer";
  record.chosen = true;
  return record;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Pages of a PDF that Qt wrote: its page tree counts them.
int pageCount(const fs::path& path) {
  const std::string pdf = readFile(path);
  const size_t at = pdf.find("/Count ");
  return at == std::string::npos ? 0 : std::stoi(pdf.substr(at + 7));
}

class PrinterFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    pdfPath() = fs::temp_directory_path() / ("korvel-printer-" + std::to_string(getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".pdf");
    setPrinterRecordSource(pdfRecord);
    // As the runtime wires the printer devices to the printer's pages.
    setPrinterHooks(printerAvailable, printOnPrinter);
  }
  void TearDown() override {
    setPrinterRecordSource(nullptr);
    fs::remove(pdfPath());
    test::drainMessages();
  }

  // The library writes each piece at the offset after the last, as to any file.
  static int32_t write(int32_t handle, int32_t offset, const std::string& text) {
    return writeProgramFile(handle, offset, reinterpret_cast<const uint8_t*>(text.data()),
                            static_cast<uint32_t>(text.size()));
  }
};

TEST_F(PrinterFiles, FormFeedsAndFullPagesStartNewPages) {
  struct Case {
    std::string text;
    int pages;
  } cases[] = {
      {"one line\r\n", 1},
      {"page one\fpage two\n", 2},
      {"\fpage one\n\fpage two\n\f", 2},  // a form feed first or last makes no empty page
      {"a\tb\nc", 1},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(printPlainText(pdfRecord(), "text", c.text)) << c.text;
    EXPECT_EQ(pageCount(pdfPath()), c.pages) << c.text;
    fs::remove(pdfPath());
  }
  std::string longText;
  for (int i = 0; i < 200; ++i) longText += "line " + std::to_string(i) + "\n";
  ASSERT_TRUE(printPlainText(pdfRecord(), "long", longText));
  EXPECT_GT(pageCount(pdfPath()), 1) << "200 lines of 10 points do not fit one page";
}

TEST_F(PrinterFiles, PrnAndLptPrintTheirTextWhenClosed) {
  for (const char* name : {"PRN", "lpt1:", "sub\\LPT3.TXT"}) {
    OpenResult prn = openProgramFile(0, name, 0, 1);
    ASSERT_EQ(prn.status, file_status::kSuccess) << name;
    EXPECT_EQ(write(prn.handle, 0, "first line\r\n"), file_status::kSuccess);
    EXPECT_EQ(write(prn.handle, 12, "\fsecond page\r\n"), file_status::kSuccess);
    EXPECT_FALSE(fs::exists(pdfPath())) << "nothing prints before the close";
    closeProgramFile(prn.handle);
    EXPECT_EQ(pageCount(pdfPath()), 2) << name;
    fs::remove(pdfPath());
  }
}

TEST_F(PrinterFiles, APrinterFileLeftOpenPrintsWhenAllFilesClose) {
  OpenResult prn = openProgramFile(0, "PRN", 0, 0);
  ASSERT_EQ(prn.status, file_status::kSuccess);
  EXPECT_EQ(write(prn.handle, 0, "left open\n"), file_status::kSuccess);
  closeAllProgramFiles();
  EXPECT_EQ(pageCount(pdfPath()), 1);
}

TEST_F(PrinterFiles, NothingWrittenPrintsNothing) {
  OpenResult prn = openProgramFile(0, "PRN", 0, 0);
  ASSERT_EQ(prn.status, file_status::kSuccess);
  closeProgramFile(prn.handle);
  EXPECT_FALSE(fs::exists(pdfPath()));
}

// Without the printer, the job is a PDF file where print jobs go then.
TEST_F(PrinterFiles, WithoutAPrinterTheTextPrintsIntoAPdfJob) {
  const fs::path dir = fs::path(pdfPath()).replace_extension("");
  fs::create_directory(dir);
  testing::ScopedEnvironment printDir("KORVEL_PRINT_DIR", dir.string());
  setPrinterRecordSource(missingPrinter);
  OpenResult prn = openProgramFile(0, "PRN", 0, 0);
  ASSERT_EQ(prn.status, file_status::kSuccess);
  EXPECT_EQ(write(prn.handle, 0, "no printer here\n"), file_status::kSuccess);
  closeProgramFile(prn.handle);
  EXPECT_EQ(pageCount(dir / "job-1.pdf"), 1);
  EXPECT_FALSE(fs::exists("PRN"));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace korvel
