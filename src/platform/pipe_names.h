// Where the named pipes of programs live on this host. A pipe is a Unix-domain stream socket in
// the user's runtime directory, beside a lock file that its opener holds; the name comes from the
// program, so only names that stay one entry of that directory are taken.
#pragma once

#include <string>
#include <string_view>

namespace korvel {

// $XDG_RUNTIME_DIR when it is set to an absolute path, else /tmp.
std::string pipeRuntimeDirectory();

// True for a name that cannot reach outside the runtime directory: not empty, no '/' and no NUL
// byte, and neither "." nor "..".
bool isSafePipeName(std::string_view name);

struct PipePaths {
  std::string socket;
  std::string lock;
};

// The socket and lock file of a safe name. Both carry a prefix of their own, so that pipes never
// meet the runtime directory's other entries, and different suffixes, so that no pipe's socket is
// another pipe's lock.
PipePaths pipePaths(std::string_view name);

}  // namespace korvel
