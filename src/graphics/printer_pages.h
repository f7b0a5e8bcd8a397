// The printer devices' pages: the text a program wrote to PRN or LPT1 to LPT3 printed as a
// document, a line printer's pages in a fixed-pitch font. The collecting files themselves are
// builtins/printer_files.h, which reaches these through the hooks the runtime installs.
#pragma once

#include <string>
#include <string_view>

#include "toolkit/printing.h"

namespace korvel {

// Whether there is a printer to print on.
bool printerAvailable();

// Prints the text as one job on the printer; false when the job cannot be made or a page cannot
// be printed.
bool printOnPrinter(const std::string& title, std::string_view text);

// The text as pages of the job: lines end at a line feed (carriage returns are dropped), a tab
// moves to the next multiple of 8 columns, a form feed starts a new page, and a page that is full
// goes on to the next one. False when the job cannot be made or a page cannot be printed.
bool printPlainText(const PrintRecord& record, const std::string& title, std::string_view text);

// Where the printer devices print: the default printer's record, unless tests give another.
using PrinterRecordSource = PrintRecord (*)();
void setPrinterRecordSource(PrinterRecordSource source);

}  // namespace korvel
