// The print jobs of a real bound program, headless and without a printer, read back from the PDF
// files they leave in KORVEL_PRINT_DIR: their text through pdftotext and their shapes through
// pdftoppm (poppler-utils). The program is print_jobs.kbs.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "xvfb_server.h"

namespace fs = std::filesystem;

namespace {

using namespace korvel::test;

std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool isColour(QRgb pixel, int red, int green, int blue) {
  return std::abs(qRed(pixel) - red) < 60 && std::abs(qGreen(pixel) - green) < 60 && std::abs(qBlue(pixel) - blue) < 60;
}

int pixelsOf(const QImage& page, int red, int green, int blue) {
  int count = 0;
  for (int y = 0; y < page.height(); ++y) {
    for (int x = 0; x < page.width(); ++x) count += isColour(page.pixel(x, y), red, green, blue);
  }
  return count;
}

class PrintToPdf : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(buildDir().empty()) << "KORVEL_BUILD_DIR is not set";
    ASSERT_FALSE(dir_.path().empty());
    pdftotext_ = onPath("pdftotext").value_or("");
    pdftoppm_ = onPath("pdftoppm").value_or("");
    ASSERT_FALSE(pdftotext_.empty() || pdftoppm_.empty()) << "poppler-utils is not installed (scripts/setup.sh)";
    const std::string kbc = (buildDir() / "tools/kbc/kbc").string();
    const std::string korvel = (buildDir() / "src/korvel").string();
    const std::string source = std::string(KORVEL_PROGRAM_TESTS_DIR) + "/print_jobs.kbs";
    ASSERT_EQ(runChild({kbc, "asm", source, "-o", "image.kbi"}, dir_.path(), "asm", 60).status, 0);
    program_ = (dir_.path() / "program").string();
    ASSERT_EQ(runChild({kbc, "bind", "image.kbi", "-o", program_, "--runtime", korvel}, dir_.path(), "bind", 60).status,
              0);
    fs::create_directory(jobs());
  }

  fs::path jobs() const { return dir_.path() / "jobs"; }

  void runProgram() {
    ChildResult ran = runChild({program_}, dir_.path(), "run", 20, {{"KORVEL_PRINT_DIR", jobs().string()}});
    ASSERT_FALSE(ran.timedOut);
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(readAll(dir_.path() / "run.stderr"), "");
  }

  // The text of each page of the document.
  std::vector<std::string> pageTexts(const std::string& job) {
    const fs::path text = dir_.path() / (job + ".txt");
    EXPECT_EQ(
        runChild({pdftotext_, (jobs() / (job + ".pdf")).string(), text.string()}, dir_.path(), "pdftotext", 60).status,
        0);
    std::vector<std::string> pages;
    std::stringstream all(readAll(text));
    for (std::string page; std::getline(all, page, '\f');) pages.push_back(page);
    return pages;
  }

  // Page `number` (from 1) of the document rendered at 30 pixels per inch, a tenth of the
  // resolution the run-time prints at.
  QImage pagePicture(const std::string& job, int number) {
    const std::string page = std::to_string(number);
    const fs::path prefix = dir_.path() / (job + "-page");
    EXPECT_EQ(runChild({pdftoppm_, "-r", "30", "-f", page, "-l", page, "-singlefile", "-png",
                        (jobs() / (job + ".pdf")).string(), prefix.string()},
                       dir_.path(), "pdftoppm", 60)
                  .status,
              0);
    QImage picture;
    EXPECT_TRUE(picture.load(QString::fromStdString(prefix.string() + ".png")));
    return picture;
  }

  TempDir dir_;
  std::string program_, pdftotext_, pdftoppm_;
};

TEST_F(PrintToPdf, EachJobIsAFileWhoseTextAndShapesReadBack) {
  runProgram();
  std::set<std::string> files;
  for (const auto& entry : fs::directory_iterator(jobs())) files.insert(entry.path().filename().string());
  EXPECT_EQ(files, (std::set<std::string>{"job-1.pdf", "job-2.pdf", "job-3.pdf"}));

  // The printer window: text and a red box on page 1, text alone on page 2 after NEW_PAGE.
  std::vector<std::string> pages = pageTexts("job-1");
  ASSERT_GE(pages.size(), 2u);
  EXPECT_NE(pages[0].find("Printed on the first page"), std::string::npos) << pages[0];
  EXPECT_NE(pages[1].find("Printed on the second page"), std::string::npos) << pages[1];
  EXPECT_EQ(pages[0].find("second page"), std::string::npos) << "each page has its own text";
  const QImage first = pagePicture("job-1", 1);
  // The box covers 300..1199 by 600..899 of the printable page, a tenth of that here, moved by
  // the paper's unprintable edge: its middle is red whatever the edge.
  EXPECT_TRUE(isColour(first.pixel(79, 79), 255, 0, 0)) << std::hex << first.pixel(79, 79);
  EXPECT_GT(pixelsOf(first, 255, 0, 0), 80 * 20) << "about 90 by 30 pixels of red";
  EXPECT_EQ(pixelsOf(pagePicture("job-1", 2), 255, 0, 0), 0) << "a new page begins white";

  // Built-in 450: the form feed line ends page 1 and is itself not printed.
  pages = pageTexts("job-2");
  ASSERT_GE(pages.size(), 2u);
  EXPECT_NE(pages[0].find("first line"), std::string::npos) << pages[0];
  EXPECT_NE(pages[0].find("second line"), std::string::npos) << pages[0];
  EXPECT_NE(pages[1].find("fourth line, on page two"), std::string::npos) << pages[1];
  EXPECT_EQ((pages[0] + pages[1]).find("not printed"), std::string::npos);

  // PRINT of the default window: its top left corner is the green box, scaled up.
  const QImage window = pagePicture("job-3", 1);
  EXPECT_TRUE(isColour(window.pixel(15, 15), 0, 255, 0)) << std::hex << window.pixel(15, 15);
  EXPECT_TRUE(isColour(window.pixel(window.width() - 5, window.height() - 5), 255, 255, 255));
}

TEST_F(PrintToPdf, ASecondRunAddsJobsAndReplacesNone) {
  runProgram();
  const std::string firstJob = readAll(jobs() / "job-1.pdf");
  std::ofstream(jobs() / "job-7.pdf") << "not a job of these runs";
  runProgram();
  std::set<std::string> files;
  for (const auto& entry : fs::directory_iterator(jobs())) files.insert(entry.path().filename().string());
  EXPECT_EQ(files, (std::set<std::string>{"job-1.pdf", "job-2.pdf", "job-3.pdf", "job-7.pdf", "job-8.pdf", "job-9.pdf",
                                          "job-10.pdf"}));
  EXPECT_EQ(readAll(jobs() / "job-1.pdf"), firstJob);
  EXPECT_EQ(readAll(jobs() / "job-7.pdf"), "not a job of these runs");
  EXPECT_NE(pageTexts("job-8")[0].find("Printed on the first page"), std::string::npos);
}

}  // namespace
