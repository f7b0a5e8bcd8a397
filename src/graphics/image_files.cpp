#include "graphics/image_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "builtins/files_status.h"
#include "graphics/image_bmp.h"
#include "graphics/image_jpeg.h"
#include "graphics/image_palette.h"
#include "graphics/image_png.h"
#include "platform/file_names.h"
#include "platform/file_output.h"
#include "platform/host_devices.h"
#include "platform/host_paths.h"
#include "toolkit/application.h"
#include "vm/dispatch.h"

namespace korvel {

namespace {
bool quietMode = false;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

HostName programFileName(std::string_view text) { return translateName(text.substr(0, text.find('\0'))); }

// The stream of a descriptor that the stream then owns; none when there is no descriptor.
FilePtr streamOf(FdResult opened, const char* mode) {
  if (!opened.fd.valid()) return nullptr;
  FilePtr file(fdopen(opened.fd.get(), mode));
  if (file) opened.fd.release();
  return file;
}

// Only a regular file counts as one that can be opened for reading: a directory opens, but
// reading it fails, and a device holds no picture.
FilePtr openForReading(const HostName& name) {
  FilePtr file = streamOf(openHostName(name, O_RDONLY, 0), "rb");
  struct stat status;
  if (file && (fstat(fileno(file.get()), &status) != 0 || !S_ISREG(status.st_mode))) file.reset();
  return file;
}

// A printer takes no picture: a job of its bytes would print them as text.
UniqueFd createForWriting(const HostName& name) { return openHostName(name, O_WRONLY | O_CREAT | O_TRUNC, 0666).fd; }

// Turns a failed allocation into the program's own out-of-memory error instead of letting the C++
// exception out.
std::vector<uint8_t> allocatedBytes(size_t size) {
  try {
    return std::vector<uint8_t>(size);
  } catch (const std::bad_alloc&) {
    RaiseError(err::kOutOfMemory);
  }
}

// The whole file; 7104 when its size cannot be found or it cannot be read to its end, 5000 when it
// is larger than any record can be.
std::vector<uint8_t> wholeFile(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) RaiseError(err::kWrongFileType);
  const long size = std::ftell(file);
  // ftell reports failure as -1, so the sign is tested before the cast to unsigned below.
  if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) RaiseError(err::kWrongFileType);
  if (static_cast<uint64_t>(size) > kMostImageBytes) RaiseError(err::kOutOfMemory);
  std::vector<uint8_t> bytes = allocatedBytes(static_cast<size_t>(size));
  // An empty file passes, since 0 bytes read equals size 0; with no format named, detection then
  // finds it unknown and decodeAs refuses it.
  if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) RaiseError(err::kWrongFileType);
  return bytes;
}

// Handed to decodeJpeg, which calls it after each row, so messages are handled during a long
// decode.
void processMessagesStep() { ProcessMessages(false); }

// Where an image file comes from, for the message of a file that cannot be decoded.
struct ImageSource {
  std::string_view fileName;  // as the program named it
  int32_t builtin;            // 0 when no built-in reads it
};

// What a program is told of a JPEG libjpeg could not decode: libjpeg's text first, then which
// file it was and which built-in read it, so that the person reading it can find the picture.
std::string undecodableJpeg(const std::string& failure, const ImageSource& source) {
  std::string text = failure + " (file \"" + std::string(source.fileName) + "\"";
  if (source.builtin != 0) text += ", built-in " + std::to_string(source.builtin);
  return text + ")";
}

// libjpeg's failure ends the program only once libjpeg is out of the way, and through the fatal
// path: an end that reported success would hide that the picture was never read.
ImageRecord readJpeg(std::span<const uint8_t> file, const ImageSource& source) {
  const intptr_t colourClass = xp_app_query_attribute(AppAttribute::colourClass, nullptr);
  JpegDecoding decoded = decodeJpeg(file, colourClass, processMessagesStep);
  if (decoded.record) return std::move(*decoded.record);
  FatalError(undecodableJpeg(decoded.failure, source));
}

ImageRecord decodeAs(ImageFormatKind kind, std::span<const uint8_t> file, const ImageSource& source) {
  switch (kind) {
    case ImageFormatKind::bmp: return readBmp(file);
    case ImageFormatKind::png: return readPng(file);
    case ImageFormatKind::jpeg: return readJpeg(file, source);
    case ImageFormatKind::none:
    case ImageFormatKind::unknown: break;
  }
  RaiseError(err::kWrongFileType);
}

