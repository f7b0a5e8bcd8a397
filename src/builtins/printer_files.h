// The printer devices as files. What a program writes to PRN or LPT1 to LPT3 collects in a file of
// its own (offsets, reads and locks work as on any file), and closing it prints the text as a
// document on the printer (graphics/printer_pages.h, through the hooks below).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/unique_fd.h"

namespace korvel {

// The collecting file of printer `unit` (0 for PRN, n for LPTn). EIO, which programs see as
// "Trouble using disk or printer.", when there is no printer to print on.
FdResult openPrinterFile(int32_t unit);

// Prints the text of the collecting file fd of printer `unit` as one print job; nothing for a
// file that holds no text. fd stays open. A job that cannot be printed is written to the debug
// log: the close that prints it has no result to report it with.
void printPrinterFile(int fd, int32_t unit);

// The printer, installed by the runtime: whether one is there, and the printing of a job's text
// under a title. Until they are installed there is no printer.
using PrinterAvailable = bool (*)();
using PrintText = bool (*)(const std::string& title, std::string_view text);
void setPrinterHooks(PrinterAvailable available, PrintText print);

}  // namespace korvel
