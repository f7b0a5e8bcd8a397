#include "platform/bounded_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace korvel {

namespace {

// Small enough that a limit of a few kilobytes still holds, large enough that a busy trace costs
// few system calls.
constexpr uint64_t kLargestBuffer = 64 * 1024;

int writeAt(int fd, const std::string& text, uint64_t at) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = pwrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(at + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    done += static_cast<size_t>(n);
  }
  return 0;
}

}  // namespace

BoundedFile::BoundedFile(UniqueFd fd, std::string path, uint64_t limit)
    : fd_(std::move(fd)), path_(std::move(path)), limit_(limit) {}

std::unique_ptr<BoundedFile> BoundedFile::create(const std::string& path, uint64_t limit, std::string& error) {
  UniqueFd fd(open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!fd.valid()) {
    error = path + ": " + std::strerror(errno);
    return nullptr;
  }
  return std::unique_ptr<BoundedFile>(new BoundedFile(std::move(fd), path, std::max(limit, kSmallestLimit)));
}

int BoundedFile::write(std::string_view text) {
  buffer_.append(text);
  return buffer_.size() >= std::min<uint64_t>(kLargestBuffer, limit_ / 4) ? flush() : 0;
}

int BoundedFile::flush() {
  if (buffer_.empty()) return 0;
  // Lines that could not be written are dropped, so that a full disk does not fill the memory.
  int error = size_ + buffer_.size() > limit_ ? cut() : writeAt(fd_.get(), buffer_, size_);
  if (error == 0 && !buffer_.empty()) size_ += buffer_.size();
  buffer_.clear();
  return error;
}

// The last half of the limit, of the file followed by the buffer, starting at a line.
int BoundedFile::cut() {
  const std::string mark =
      "... the trace before this line was cut to keep the file within " + std::to_string(limit_) + " bytes\n";
  const uint64_t keep = limit_ / 2 > mark.size() ? limit_ / 2 - mark.size() : 0;
  std::string tail;
  if (buffer_.size() < keep) {
    uint64_t fromFile = std::min<uint64_t>(keep - buffer_.size(), size_);
    tail.resize(fromFile);
    ssize_t n = pread(fd_.get(), tail.data(), fromFile, static_cast<off_t>(size_ - fromFile));
    if (n < 0) return errno;
    tail.resize(static_cast<size_t>(n));
    tail += buffer_;
  } else {
    tail = buffer_.substr(buffer_.size() - keep);
  }
  size_t start = tail.find('\n');
  tail.erase(0, start == std::string::npos ? tail.size() : start + 1);
  tail.insert(0, mark);
  buffer_.clear();
  if (ftruncate(fd_.get(), 0) != 0) return errno;
  size_ = 0;
  if (int error = writeAt(fd_.get(), tail, 0)) return error;
  size_ = tail.size();
  return 0;
}

}  // namespace korvel
