// The PostScript journal: one file per process into which the program's library writes the
// PostScript lines of its drawing statements. The run-time only opens it, appends lines and
// closes it with the trailer that ends the page and the document.
#pragma once

#include <string>
#include <string_view>

namespace korvel {

// Creates or empties the file and makes it the journal; the journal that was open before receives
// no further lines. False when the file cannot be opened: there is no journal then.
bool openPostScriptJournal(const std::string& name);

// True while a journal is open.
bool postScriptJournalling();

// Appends line (up to its first zero byte) and a line end; false when no journal is open.
bool writePostScriptLine(std::string_view line);

// Appends the trailer and closes the journal; nothing happens when none is open. Called by the
// built-in and at the end of the program, so that a program that never closed its journal still
// leaves a complete document.
void closePostScriptJournal();

void registerPostScriptBuiltins();

}  // namespace korvel
