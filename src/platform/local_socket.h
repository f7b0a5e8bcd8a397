// Unix-domain stream sockets for the named pipes: one end claims the name and listens, the other
// connects by path. Every descriptor is close-on-exec and non-blocking.
#pragma once

#include <string>
#include <utility>

#include "platform/unique_fd.h"

namespace korvel {

// The opener's claim on a pipe name: an exclusive lock on the name's lock file, so that while one
// end holds it nobody else can open a pipe under that name. Giving the claim up removes the lock
// file while the lock is still held, so that no other opener's lock can be removed with it; an
// opener that locks a file just removed that way finds the path gone or naming another file, and
// tries again on the file now there.
class PipeNameClaim {
 public:
  PipeNameClaim() = default;
  ~PipeNameClaim() { release(); }
  PipeNameClaim(PipeNameClaim&& other) noexcept = default;
  PipeNameClaim& operator=(PipeNameClaim&& other) noexcept {
    if (this != &other) {
      release();
      path_ = std::move(other.path_);
      lock_ = std::move(other.lock_);
    }
    return *this;
  }

  // Takes the lock file at lockPath (made when missing); 0 when the claim is held, EADDRINUSE when
  // another end holds it, else the errno value. A claim held already is given up first.
  int claim(std::string lockPath);
  bool held() const { return lock_.valid(); }
  // Removes the lock file and gives the lock up; nothing when no claim is held.
  void release();

 private:
  std::string path_;
  UniqueFd lock_;
};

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
