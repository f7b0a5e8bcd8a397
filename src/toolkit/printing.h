// Print jobs: a print record names the printer and its page, a print job (a ToolkitObject of type
// 4) is a page-sized drawing surface that each ended page sends to the printer, and a modeless
// abort dialog lets the user stop the job between bands. Where the record's printer is missing,
// or KORVEL_PRINT_DIR names a directory, the pages go into a PDF file (print_target.h).
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/draw_state.h"
#include "toolkit/toolkit_object.h"

namespace korvel {

// A print job's surface has this many pixels per inch, whatever the printer's resolution: enough
// for print, and a page stays some tens of megabytes.
inline constexpr int kPrintDotsPerInch = 300;

struct PrintRecord {
  std::string deviceName;  // the chosen printer as the host names it (UTF-8); empty: the default printer
  int32_t paperWidthPoints = 0, paperHeightPoints = 0;  // 0: the printer's own paper
  int32_t marginPoints = -1;                            // the unprintable edge; -1: the printer's own
  bool landscape = false;
  bool chosen = false;     // set once the user chose a printer
  std::string outputFile;  // when set, the document goes into this PDF file (a host path) instead of a printer
};

// A record for the default printer, nothing chosen.
PrintRecord xp_print_default_record();
// The system's print setup dialog for the record; true when the user accepted, which fills in
// the record. Without a display it returns at once, declined, written as one line on standard
// error (`print dialog "Print": PRINTER -> cancelled`). A missing record is 0x20000005.
bool xp_print_setup_dialog(PrintRecord* record);
// Whether a job for the record can be tried: always, since without its printer a job prints into a
// PDF file. A missing record is 0x20000005 and false.
bool xp_print_printer_available(const PrintRecord* record);

// Starts a document titled `title` on the record's printer (the default printer when none was
// chosen), or in its PDF file (print_target.h), and shows the abort dialog. The job's pixel size is
// the printable page: the physical page less twice the unprintable offset. Nothing when the system
// refuses the document or the file cannot be made; a line of standard error and of the debug log
// then says why.
ToolkitObject* xp_print_create_win(const PrintRecord* record, const std::string& title);

// A page begins white; ending it sends it to the printer. Both false for an aborted job, and end
// page false when no page was begun; a job that is not live is error 0x20000001.
bool xp_print_start_page(ToolkitObject* job);
bool xp_print_end_page(ToolkitObject* job);
// The whole page once per begun page, then false; false as well once the user aborted the job,
// which this checks first by handling the abort dialog's pending events.
bool xp_print_next_band(ToolkitObject* job, Rect* band);

using PrintJobFunction = int32_t (*)(intptr_t data);
// Calls `function` with `data` and returns its result; a missing function is 0x20000005 and 0.
int32_t xp_print_run_job(PrintJobFunction function, intptr_t data);

// The PDF file a live job writes; empty for a job on a printer. Not a job: 0x20000001 and empty.
std::string printJobOutputFile(ToolkitObject* job);

// The printable extent of a page side: the physical extent less the offset at both ends.
int32_t printableExtent(int32_t physical, int32_t offset);

// The printable page of the default printer in pixels; (0, 0) when there is none.
void defaultPrintablePage(int32_t* width, int32_t* height);

}  // namespace korvel
