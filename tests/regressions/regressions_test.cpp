// Images that once crashed the run-time or kbc: each NAME.img in this directory comes with
// NAME.expect, one line per way it is run:
//   run: exit N: TEXT    bound to korvel and run headless
//   dis: exit N: TEXT    given to kbc dis (as image.img in the case's directory)
// Each run must end with exit status N (a signal counts as 128 + its number), standard error's
// last line starting with TEXT (a clean fatal text; what the program had its headless dialogs
// say may come before it) and no sanitizer report.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "programs/child_process.h"

namespace fs = std::filesystem;

namespace {

using namespace korvel::test;

struct Expected {
  std::string command;
  int exit = 0;
  std::string text;
};

std::vector<Expected> readExpected(const fs::path& file) {
  std::vector<Expected> all;
  for (const std::string& line : readLines(file)) {
    size_t colon = line.find(": exit ");
    size_t second = colon == std::string::npos ? colon : line.find(": ", colon + 7);
    if (second == std::string::npos) continue;
    all.push_back(
        {line.substr(0, colon), std::stoi(line.substr(colon + 7, second - colon - 7)), line.substr(second + 2)});
  }
  return all;
}

std::vector<fs::path> images() {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(KORVEL_REGRESSIONS_DIR)) {
    if (entry.path().extension() == ".img") found.push_back(entry.path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

bool isSanitizerReport(const std::string& line) {
  return line.find("Sanitizer") != std::string::npos || line.find("runtime error:") != std::string::npos;
}

class RegressionImage : public testing::TestWithParam<fs::path> {};

TEST_P(RegressionImage, EndsWithItsFatalText) {
  const fs::path image = GetParam();
  std::vector<Expected> expected = readExpected(fs::path(image).replace_extension(".expect"));
  ASSERT_FALSE(expected.empty()) << "no " << image.stem().string() << ".expect beside the image";
  const fs::path build = buildDir();
  ASSERT_FALSE(build.empty()) << "KORVEL_BUILD_DIR is not set";
  const std::string kbc = (build / "tools/kbc/kbc").string();
  for (const Expected& e : expected) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    fs::copy_file(image, dir.path() / "image.img");
    std::vector<std::string> argv;
    if (e.command == "run") {
      ChildResult bound =
          runChild({kbc, "bind", "image.img", "-o", "program", "--runtime", (build / "src/korvel").string()},
                   dir.path(), "bind", 60);
      ASSERT_EQ(bound.status, 0) << "kbc bind failed";
      argv = {(dir.path() / "program").string()};
    } else if (e.command == "dis") {
      argv = {kbc, "dis", "image.img", "-o", "listing.kbs"};
    } else {
      FAIL() << "unknown command '" << e.command << "'";
    }
    ChildResult ran = runChild(argv, dir.path(), "run", 60);
    ASSERT_FALSE(ran.timedOut) << e.command;
    EXPECT_EQ(ran.status, e.exit) << e.command;
    std::vector<std::string> lines = readLines(dir.path() / "run.stderr");
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), isSanitizerReport), 0) << e.command << ": a sanitizer report";
    ASSERT_FALSE(lines.empty()) << e.command << ": nothing on standard error";
    EXPECT_EQ(lines.back().compare(0, e.text.size(), e.text), 0) << lines.back() << "\ndoes not start with\n" << e.text;
  }
}

std::string caseName(const testing::TestParamInfo<fs::path>& info) {
  std::string name = info.param.stem().string();
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Images, RegressionImage, testing::ValuesIn(images()), caseName);

}  // namespace
