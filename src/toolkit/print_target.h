// Where a print job's pages go: a printer of the system, or a PDF file. A machine without a
// printer, or without the printer a record names, and every job while KORVEL_PRINT_DIR names a
// directory, prints into numbered PDF files, so that printed output is never lost and can be
// looked at headless.
#pragma once

#include <string>

#include "toolkit/printing.h"

namespace korvel {

inline constexpr const char* kPrintDirVariable = "KORVEL_PRINT_DIR";

struct PrintTarget {
  std::string printerName;   // a printer of the system; empty: a PDF file
  std::string pdfFile;       // the file the record itself names (chosen in the print dialog)
  std::string pdfDirectory;  // else each job becomes the next free job-N.pdf here
};

// KORVEL_PRINT_DIR when set and not empty; then the record's own file; then the record's printer
// (the chosen one, else the system's default) when the system has it; else the current directory.
PrintTarget printTargetFor(const PrintRecord& record);

// Creates job-N.pdf in `directory`, N one more than the highest job number there (1 in a directory
// without jobs), and returns its path; an existing file is never replaced, even by another process
// choosing at the same moment. On failure the path is empty and `problem` says what failed.
std::string claimPrintJobFile(const std::string& directory, std::string* problem);

}  // namespace korvel
