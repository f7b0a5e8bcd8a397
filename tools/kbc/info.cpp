#include "info.h"

#include <cstdio>

#include "image/image_format.h"
#include "image_reader.h"
#include "lexer.h"
#include "native_builtins.h"

namespace korvel::kbc {

bool isMessageText(const std::string& text, std::vector<std::pair<std::string, std::string>>& lines);

namespace {

std::string plural(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string fileLine(const Input& input, const Bytes& image) {
  switch (input.kind) {
    case InputKind::source:
      return input.path + ": kbc source, assembled to an image of " + std::to_string(image.size()) + " bytes\n";
    case InputKind::image: return input.path + ": a B-code image of " + std::to_string(image.size()) + " bytes\n";
    case InputKind::bound:
      return input.path + ": a bound program of " + std::to_string(input.fileSize) +
             " bytes: " + std::to_string(input.imageOffset) + " bytes of executable, an image of " +
             std::to_string(image.size()) + " bytes at file offset " + hex(input.imageOffset) + ", the " +
             std::to_string(kTrailerSize) + "-byte trailer\n";
  }
  return "";
}

std::string header(const ImageView& v) {
  std::string out;
  const Bytes& b = v.bytes;
  if (!v.magicOk()) {
    char magic[32];
    std::snprintf(magic, sizeof magic, "%02X %02X %02X %02X", b[0], b[1], b[2], b[3]);
    out += std::string("magic ") + magic + ": no B-code magic; the run-time stops with \"version error\"\n";
  }
  out += "version " + std::to_string(v.version);
  out += v.version == kImageVersion
             ? "\n"
             : " (the run-time loads " + std::to_string(kImageVersion) + " only and stops with \"version error\")\n";
  out += "string constants " + std::to_string(v.sizes[0]) + " bytes, " +
         plural(v.strings.size(), "constant", "constants") + "\n";
  out += "numeric area " + std::to_string(v.sizes[1]) + " bytes, " + plural(v.numbers.size(), "cell", "cells") + "\n";
  out += "string table " + std::to_string(v.sizes[2]) + " bytes, " + plural(v.stringTable.size(), "entry", "entries") +
         "\n";
  out += "routine table " + std::to_string(v.sizes[3]) + " bytes, " + plural(v.blocks.size(), "routine", "routines") +
         "\n";
  out += "code " + std::to_string(v.sizes[4]) + " bytes\n";
  out += "main entry: routine " + std::to_string(v.startRoutine) + ", offset " + std::to_string(v.startOffset);
  bool code = v.startRoutine < v.blocks.size() && v.startOffset >= kCodeStart &&
              v.startOffset < v.blocks[v.startRoutine].length;
  out += code ? "\n" : " (no code of the image: the run-time stops with an internal error)\n";
  return out;
}

std::string messageTables(const ImageView& v) {
  std::string out;
  for (size_t i = 0; i < v.strings.size(); ++i) {
    std::vector<std::pair<std::string, std::string>> lines;
    if (isMessageText(v.strings[i], lines)) {
      out += "message table: string constant " + std::to_string(i) + ", " +
             plural(lines.size(), "message", "messages") + "\n";
    }
  }
  return out;
}

std::string names(const BlockView& block) {
  std::string out;
  for (const LineItem& item : block.lineItems) {
    if (item.kind != LineItem::Kind::Name) continue;
    out += (out.empty() ? "" : ", ") + quoteString(item.name);
  }
  return out;
}

std::string routines(const ImageView& v) {
  std::string out = "routines:\n";
  for (size_t i = 0; i < v.blocks.size(); ++i) {
    const BlockView& b = v.blocks[i];
    out += "  " + std::to_string(i) + ": " + std::to_string(b.length) + " bytes at image offset " + hex(b.base);
    std::string n = names(b);
    out += n.empty() ? ", no line-table names\n" : ", names " + n + "\n";
  }
  return out;
}

// What happens with an image definition of a number the run-time also has natively.
std::string nativeNote(uint32_t n, const NativeBuiltin& native) {
  bool both = n == 13 || n == 14 || n == 94 || n == 356;
  std::string note = "also native (" + std::string(native.name) + ")";
  return note + (both ? ": the native handler runs and hands over to this one"
                      : ": the run-time stops with \"DUP " + std::to_string(n) + "\"");
}

std::string definedBuiltins(const ImageView& v) {
  std::string out;
  size_t count = 0;
  for (uint32_t n = 0; n < kBuiltinCount; ++n) {
    const auto& d = v.builtins[n];
    if (d.entryOffset == 0) continue;
    ++count;
    out += "  " + std::to_string(n) + ": routine " + std::to_string(d.routine) + ", offset " +
           std::to_string(d.entryOffset);
    if (const NativeBuiltin* native = findNativeBuiltin(n)) out += "; " + nativeNote(n, *native);
    out += "\n";
  }
  if (count == 0) return "built-ins defined: none\n";
  return "built-ins defined: " + std::to_string(count) + "\n" + out;
}

}  // namespace

std::string describeImage(const Input& input, const Bytes& image) {
  ImageView v = readImage(image);
  return fileLine(input, image) + header(v) + messageTables(v) + routines(v) + definedBuiltins(v);
}

}  // namespace korvel::kbc
