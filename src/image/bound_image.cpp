// Reading the image that a bound program carries behind its last byte of native code.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "base/errors.h"
#include "image/image.h"
#include "platform/debug_log.h"
#include "values/memory_block.h"
#include "values/string_value.h"

namespace korvel {

LoaderState loader;

namespace {

// What the header check sees when the executable carries no image; it is no valid magic, so the
// check stops with "version error".
alignas(4) uint8_t placeholder[16] = "496Magic";

class FileHandle {
 public:
  explicit FileHandle(int fd) : fd_(fd) {}
  ~FileHandle() {
    if (fd_ >= 0) close(fd_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Reads exactly `length` bytes at `offset`; returns the count read.
uint64_t readAt(int fd, void* into, uint64_t length, uint64_t offset) {
  uint64_t done = 0;
  while (done < length) {
    ssize_t n = pread(fd, static_cast<char*>(into) + done, length - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<uint64_t>(n);
  }
  return done;
}

int64_t fileLength(int fd) {
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) return -1;
  return st.st_size;
}

bool hasTrailer(int fd, int64_t size) {
  char tail[9] = {};
  if (size < static_cast<int64_t>(sizeof tail)) return false;
  if (readAt(fd, tail, sizeof tail, static_cast<uint64_t>(size) - sizeof tail) != sizeof tail) return false;
  return std::memcmp(tail, kTrailerMagic, sizeof tail) == 0;
}

void usePlaceholder() {
  loader.image = placeholder;
  loader.imageLength = 0;
  loader.ownsImage = false;
}

void readImage(int fd, int64_t size) {
  uint8_t lengthBytes[4];
  if (size < kTrailerSize || readAt(fd, lengthBytes, 4, static_cast<uint64_t>(size) - kTrailerSize) != 4) {
    FatalError("Internal error: the executable's trailer cannot be read");
  }
  uint32_t length = readLe32(lengthBytes);
  uint64_t available = static_cast<uint64_t>(size) - kTrailerSize;
  if (length > available) {
    FatalError("Internal error: the trailer gives an image of " + std::to_string(length) + " bytes but only " +
               std::to_string(available) + " precede it");
  }
  uint8_t* block = nullptr;
  try {
    block = allocateImageBlock(length);
  } catch (const RuntimeError&) {
    FatalError("Couldn't allocate program pointer.");
  }
  uint64_t got = readAt(fd, block, length, available - length);
  if (got != length) {
    FatalError("Internal error: short read of the bound image (" + std::to_string(got) + " of " +
               std::to_string(length) + " bytes)");
  }
  adoptImage(block, length);
}

}  // namespace

uint8_t* allocateImageBlock(uint32_t length) {
  if (length > UINT32_MAX - kImageSlack) RaiseError(err::kOutOfMemory);
  auto* block = static_cast<uint8_t*>(BlockAlloc(length + kImageSlack));
  std::memset(block + length, 0, kImageSlack);
  return block;
}

void adoptImage(uint8_t* block, uint32_t length) {
  if (loader.ownsImage) BlockFree(loader.image);
  loader.image = block;
  loader.imageLength = length;
  loader.ownsImage = true;
  // The constants live inside the image block: no release may free or rewrite them.
  setPermanentStringArea(vmAddr(block), length);
}

void loadBoundImage(const std::string& exePath, std::vector<std::string> arguments) {
  // The program path comes from the system, never from argv[0], so no ".EXE" is ever guessed.
  FileHandle file(open(exePath.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.fd() < 0) {
    int code = errno;
    DebugLog("file error: %d %d %s %d", code, code, exePath.c_str(), static_cast<int>(exePath.size()));
  }
  int64_t size = fileLength(file.fd());
  if (size <= 0) FatalError("This application contains no bcode. ");
  if (hasTrailer(file.fd(), size)) {
    readImage(file.fd(), size);
  } else {
    usePlaceholder();
  }
  loader.programPath = exePath;
  loader.arguments = std::move(arguments);
}

}  // namespace korvel
