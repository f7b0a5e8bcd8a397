#include "toolkit/print_target.h"

#include <fcntl.h>
#include <unistd.h>

#include <QPrinterInfo>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "toolkit/control_host.h"

namespace korvel {

namespace {

// N of a file named job-N.pdf, else 0.
int jobNumberOf(const std::string& name) {
  constexpr std::string_view kPrefix = "job-", kSuffix = ".pdf";
  if (name.size() <= kPrefix.size() + kSuffix.size() || !name.starts_with(kPrefix) || !name.ends_with(kSuffix))
    return 0;
  const std::string digits = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::stoi(digits);
}

// One more than the highest job number in the directory, so that the jobs of successive runs
// follow each other; 0, with the reason, when the directory cannot be read.
int nextJobNumberIn(const std::string& directory, std::string* problem) {
  std::error_code error;
  std::filesystem::directory_iterator entries(directory, error);
  if (error) {
    *problem = "cannot read the directory " + directory + ": " + error.message();
    return 0;
  }
  int highest = 0;
  for (const auto& entry : entries) highest = std::max(highest, jobNumberOf(entry.path().filename().string()));
  return highest + 1;
}

bool systemHasPrinter(const std::string& name) {
  return !name.empty() && !QPrinterInfo::printerInfo(QString::fromStdString(name)).isNull();
}

std::string recordPrinterName(const PrintRecord& record) {
  if (record.chosen && !record.deviceName.empty()) return record.deviceName;
  return QPrinterInfo::defaultPrinterName().toStdString();
}

}  // namespace

PrintTarget printTargetFor(const PrintRecord& record) {
  PrintTarget target;
  const char* directory = std::getenv(kPrintDirVariable);
  if (directory != nullptr && *directory != '\0') {
    target.pdfDirectory = directory;
  } else if (!record.outputFile.empty()) {
    target.pdfFile = record.outputFile;
  } else if (std::string name = recordPrinterName(record); systemHasPrinter(name)) {
    target.printerName = name;
  } else {
    target.pdfDirectory = ".";
  }
  return target;
}

std::string claimPrintJobFile(const std::string& directory, std::string* problem) {
  // Creating the file exclusively claims the number; another process that took it first makes
  // this one try the next.
  for (int n = nextJobNumberIn(directory, problem); n > 0 && n < INT_MAX; ++n) {
    std::string path = directory + "/job-" + std::to_string(n) + ".pdf";
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    if (errno != EEXIST) {
      *problem = "cannot create " + path + ": " + std::strerror(errno);
      return "";
    }
  }
  if (problem->empty()) *problem = "no free job number in " + directory;
  return "";
}

}  // namespace korvel
