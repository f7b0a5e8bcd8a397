// Directory listings of the file-system service: names and one detail line per entry.
#pragma once

#include <sys/stat.h>

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

// A name pattern as directory scans take it: "*" matches any run of bytes, "?" any one byte, and a
// pattern ending in ".*" also matches names without a dot ("*.*" matches every name). Bytes are
// compared as written.
bool matchesNamePattern(std::string_view name, std::string_view pattern);

struct ListedEntry {
  std::string name;
  bool fromSubdirectoryScan;  // added by the directories-only scan of a listing with subdirectories
};

// The calendar form of t without its line break: "Thu Jan  1 00:00:00 1970".
std::string calendarText(time_t t);

// "%cr%c%c%10ld  %s  %s": the type mark ("D" for a directory of the subdirectory scan, "d" for
// another directory, "-" for anything else), "r", "w" when the owner may write the entry else "-",
// "-", the size, the time of last modification and the name.
std::string detailLine(const ListedEntry& entry, const struct stat& st);

// The entries of the pattern's directory (the current one when it names none) that match it,
// files and directories alike, plus, with subdirectories, every directory there whose name no
// entry already has without regard to case. Ordered by name without regard to case (equal names:
// by bytes); "." and ".." are left out. An empty pattern matches nothing; a directory that cannot
// be read gives no entries.
std::vector<ListedEntry> scanDirectory(std::string_view pattern, bool withSubdirectories);

struct Listing {
  std::string names;    // each name followed by CR LF
  std::string details;  // each detail line followed by CR LF
};

// The listing of scanDirectory. Raises -11270 when an entry's status cannot be read.
Listing listDirectory(std::string_view pattern, bool withSubdirectories);

}  // namespace korvel