bool deviceIndependent(std::span<const uint8_t> bytes) {
  // The size test comes first, so an empty or short string is refused without reading past its
  // end.
  return bytes.size() >= 8 && std::all_of(bytes.begin(), bytes.begin() + 8, [](uint8_t b) { return b == 0; });
}

// The layout of a record handed in by a program or another subsystem.
PixelLayout checkedLayout(std::span<const uint8_t> bytes) {
  if (!deviceIndependent(bytes)) RaiseError(err::kWrongFileType);
  const std::optional<PixelLayout> layout = pixelLayoutOf(bytes);
  if (!layout) RaiseError(err::kWrongFileType);
  return *layout;
}

// The whole file in one go, the close checked too: a disk that takes only part of it is the file
// error of the failure, 9006 "Disk full." for a full disk.
void writeFileBytes(UniqueFd file, const std::vector<uint8_t>& bytes) {
  const int written = writeAll(file.get(), bytes.data(), bytes.size());
  const int closed = closeWritten(std::move(file));
  if (written != 0 || closed != 0) RaiseError(fileErrorFromErrno(written != 0 ? written : closed));
}
}  // namespace

ImageFormatKind imageFormatNamed(std::string_view name) {
  if (name.empty()) return ImageFormatKind::none;
  if (equalIgnoringAsciiCase(name, "MS BMP")) return ImageFormatKind::bmp;
  if (equalIgnoringAsciiCase(name, "PNG")) return ImageFormatKind::png;
  if (equalIgnoringAsciiCase(name, "JPEG")) return ImageFormatKind::jpeg;
  return ImageFormatKind::unknown;
}

ImageFormatKind detectImageFormat(std::span<const uint8_t> head) {
  if (head.size() >= 2 && head[0] == 'B' && head[1] == 'M') return ImageFormatKind::bmp;
  // "JFIF" fills bytes 6 to 9, hence the 10 bytes needed. A JPEG with another marker there, such
  // as an Exif one, is unknown here and can be read only when its format is named.
  if (head.size() >= 10 && std::memcmp(head.data() + 6, "JFIF", 4) == 0) return ImageFormatKind::jpeg;
  if (hasPngSignature(head)) return ImageFormatKind::png;
  return ImageFormatKind::unknown;
}

void setImageQuietMode(bool quiet) { quietMode = quiet; }
bool imageQuietMode() { return quietMode; }

std::optional<ImageRecord> readImage(std::string_view format, std::string_view fileName, bool makePalette,
                                     int32_t builtin) {
  ImageFormatKind kind = imageFormatNamed(format);
  if (kind == ImageFormatKind::unknown) RaiseError(err::kWrongFileType);
  FilePtr file = openForReading(programFileName(fileName));
  if (!file) {
    if (quietMode) return std::nullopt;
    RaiseError(err::kNoSuchFile);
  }
  const std::vector<uint8_t> bytes = wholeFile(file.get());
  file.reset();
  if (kind == ImageFormatKind::none) kind = detectImageFormat(bytes);
  ImageRecord record = decodeAs(kind, bytes, ImageSource{fileName.substr(0, fileName.find('\0')), builtin});
  if (makePalette && kind != ImageFormatKind::png)
    record.setPalette(makeImagePalette(record, *pixelLayoutOf(record.bytes())));
  return record;
}

ImageRecord imageFromString(std::span<const uint8_t> text) {
  // Checked before anything is copied. The layout stays valid for the new record because the bytes
  // are identical.
  const PixelLayout layout = checkedLayout(text);
  std::vector<uint8_t> bytes = allocatedBytes(text.size());
  std::copy(text.begin(), text.end(), bytes.begin());
  ImageRecord record(std::move(bytes));
  record.setPalette(makeImagePalette(record, layout));
  return record;
}

void writeImage(std::string_view format, std::span<const uint8_t> record, std::string_view fileName) {
  UniqueFd file = createForWriting(programFileName(fileName));
  if (!file.valid()) RaiseError(err::kDiskTrouble);
  const ImageFormatKind kind = imageFormatNamed(format);
  if (kind != ImageFormatKind::bmp && kind != ImageFormatKind::png) RaiseError(err::kWrongFileType);
  const PixelLayout layout = checkedLayout(record);
  writeFileBytes(std::move(file), kind == ImageFormatKind::bmp ? bmpFileBytes(record) : pngFileBytes(record, layout));
}

}  // namespace korvel
