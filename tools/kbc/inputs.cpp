#include "inputs.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "image/image_format.h"
#include "image_reader.h"

namespace korvel::kbc {

namespace {

// Source is told from the first bytes of a file: text never holds a NUL.
constexpr size_t kHeadSize = 4096;

bool startsWithMagic(const Bytes& bytes) { return bytes.size() >= 4 && std::memcmp(bytes.data(), kImageMagic, 4) == 0; }

class FileReader {
 public:
  explicit FileReader(const std::string& path) : path_(path), in_(path, std::ios::binary) {
    if (!in_) fail(std::strerror(errno));
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) fail("it is a directory");
    in_.seekg(0, std::ios::end);
    size_ = static_cast<uint64_t>(in_.tellg());
  }
  uint64_t size() const { return size_; }
  Bytes read(uint64_t offset, uint64_t length) {
    Bytes out(length);
    in_.seekg(static_cast<std::streamoff>(offset));
    in_.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(length));
    if (static_cast<uint64_t>(in_.gcount()) != length) fail("the file ends early");
    return out;
  }
  [[noreturn]] void fail(const std::string& why) const { throw InputError("cannot read " + path_ + ": " + why); }

 private:
  std::string path_;
  std::ifstream in_;
  uint64_t size_ = 0;
};

std::string magicText(const Bytes& image) {
  std::string out;
  for (size_t i = 0; i < 4 && i < image.size(); ++i) out += (i ? " " : "") + hexByte(image[i]);
  return out;
}

Input boundProgram(FileReader& file, const std::string& path, BoundImage bound) {
  Bytes trailer = file.read(file.size() - kTrailerSize, kTrailerSize);
  uint32_t length = readLe32(trailer.data());
  uint64_t available = file.size() - kTrailerSize;
  if (length > available) {
    throw InputError(path + ": its trailer gives an image of " + std::to_string(length) + " bytes, but only " +
                     std::to_string(available) + " bytes precede the trailer");
  }
  Input input;
  input.kind = InputKind::bound;
  input.path = path;
  input.fileSize = file.size();
  input.imageOffset = available - length;
  input.bytes = file.read(input.imageOffset, length);
  if (bound == BoundImage::checked) checkImage(path, input.bytes);
  return input;
}

}  // namespace

bool looksLikeSource(const std::string& path, const Bytes& head) {
  if (std::filesystem::path(path).extension() == ".kbs") return true;
  if (startsWithMagic(head)) return false;
  return std::memchr(head.data(), 0, std::min(head.size(), kHeadSize)) == nullptr;
}

bool endsInTrailer(const Bytes& tail) {
  constexpr size_t magic = sizeof kTrailerMagic;  // with its NUL
  return tail.size() >= kTrailerSize && std::memcmp(tail.data() + tail.size() - magic, kTrailerMagic, magic) == 0;
}

void checkImage(const std::string& path, const Bytes& image) {
  std::string what = path + ": the image behind its trailer ";
  if (!startsWithMagic(image)) {
    throw InputError(what + "is no B-code image: it starts with " + magicText(image) + ", not " +
                     magicText(Bytes(std::begin(kImageMagic), std::end(kImageMagic))));
  }
  uint32_t version = image.size() >= 8 ? readLe32(image.data() + 4) : 0;
  if (version != kImageVersion) {
    throw InputError(what + "has version " + std::to_string(version) + "; the run-time loads version " +
                     std::to_string(kImageVersion));
  }
  ImageView view;
  try {
    view = readImage(image);
  } catch (const FormatError& e) {
    throw InputError(what + "is malformed: image offset " + hex(e.offset()) + ": " + e.what());
  }
  auto isCode = [&](uint32_t routine, uint32_t offset) {
    return routine < view.blocks.size() && offset >= kCodeStart && offset < view.blocks[routine].length;
  };
  if (!isCode(view.startRoutine, view.startOffset)) {
    throw InputError(what + "has no main entry: routine " + std::to_string(view.startRoutine) + ", offset " +
                     std::to_string(view.startOffset) + " is no code of its " + std::to_string(view.blocks.size()) +
                     " routines");
  }
  for (uint32_t n = 0; n < kBuiltinCount; ++n) {
    const auto& d = view.builtins[n];
    if (d.entryOffset && !isCode(d.routine, d.entryOffset)) {
      throw InputError(what + "defines built-in " + std::to_string(n) + " at routine " + std::to_string(d.routine) +
                       ", offset " + std::to_string(d.entryOffset) + ", which is no code of the image");
    }
  }
  uint64_t regions = uint64_t{view.sizes[1]} + view.sizes[2];
  if (view.region2Offset > regions || view.region3BackOffset > regions) {
    throw InputError(what + "has region offsets " + std::to_string(view.region2Offset) + " and " +
                     std::to_string(view.region3BackOffset) + " outside its numeric area and string table");
  }
  // As the loader checks them: each entry must leave room for a whole constant in the area.
  for (size_t k = 0; k < view.stringTable.size(); ++k) {
    uint64_t at = uint64_t{view.stringTable[k]} - 4;
    bool ok = view.stringTable[k] >= 4 && at + 8 <= view.sizes[0] &&
              at + 8 + readLe32(image.data() + kStringAreaOffset + at + 4) <= view.sizes[0];
    if (!ok) throw InputError(what + "has a string table entry " + std::to_string(k) + " that names no constant");
  }
}

Input readInput(const std::string& path, BoundImage bound) {
  FileReader file(path);
  Bytes head = file.read(0, std::min<uint64_t>(file.size(), kHeadSize));
  Input input;
  input.path = path;
  input.fileSize = file.size();
  if (looksLikeSource(path, head)) {
    input.kind = InputKind::source;
    input.bytes = file.read(0, file.size());
    return input;
  }
  if (!startsWithMagic(head) && file.size() >= kTrailerSize &&
      endsInTrailer(file.read(file.size() - kTrailerSize, kTrailerSize))) {
    return boundProgram(file, path, bound);
  }
  input.kind = InputKind::image;
  input.bytes = file.read(0, file.size());
  if (startsWithMagic(head)) return input;
  try {
    readImage(input.bytes);
  } catch (const FormatError&) {
    throw InputError(path +
                     " is neither kbc source, a B-code image nor a bound program: it does not start with "
                     "the image magic, and it does not end in the 14-byte trailer of a bound program");
  }
  return input;
}

}  // namespace korvel::kbc
