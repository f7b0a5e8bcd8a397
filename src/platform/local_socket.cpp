#include "platform/local_socket.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace korvel {

namespace {

// False when path does not fit the address.
bool localAddress(const std::string& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  // A path of exactly the array's size is refused too, which leaves room for the closing NUL from
  // the zeroed address.
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.data(), path.size());
  return true;
}

constexpr int kClaimAttempts = 100;

// 0 when the locked descriptor is the file at path; ESTALE when its holder removed it between our
// open and our lock, so that the lock guards nothing any more; else the errno value.
int sameFile(int fd, const std::string& path) {
  struct stat locked, named;
  if (fstat(fd, &locked) != 0) return errno;
  if (lstat(path.c_str(), &named) != 0) return errno == ENOENT ? ESTALE : errno;
  return locked.st_dev == named.st_dev && locked.st_ino == named.st_ino ? 0 : ESTALE;
}

FdResult newLocalSocket() {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return {UniqueFd(), errno};
  return {UniqueFd(fd), 0};
}

}  // namespace

int PipeNameClaim::claim(std::string lockPath) {
  release();
  // Each retry means that another opener gave its claim up meanwhile; a bound keeps a path that
  // keeps changing under us from holding the program for ever.
  for (int attempt = 0; attempt < kClaimAttempts; ++attempt) {
    UniqueFd fd(open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd.valid()) return errno;
    if (flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return errno == EWOULDBLOCK ? EADDRINUSE : errno;
    int error = sameFile(fd.get(), lockPath);
    if (error == ESTALE) continue;
    if (error) return error;
    path_ = std::move(lockPath);
    lock_ = std::move(fd);
    return 0;
  }
  return EADDRINUSE;
}

void PipeNameClaim::release() {
  if (!lock_.valid()) return;
  unlink(path_.c_str());
  lock_.reset();
  path_.clear();
}

LocalListener::LocalListener(std::string path) : path_(std::move(path)) { error_ = listen(); }

LocalListener::~LocalListener() {
  // fd_ is set only when listen() succeeds, so a listener that failed removes nothing here.
  if (fd_.valid()) unlink(path_.c_str());
}

int LocalListener::listen() {
  sockaddr_un address;
  if (!localAddress(path_, address)) return ENAMETOOLONG;
  FdResult made = newLocalSocket();
  if (!made.fd.valid()) return made.error;
  if (unlink(path_.c_str()) != 0 && errno != ENOENT) return errno;
  if (bind(made.fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return errno;
  // Nobody can connect before listen, so narrowing the mode here leaves no gap.
  if (chmod(path_.c_str(), S_IRUSR | S_IWUSR) != 0 || ::listen(made.fd.get(), 1) != 0) {
    // Saved first, because unlink may change errno.
    int error = errno;
    unlink(path_.c_str());
    return error;
  }
  fd_ = std::move(made.fd);
  return 0;
}

FdResult LocalListener::accept() {
  int fd;
  do {
    fd = accept4(fd_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return {UniqueFd(), errno == EWOULDBLOCK ? EAGAIN : errno};
  return {UniqueFd(fd), 0};
}

FdResult connectLocal(const std::string& path) {
  sockaddr_un address;
  if (!localAddress(path, address)) return {UniqueFd(), ENAMETOOLONG};
  FdResult made = newLocalSocket();
  if (!made.fd.valid()) return made;
  if (connect(made.fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return {UniqueFd(), errno};
  }
  return made;
}

}  // namespace korvel
