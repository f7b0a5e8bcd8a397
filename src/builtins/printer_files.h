// The printer devices as files. What a program writes to PRN or LPT1 to LPT3 collects in a file of
// its own (offsets, reads and locks work as on any file), and closing it prints the text as a
// document on the printer: a line printer's pages in a fixed-pitch font.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/unique_fd.h"
#include "toolkit/printing.h"

namespace korvel {

// The collecting file of printer `unit` (0 for PRN, n for LPTn). EIO, which programs see as
// "Trouble using disk or printer.", when there is no printer to print on.
FdResult openPrinterFile(int32_t unit);

// Prints the text of the collecting file fd of printer `unit` as one print job; nothing for a
// file that holds no text. fd stays open. A job that cannot be printed is written to the debug
// log: the close that prints it has no result to report it with.
void printPrinterFile(int fd, int32_t unit);

// The text as pages of the job: lines end at a line feed (carriage returns are dropped), a tab
// moves to the next multiple of 8 columns, a form feed starts a new page, and a page that is full
// goes on to the next one. False when the job cannot be made or a page cannot be printed.
bool printPlainText(const PrintRecord& record, const std::string& title, std::string_view text);

// Where the printer devices print: the default printer's record, unless tests give another.
using PrinterRecordSource = PrintRecord (*)();
void setPrinterRecordSource(PrinterRecordSource source);

}  // namespace korvel
