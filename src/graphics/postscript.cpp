#include "graphics/postscript.h"

#include <fcntl.h>

#include <string>
#include <utility>

#include "base/errors.h"
#include "builtins/files_status.h"
#include "platform/file_output.h"
#include "platform/host_devices.h"
#include "platform/host_paths.h"
#include "vm/builtin_table.h"
#include "vm/operands.h"

namespace korvel {

namespace {

constexpr ErrorCode kCannotOpenJournal = 9211;
constexpr ErrorCode kNotJournalling = 9212;

struct Journal {
  UniqueFd fd;
  std::string name;
};

Journal& journal() {
  static Journal open;
  return open;
}

void openJournal() {
  std::string_view text = stringView(slotString(StringOperand()));
  std::string name(text.substr(0, text.find('\0')));
  // These four operands are read and dropped, so that the next one read is the result variable.
  for (int i = 0; i < 4; ++i) NumericOperand();
  NumericValue* result = NumericOperand();
  if (!openPostScriptJournal(name)) RaiseError(kCannotOpenJournal);
  SetInteger(result, 1);
}

// A line or trailer that could not be written is the file error of the failure (9006 "Disk full."
// for a full disk): the journal's own errors say only that it could not be opened or is not open.
void raiseIfFailed(const JournalOutcome& outcome) {
  if (!outcome.open) RaiseError(kNotJournalling);
  if (outcome.error != 0) RaiseError(fileErrorFromErrno(outcome.error));
}

void writeLine() { raiseIfFailed(writePostScriptLine(stringView(slotString(StringOperand())))); }

void closeJournal() {
  NumericOperand();
  raiseIfFailed(closePostScriptJournal());
}

constexpr BuiltinEntry kPostScriptBuiltins[] = {
    {434, "open PostScript journal", openJournal, "S file name, N unused, N unused, N unused, N unused, out N",
     "opens the PostScript journal file; stores 1", "9211"},
    {435, "close PostScript journal", closeJournal, "N unused", "writes the journal's trailer and closes it",
     "9212, 9006, 9002"},
    {436, "write PostScript line", writeLine, "S line", "appends a line to the PostScript journal", "9212, 9006, 9002"},
};

}  // namespace

// The name is used as written, translated for the host. The descriptor is not inherited by
// programs the run-time starts. A printer takes no journal: a print job would print the
// PostScript as text.
bool openPostScriptJournal(const std::string& name) {
  journal() = Journal{};
  const HostName file = translateName(name, NameRules{.resolveCase = false, .devices = true});
  FdResult opened = openHostName(file, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (!opened.fd.valid()) return false;
  journal() = Journal{std::move(opened.fd), name};
  return true;
}

bool postScriptJournalling() { return journal().fd.valid(); }

const std::string& postScriptJournalName() { return journal().name; }

JournalOutcome writePostScriptLine(std::string_view line) {
  if (!postScriptJournalling()) return {false, 0};
  std::string text(line.substr(0, line.find('\0')));
  text += '\n';
  return {true, writeAll(journal().fd.get(), text.data(), text.size())};
}

JournalOutcome closePostScriptJournal() {
  if (!postScriptJournalling()) return {false, 0};
  static constexpr std::string_view kTrailer =
      "showpage\n"
      "grestore                   % restore graphics state\n"
      "% --- End Korvel BASIC PostScript Output --- \n";
  const int written = writeAll(journal().fd.get(), kTrailer.data(), kTrailer.size());
  const int closed = closeWritten(std::move(journal().fd));
  journal() = Journal{};
  return {true, written != 0 ? written : closed};
}

void registerPostScriptBuiltins() { registerBuiltins(kPostScriptBuiltins, BuiltinGroup::graphics); }

}  // namespace korvel
