// Unix-domain stream sockets for the named pipes: one end claims the name and listens, the other
// connects by path. Every descriptor is close-on-exec and non-blocking.
#pragma once

#include <string>

#include "platform/unique_fd.h"

namespace korvel {

// Takes the name's lock file and holds it in `lock`; while one process holds it, nobody else can
// open a pipe under that name. EADDRINUSE when it is held already, else 0 or the errno value.
int claimPipeName(const std::string& lockPath, UniqueFd& lock);

// A socket listening on a path for one partner, for the user alone. The caller holds the name's
// claim, so a socket file already there was left behind by an opener that died, and is replaced.
// The socket file goes with the listener: once the partner is there nobody else can connect.
class LocalListener {
 public:
  explicit LocalListener(std::string path);
  ~LocalListener();
  LocalListener(const LocalListener&) = delete;
  LocalListener& operator=(const LocalListener&) = delete;

  // 0 when listening, else the errno value of the failure.
  int error() const { return error_; }
  int fd() const { return fd_.get(); }
  // The partner that has connected; EAGAIN while there is none.
  FdResult accept();

 private:
  int listen();
  std::string path_;
  UniqueFd fd_;
  int error_ = 0;
};

// Connects to the listener at path; ENOENT or ECONNREFUSED when nobody listens there.
FdResult connectLocal(const std::string& path);

}  // namespace korvel
