// Renaming that never replaces an existing file: silently overwriting the target would lose its
// data, and the system's programs expect "File already exists." instead.
#pragma once

namespace korvel {

// Renames from to to; 0 on success, else the errno value (EEXIST when to exists).
int renameNoReplace(const char* from, const char* to);

}  // namespace korvel
