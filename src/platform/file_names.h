// File names written in any case. The system folds the names of its low-level files to upper case
// so that the case a program writes does not matter; on a case-sensitive file system that is done
// by resolving the name against what exists instead of changing it.
#pragma once

#include <string>
#include <string_view>

namespace korvel {

// True when a and b are equal once the ASCII letters a-z are taken as A-Z.
bool equalIgnoringAsciiCase(std::string_view a, std::string_view b);

// The path as it names existing entries: each component is looked up in the directory the
// components before it name, first as written, then without regard to ASCII case (several entries
// differing only in case: the smallest by byte order). A component that matches no entry keeps the
// case written, and so does every component after it. Empty components, "." and ".." are kept.
// So "data.txt", "DATA.TXT" and "Data.Txt" all name an existing "Data.txt", and a new file is
// created with the case the program wrote.
std::string resolveNameCase(std::string_view path);

}  // namespace korvel
