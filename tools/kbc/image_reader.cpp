#include "image_reader.h"

#include <algorithm>

#include "image/image_format.h"

namespace korvel::kbc {

// readImage does not call this, so an image with another magic is still read; a caller that cares
// has to ask. It needs at least as many bytes as the magic has.
bool ImageView::magicOk() const { return std::equal(std::begin(kImageMagic), std::end(kImageMagic), bytes.begin()); }

namespace {

[[noreturn]] void fail(size_t offset, const std::string& what) { throw FormatError(offset, what); }

void readHeader(ImageView& v) {
  const Bytes& b = v.bytes;
  if (b.size() < kStringAreaOffset) {
    fail(b.size(), "an image is at least " + std::to_string(kStringAreaOffset) + " bytes; this one has " +
                       std::to_string(b.size()));
  }
  v.version = readLe32(&b[4]);
  uint64_t total = kStringAreaOffset;
  static const char* names[] = {"stringAreaSize", "numericAreaSize", "stringTableSize", "routineTableSize", "codeSize"};
  for (int i = 0; i < 5; ++i) {
    v.sizes[i] = readLe32(&b[8 + 4 * i]);
    total += v.sizes[i];
    if (i >= 1 && i <= 3 && v.sizes[i] % (i == 1 ? 8 : 4) != 0) {
      fail(8 + 4 * i, std::string("header ") + names[i] + " " + std::to_string(v.sizes[i]) + " is not a multiple of " +
                          (i == 1 ? "8" : "4"));
    }
  }
  if (total != b.size()) {
    fail(8, "the header's area sizes add up to " + std::to_string(total) + " bytes, but the image has " +
                std::to_string(b.size()));
  }
  v.startOffset = readLe16(&b[28]);
  v.startRoutine = readLe16(&b[30]);
  v.region2Offset = readLe32(&b[32]);
  v.region3BackOffset = readLe32(&b[36]);
  for (uint32_t n = 0; n < kBuiltinCount; ++n) {
    v.builtins[n].entryOffset = readLe16(&b[kBuiltinDefinitionOffset + 4 * n]);
    v.builtins[n].routine = readLe16(&b[kBuiltinDefinitionOffset + 4 * n + 2]);
  }
}

// A string record is a 4-byte word that is not kept, a 4-byte length, the text, and padding to a
// multiple of 4. With length 5 the text takes (5 + 3) & ~3 = 8 bytes, so the next record starts 16
// bytes after this one.
void readConstants(ImageView& v) {
  const Bytes& b = v.bytes;
  uint32_t end = kStringAreaOffset + v.sizes[0];
  Cursor in(b.data(), kStringAreaOffset, end);
  while (!in.atEnd()) {
    uint32_t at = static_cast<uint32_t>(in.pos());
    if (end - at < 8) fail(at, "string constant area ends inside a record header");
    uint32_t length = readLe32(&b[at + 4]);
    // Compared by subtraction, since at + 8 + length could overflow; the check above keeps the
    // right side from going below zero.
    if (length > end - at - 8) fail(at, "string constant of " + std::to_string(length) + " bytes runs past its area");
    v.stringOffsets.push_back(at - kStringAreaOffset);
    v.strings.emplace_back(reinterpret_cast<const char*>(&b[at + 8]), length);
    uint32_t next = at + 8 + ((length + 3) & ~3u);
    // The last record may lack its padding, so the step is held at the end of the area.
    in.seek(std::min(next, end));
  }
  uint32_t numeric = end;
  for (uint32_t at = numeric; at < numeric + v.sizes[1]; at += 8) {
    v.numbers.push_back(readLe32(&b[at]) | (uint64_t{readLe32(&b[at + 4])} << 32));
  }
  v.stringTableOffset = numeric + v.sizes[1];
  for (uint32_t at = v.stringTableOffset; at < v.stringTableOffset + v.sizes[2]; at += 4) {
    v.stringTable.push_back(readLe32(&b[at]));
  }
  // The routine table lies between the string table and the code; readBlocks reads it.
  v.codeArea = v.stringTableOffset + v.sizes[2] + v.sizes[3];
}

// Sections run from their offset to the next section's offset (or the body's end); the code runs
// from the section words to the first section.
void readSections(ImageView& v, BlockView& blk) {
  const Bytes& b = v.bytes;
  for (int i = 0; i < 7; ++i) blk.sections[i] = readLe16(&b[blk.base + 2 * i]);
  std::vector<uint32_t> starts{blk.length};
  for (int i = 0; i < 7; ++i) {
    uint16_t s = blk.sections[i];
    if (s == 0) continue;
    if (s > blk.length)
      fail(blk.base + 2 * i, "section offset " + std::to_string(s) + " lies beyond the block body (" +
                                 std::to_string(blk.length) + " bytes)");
    if (s >= kCodeStart) starts.push_back(s);
  }
  std::sort(starts.begin(), starts.end());
  blk.codeEnd = starts.front();
  auto extent = [&](uint16_t s) -> uint32_t {
    auto next = std::upper_bound(starts.begin(), starts.end(), static_cast<uint32_t>(s));
    return next == starts.end() ? 0 : *next - s;
  };
  for (int k = 0; k < kTableCount; ++k) {
    uint16_t s = blk.sections[k];
    if (s < kCodeStart) continue;
    blk.tablePresent[k] = true;
    for (uint32_t at = s; at + 4 <= s + extent(s); at += 4) {
      blk.tables[k].push_back({readLe16(&b[blk.base + at]), readLe16(&b[blk.base + at + 2])});
    }
  }
  if (uint16_t s = blk.sections[kCallTableSection]; s >= kCodeStart) {
    blk.callsPresent = true;
    for (uint32_t at = s; at + 4 <= s + extent(s); at += 4) {
      blk.calls.push_back({readLe16(&b[blk.base + at]), readLe16(&b[blk.base + at + 2])});
    }
  }
  uint16_t lt = blk.sections[kLineTableSection];
  if (lt < kCodeStart)
    fail(blk.base + 10, "the line table offset " + std::to_string(lt) + " points into the section words");
  Cursor lines(b.data(), blk.base + lt, blk.base + blk.length);
  try {
    blk.lineItems = decodeLineTable(lines);
  } catch (const FormatError& e) {
    fail(e.offset(), "line table runs past the end of its block without an end marker");
  }
  blk.lineTableEnd = static_cast<uint32_t>(lines.pos() - blk.base);
  blk.lineTableLimit = lt + extent(lt);
  if (uint16_t s = blk.sections[kSharedChannelSection]; s != 0) {
    Cursor sc(b.data(), blk.base + s, blk.base + blk.length);
    SharedChannels t;
    int8_t count = static_cast<int8_t>(sc.u8());
    t.kind = sc.u8();
    t.first = static_cast<int16_t>(sc.u8() | (sc.u8() << 8));
    for (int i = 0; i < count; ++i) t.channels.push_back(static_cast<int16_t>(sc.u8() | (sc.u8() << 8)));
    blk.sharedChannels = t;
  }
}

void readBlocks(ImageView& v) {
  const Bytes& b = v.bytes;
  uint32_t table = v.stringTableOffset + v.sizes[2];
  uint32_t codeEnd = v.codeArea + v.sizes[4];
  for (uint32_t i = 0; i < v.sizes[3] / 4; ++i) {
    BlockView blk;
    size_t entryAt = table + 4 * i;
    blk.lengthField = readLe32(&b[entryAt]);
    // In 64 bits: an entry near 2^32 would wrap past the end of the code area in 32.
    if (blk.lengthField < uint64_t{v.codeArea} + 4 || uint64_t{blk.lengthField} + 4 > codeEnd) {
      fail(entryAt, "routine " + std::to_string(i) + " is said to start at " + hex(blk.lengthField) +
                        ", outside the code area " + hex(v.codeArea) + ".." + hex(codeEnd));
    }
    blk.refCount = readLe32(&b[blk.lengthField - 4]);
    blk.length = readLe32(&b[blk.lengthField]);
    blk.base = blk.lengthField + 4;
    if (blk.length > codeEnd - blk.base)
      fail(blk.lengthField, "routine " + std::to_string(i) + " body of " + std::to_string(blk.length) +
                                " bytes runs past the code area");
    if (blk.length < kCodeStart)
      fail(blk.lengthField, "routine " + std::to_string(i) + " body is shorter than its 14 bytes of section words");
    readSections(v, blk);
    v.blocks.push_back(std::move(blk));
  }
}

}  // namespace

ImageView readImage(const Bytes& bytes) {
  ImageView v;
  v.bytes = bytes;
  readHeader(v);
  readConstants(v);
  readBlocks(v);
  return v;
}

std::optional<size_t> stringRecordOf(const ImageView& image, size_t k) {
  if (k >= image.stringTable.size()) return std::nullopt;
  uint32_t v = image.stringTable[k];
  // A table entry holds the record's offset plus 4, so 20 refers to the record at 16. Offsets were
  // collected in rising order, which the binary search needs. For v below 4 the subtraction wraps,
  // and the next line rejects it.
  auto it = std::lower_bound(image.stringOffsets.begin(), image.stringOffsets.end(), v - 4);
  if (v < 4 || it == image.stringOffsets.end() || *it != v - 4) return std::nullopt;
  return static_cast<size_t>(it - image.stringOffsets.begin());
}

}  // namespace korvel::kbc
