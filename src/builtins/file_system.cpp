#include "builtins/file_system.h"

#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "builtins/file_system_clock.h"
#include "builtins/file_system_listing.h"
#include "builtins/files_status.h"
#include "platform/file_rename.h"
#include "platform/host_paths.h"
#include "vm/builtin_table.h"
#include "vm/operands.h"

namespace korvel {

namespace {

constexpr ErrorCode kUnknownOption = -11269;
constexpr ErrorCode kCannotGetDirectory = -11268;
constexpr ErrorCode kInvalidDirectory = -11267;
constexpr ErrorCode kProtected = 9001;
constexpr ErrorCode kTrouble = 9002;

// The current directory is read as text of at most 1024 bytes.
constexpr size_t kDirectoryText = 1024;

// The service uses names as they are written; a device name is no file or directory.
constexpr NameRules kAsWritten{.resolveCase = false, .devices = false};

// The operands' texts are used as written, up to a zero byte as a system call would see them.
std::string textOf(const StringSlot* slot) {
  // Without a zero byte find returns npos, and substr then takes the whole text.
  std::string_view v = stringView(slotString(slot));
  return std::string(v.substr(0, v.find('\0')));
}

// An empty result is the shared empty string, as for every other empty value.
void assignText(StringSlot* slot, const std::string& text) {
  if (text.empty()) return StringAssign(slot, EmptyString());
  StringFromBytes(slot, text.data(), static_cast<uint32_t>(text.size()));
}

bool isAccessRefusal(int e) { return fileStatusFromErrno(e) == file_status::kAccessRefused; }

using Option = void (*)(StringSlot* s1, StringSlot* s2, StringSlot* s3);

void getDirectory(StringSlot* s1, StringSlot*, StringSlot*) {
  char text[kDirectoryText + 1];
  if (!getcwd(text, sizeof text)) RaiseError(errno == ERANGE ? kInvalidDirectory : kCannotGetDirectory);
  std::string name = programFormOf(text);
  if (name.size() > kDirectoryText) RaiseError(kInvalidDirectory);
  assignText(s1, name);
}

void setDirectory(StringSlot* s1, StringSlot*, StringSlot*) {
  std::string dir = textOf(s1);
  if (dir.empty()) return;
  if (changeCurrentDirectory(dir, kAsWritten) != 0) RaiseError(kInvalidDirectory);
}

// The host path of an operand, or the raise of the operation's own error for a name that names
// nothing here (as the system's "no such file") or a device.
std::string hostPathOf(const StringSlot* slot, ErrorCode (*errorOf)(int)) {
  HostName name = translateName(textOf(slot), kAsWritten);
  if (name.failed()) RaiseError(errorOf(name.error));
  return name.path;
}

ErrorCode renameError(int e) { return 9000 + fileStatusFromErrno(e); }

// A pattern in a directory that names nothing here lists nothing, as a directory that cannot be
// read does.
void assignListing(std::string_view pattern, bool withSubdirectories, StringSlot* s2, StringSlot* s3) {
  Listing listing;
  const HostPattern host = translatePattern(pattern, kAsWritten);
  try {
    if (!host.error) listing = listDirectory(host.directory + host.namePattern, withSubdirectories);
  } catch (const std::bad_alloc&) {
    RaiseError(err::kOutOfMemory);
  }
  assignText(s2, listing.names);
  assignText(s3, listing.details);
}

void listWithSubdirectories(StringSlot* s1, StringSlot* s2, StringSlot* s3) { assignListing(textOf(s1), true, s2, s3); }

void list(StringSlot* s1, StringSlot* s2, StringSlot* s3) {
  std::string pattern = textOf(s1);
  // Here an empty pattern lists everything. The chosen text is a temporary that lives until the
  // call returns, long enough for the view made of it.
  assignListing(pattern.empty() ? "*.*" : pattern, false, s2, s3);
}

void makeDirectory(StringSlot* s1, StringSlot*, StringSlot*) {
  if (mkdir(hostPathOf(s1, makeDirectoryError).c_str(), 0777) != 0) RaiseError(makeDirectoryError(errno));
}

void renameEntry(StringSlot* s1, StringSlot* s2, StringSlot*) {
  const std::string from = hostPathOf(s1, renameError);
  const std::string to = hostPathOf(s2, renameError);
  if (int e = renameNoReplace(from.c_str(), to.c_str())) RaiseError(renameError(e));
}

void removeDirectory(StringSlot* s1, StringSlot*, StringSlot*) {
  if (rmdir(hostPathOf(s1, removeDirectoryError).c_str()) != 0) RaiseError(removeDirectoryError(errno));
}

void deleteFile(StringSlot* s1, StringSlot*, StringSlot*) {
  if (unlink(hostPathOf(s1, deleteFileError).c_str()) != 0) RaiseError(deleteFileError(errno));
}

// Results can leave through string slots only, so a number travels as its 8-byte image.
void assignImage(StringSlot* slot, double d) {
  std::array<uint8_t, 8> image = numberImage(d);
  StringFromBytes(slot, image.data(), image.size());
}

// Measures the file system that holds the current directory; s1 receives the used bytes and s2 the
// free ones.
void diskSpace(StringSlot* s1, StringSlot* s2, StringSlot*) {
  struct statvfs fs;
  if (statvfs(".", &fs) != 0) RaiseError(err::kNoSuchFile);
  DiskSpace space = diskSpaceOf(fs);
  assignImage(s1, space.used);
  assignImage(s2, space.free);
}

void setDate(StringSlot* s1, StringSlot*, StringSlot*) { setDateFromText(stringView(slotString(s1))); }

void setTime(StringSlot* s1, StringSlot*, StringSlot*) { setTimeFromText(stringView(slotString(s1))); }

// s1 or s3 may be the slot s2 itself: both are read before s2 is replaced.
void repeatedByte(StringSlot* s1, StringSlot* s2, StringSlot* s3) {
  // The count and the fill byte are copied out here, before StringFresh replaces the string in s2.
  // An empty fill text repeats a zero byte.
  uint32_t n = repeatCount(stringView(slotString(s1)));
  const StringValue* fill = slotString(s3);
  uint8_t byte = fill->length ? fill->bytes()[0] : 0;
  StringValue* v = StringFresh(s2, n);
  if (n) std::memset(v->bytes(), byte, n);
  v->length = n;
}

// The position is the option number programs pass, from 0 for getDirectory to 11 for repeatedByte,
// so reordering or inserting entries changes what existing programs do.
constexpr Option kOptions[] = {
    getDirectory,    setDirectory, listWithSubdirectories,
    makeDirectory,   list,         renameEntry,
    removeDirectory, deleteFile,   diskSpace,
    setDate,         setTime,      repeatedByte,
};

void fileSystem() {
  int32_t option = IntegerOperand();
  StringSlot* s1 = StringOperand();
  StringSlot* s2 = StringOperand();
  StringSlot* s3 = StringOperand();
  // All operands have been read by now, even those the option ignores. The check keeps the index
  // within the table.
  if (option < 0 || option >= static_cast<int32_t>(std::size(kOptions))) RaiseError(kUnknownOption);
  kOptions[option](s1, s2, s3);
}

constexpr BuiltinEntry kFileSystemBuiltins[] = {
    {507, "file system", fileSystem, "I option, inout S s1, inout S s2, inout S s3",
     "the file-system service: option 0-1 current directory, 2 and 4 listings, 3 and 6 make and remove a directory, 5 "
     "rename, 7 delete, 8 disk space, 9-10 set date and time, 11 repeated byte",
     "-11267, -11268, -11269, -11270, 9001, 9002, 9003, 9004, 9006, 1, 1106, 5000"},
};

}  // namespace

// A refused access is reported as a missing file here, whereas deleteFileError reports it as 9001.
ErrorCode makeDirectoryError(int e) {
  if (isAccessRefusal(e)) return err::kNoSuchFile;
  if (e == ENOTEMPTY) return kProtected;
  return kTrouble;
}

ErrorCode removeDirectoryError(int e) {
  if (e == ENOENT) return err::kNoSuchFile;
  // POSIX lets rmdir report a directory that is not empty with either of these numbers.
  if (e == ENOTEMPTY || e == EEXIST) return kProtected;
  return kTrouble;
}

ErrorCode deleteFileError(int e) {
  if (isAccessRefusal(e)) return kProtected;
  if (e == ENOENT) return err::kNoSuchFile;
  return kTrouble;
}

// Blocks reserved for privileged users count as used. With 4096-byte units, 100 blocks and 40
// available, used is 245760 and free is 163840.
DiskSpace diskSpaceOf(const struct statvfs& fs) {
  double unit = static_cast<double>(fs.f_frsize);
  double total = unit * static_cast<double>(fs.f_blocks);
  double free = unit * static_cast<double>(fs.f_bavail);
  return {total - free, free};
}

std::array<uint8_t, 8> numberImage(double d) {
  uint64_t bits = std::bit_cast<uint64_t>(d);
  std::array<uint8_t, 8> image;
  // Shifting makes the order independent of the host's own: 1.0 gives 3F F0 and six zero bytes.
  for (int i = 0; i < 8; ++i) image[i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
  return image;
}

// "  +12x" gives 12, "-5" gives 0, and a text of blanks alone gives 0.
uint32_t repeatCount(std::string_view text) {
  size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return 0;
  bool negative = text[i] == '-';
  if (text[i] == '-' || text[i] == '+') ++i;
  uint64_t n = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Clamping after each digit keeps n * 10 + 9 far inside 64 bits, however many digits follow.
    n = std::min<uint64_t>(n * 10 + static_cast<uint64_t>(text[i] - '0'), INT32_MAX);
  }
  return negative ? 0 : static_cast<uint32_t>(n);
}

void registerFileSystemBuiltins() { registerBuiltins(kFileSystemBuiltins, BuiltinGroup::library); }

}  // namespace korvel
