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

// What a write or the close of the journal came to.
struct JournalOutcome {
  bool open;  // false: there was no journal, and nothing was written
  int error;  // 0, or the errno value of the write (or close) that failed
};

// Appends line (up to its first zero byte) and a line end in one write, so that a failure is seen
// at the line that was lost. A failed write leaves the journal open.
JournalOutcome writePostScriptLine(std::string_view line);

// Appends the trailer and closes the journal, also when the trailer cannot be written. Called by
// the built-in and at the end of the program, so that a program that never closed its journal
// still leaves a complete document.
JournalOutcome closePostScriptJournal();

// The name the journal was opened with; empty when none is open.
const std::string& postScriptJournalName();

void registerPostScriptBuiltins();

}  // namespace korvel
