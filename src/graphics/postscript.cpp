#include "graphics/postscript.h"

#include <fcntl.h>

#include <cstdio>
#include <memory>

#include "platform/host_devices.h"
#include "platform/host_paths.h"
#include "vm/builtin_table.h"
#include "vm/errors.h"
#include "vm/operands.h"

namespace korvel {

namespace {

constexpr ErrorCode kCannotOpenJournal = 9211;
constexpr ErrorCode kNotJournalling = 9212;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

std::unique_ptr<std::FILE, FileCloser>& journal() {
  static std::unique_ptr<std::FILE, FileCloser> file;
  return file;
}

void openJournal() {
  std::string_view text = stringView(slotString(StringOperand()));
  std::string name(text.substr(0, text.find('\0')));
  for (int i = 0; i < 4; ++i) NumericOperand();
  NumericValue* result = NumericOperand();
  if (!openPostScriptJournal(name)) RaiseError(kCannotOpenJournal);
  SetInteger(result, 1);
}

void writeLine() {
  if (!writePostScriptLine(stringView(slotString(StringOperand())))) RaiseError(kNotJournalling);
}

void closeJournal() {
  NumericOperand();
  if (!postScriptJournalling()) RaiseError(kNotJournalling);
  closePostScriptJournal();
}

constexpr BuiltinEntry kPostScriptBuiltins[] = {
    {434, "open PostScript journal", openJournal,
        "S file name, N unused, N unused, N unused, N unused, out N",
        "opens the PostScript journal file; stores 1", "9211"},
    {435, "close PostScript journal", closeJournal,
        "N unused", "writes the journal's trailer and closes it", "9212"},
    {436, "write PostScript line", writeLine, "S line", "appends a line to the PostScript journal", "9212"},
};

}  // namespace

// The name is used as written, translated for the host. The descriptor is not inherited by
// programs the run-time starts. A printer takes no journal: a print job would print the
// PostScript as text.
bool openPostScriptJournal(const std::string& name) {
  journal().reset();
  const HostName file = translateName(name, NameRules{.resolveCase = false, .devices = true});
  FdResult opened = openHostName(file, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (!opened.fd.valid()) return false;
  journal().reset(fdopen(opened.fd.get(), "w"));
  if (journal()) opened.fd.release();
  return journal() != nullptr;
}

bool postScriptJournalling() { return journal() != nullptr; }

bool writePostScriptLine(std::string_view line) {
  if (!journal()) return false;
  line = line.substr(0, line.find('\0'));
  std::fwrite(line.data(), 1, line.size(), journal().get());
  std::fputc('\n', journal().get());
  return true;
}

void closePostScriptJournal() {
  if (!journal()) return;
  std::fputs("showpage\n", journal().get());
  std::fputs("grestore                   % restore graphics state\n", journal().get());
  std::fputs("% --- End Korvel BASIC PostScript Output --- \n", journal().get());
  journal().reset();
}

void registerPostScriptBuiltins() { registerBuiltins(kPostScriptBuiltins, BuiltinGroup::graphics); }

}  // namespace korvel
