// Printing from windows: printer windows (CREATE kind 5), whose print job runs the program
// itself until the window is freed; PRINT of a window's picture; the print setup dialog; new
// pages and bands; and built-in 450, which prints lines of text.
#pragma once

#include "graphics/window_table.h"
#include "objects/object_table.h"
#include "objects/value_lists.h"

namespace korvel {

// CREATE kind 5: when the current window's printer is there, answers 1 and runs the print job,
// whose nested run of the program ends when the window is freed; else answers 0.
void createPrinterWindow(ObjectCall& call, ObjectSlotKind kind);

// What FREE does to a printer window before its print job is destroyed: the page ends, the
// record lets go of its tools and lists, and the job's nested run is told to end.
void endPrinterWindowJob(WindowRecord& record);

void printWindow(ObjectCall& call);
void printSetup(ObjectCall& call);
void newPage(ObjectCall& call);
void nextBand(ObjectCall& call);

void registerPrintBuiltins();

}  // namespace korvel
