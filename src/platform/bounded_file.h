// A text file that keeps its last part: the trace of a long run would fill the disk, and what led
// up to the end is what its reader wants. Writes are buffered; when the file would grow past its
// limit, it is cut to the last half of the limit (at a line start), behind one line that says so.
// So the file never holds more than `limit` bytes, and its last lines always survive.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/unique_fd.h"

namespace korvel {

class BoundedFile {
 public:
  // The smallest limit: room for the line that says the file was cut, and lines after it.
  static constexpr uint64_t kSmallestLimit = 1024;

  // Creates or empties the file at `path`, to hold at most `limit` bytes (at least
  // kSmallestLimit); nullptr, with the reason in `error`, when it cannot.
  static std::unique_ptr<BoundedFile> create(const std::string& path, uint64_t limit, std::string& error);

  ~BoundedFile() { flush(); }
  BoundedFile(const BoundedFile&) = delete;
  BoundedFile& operator=(const BoundedFile&) = delete;

  // Buffers `text`; the errno value of a failure to write what was buffered before, else 0.
  int write(std::string_view text);
  // Writes what is buffered; the errno value of a failure, else 0. After a failure later writes
  // are still tried: the disk may have room again.
  int flush();

  const std::string& path() const { return path_; }

 private:
  BoundedFile(UniqueFd fd, std::string path, uint64_t limit);
  int cut();

  UniqueFd fd_;
  std::string path_;
  uint64_t limit_;
  uint64_t size_ = 0;
  std::string buffer_;
};

}  // namespace korvel
