#include "graphics/box_keep.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>
#include <span>
#include <unordered_map>

#include "base/errors.h"
#include "graphics/colour_table.h"
#include "graphics/colours.h"
#include "graphics/image_record.h"
#include "graphics/output_window.h"
#include "graphics/pixel_read.h"
#include "toolkit/application.h"
#include "toolkit/draw_pixels.h"
#include "toolkit/palette.h"

namespace korvel {

namespace {

// With components of 0 to 255 the sum is at most 3 * 255 * 255 = 195075, well inside int32_t.
int32_t squaredDistance(Colour a, Colour b) {
  const Rgb x = componentsOf(a);
  const Rgb y = componentsOf(b);
  const int32_t dr = x.red - y.red, dg = x.green - y.green, db = x.blue - y.blue;
  return dr * dr + dg * dg + db * db;
}

// The colours' low 24 bits as little-endian words, the top byte 0: the loop under every kept
// true-colour box, compiled for each processor as the surface fills are.
[[gnu::always_inline]] inline void copyColourWords(uint8_t* at, const Colour* colours, int32_t count) {
  for (int32_t i = 0; i < count; i++, at += 4) {
    const uint32_t word = colours[i] & 0x00FFFFFF;
    std::memcpy(at, &word, 4);
  }
}
[[gnu::target("avx2")]] void copyColourWordsWide(uint8_t* at, const Colour* colours, int32_t count) {
  copyColourWords(at, colours, count);
}
void copyColourWordsNarrow(uint8_t* at, const Colour* colours, int32_t count) { copyColourWords(at, colours, count); }

using WordCopy = void (*)(uint8_t*, const Colour*, int32_t);
WordCopy chosenWordCopy() {
  static const WordCopy chosen = __builtin_cpu_supports("avx2") ? copyColourWordsWide : copyColourWordsNarrow;
  return chosen;
}

// Writes pixels into a record's rows as the device writes a bitmap's bits: indexed depths through
// the nearest colour of the table, 16 bits as 5-5-5, 24 and 32 bits blue, green, red (and a zero
// byte). Rows are counted from the top and stored bottom-up.
class BoxEncoder {
 public:
  BoxEncoder(std::span<uint8_t> pixels, const PixelLayout& layout, std::span<const Colour> table)
      : pixels_(pixels), layout_(layout), table_(table) {}

  void putRow(int32_t x, int32_t y, const Colour* colours, int32_t count) {
    if (layout_.bitsPerPixel == 32) {
      // Blue, green, red and a zero byte: the colour as a little-endian word.
      uint8_t* at =
          pixels_.data() + static_cast<uint64_t>(layout_.height - 1 - y) * layout_.stride + 4 * static_cast<size_t>(x);
      chosenWordCopy()(at, colours, count);
      if (x == 0 && count == layout_.width) wholeRows_++;
      return;
    }
    for (int32_t i = 0; i < count; i++) put(x + i, y, colours[i] & 0x00FFFFFF);
  }

  // Whether every pixel byte was written: 32-bit rows, each of them whole (they have no padding).
  bool wroteEveryPixel() const { return layout_.bitsPerPixel == 32 && wholeRows_ == layout_.height; }

  void put(int32_t x, int32_t y, Colour colour) {
    // Flips the row: in a box 3 high, y = 0 lands in stored row 2 and y = 2 in row 0. x and y
    // count from the box's own corner and must lie inside it, as nothing here checks them.
    uint8_t* row = pixels_.data() + static_cast<uint64_t>(layout_.height - 1 - y) * layout_.stride;
    const auto ux = static_cast<size_t>(x);
    switch (layout_.bitsPerPixel) {
      // The leftmost pixel takes the highest bit: x = 10 goes to byte 1, shifted by 5. Bits are
      // ORed in, here and at 4 bits, so the bytes must start at zero and each pixel be put once.
      case 1: row[ux / 8] |= static_cast<uint8_t>(nearestIndex(colour) << (7 - ux % 8)); return;
      case 4: row[ux / 2] |= static_cast<uint8_t>(nearestIndex(colour) << (ux % 2 == 0 ? 4 : 0)); return;
      case 8: row[ux] = nearestIndex(colour); return;
      case 16: return putFiveFiveFive(row + 2 * ux, colour);
      case 24: return putBlueGreenRed(row + 3 * ux, colour);
      case 32: return putBlueGreenRed(row + 4 * ux, colour);
      default: return;
    }
  }

 private:
  static void putBlueGreenRed(uint8_t* at, Colour colour) {
    at[0] = static_cast<uint8_t>(colour);
    at[1] = static_cast<uint8_t>(colour >> 8);
    at[2] = static_cast<uint8_t>(colour >> 16);
  }

  static void putFiveFiveFive(uint8_t* at, Colour colour) {
    // Keeps the top five bits of each component: 0xFF8040 gives 31, 16 and 8, so v is 0x7E08,
    // stored low byte first as 08 7E.
    const uint32_t v = ((colour >> 19) & 0x1F) << 10 | ((colour >> 11) & 0x1F) << 5 | ((colour >> 3) & 0x1F);
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
  }

  // The first table entry closest to the colour; a window holds few colours, so each is looked up
  // once.
  uint8_t nearestIndex(Colour colour) {
    if (const auto found = nearest_.find(colour); found != nearest_.end()) return found->second;
    size_t best = 0;
    for (size_t i = 1; i < table_.size(); i++) {
      // The strict comparison lets the lowest index win a tie, so black padding at the table's end
      // never displaces an equal earlier entry.
      if (squaredDistance(table_[i], colour) < squaredDistance(table_[best], colour)) best = i;
    }
    const auto index = static_cast<uint8_t>(best);
    nearest_.emplace(colour, index);
    return index;
  }

  std::span<uint8_t> pixels_;
  PixelLayout layout_;
  std::span<const Colour> table_;
  std::unordered_map<Colour, uint8_t> nearest_;
  int32_t wholeRows_ = 0;
};

void putRow(void* encoder, int32_t x, int32_t y, const uint32_t* colours, int32_t count) {
  static_cast<BoxEncoder*>(encoder)->putRow(x, y, colours, count);
}

// The rectangle's record in a format: its pixel layout (rows bottom-up) and the sizes of its parts.
struct BoxShape {
  PixelLayout layout;
  uint32_t tableSize = 0;
  uint32_t pixelSize = 0;
  size_t total() const { return kImageHeaderSize + size_t{tableSize} + pixelSize; }
};

// None for a rectangle of no width or height; 5000 for one whose record would be too large.
std::optional<BoxShape> boxShapeOf(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const BoxFormat& format) {
  // Widened before adding 1, so x2 = INT32_MAX does not overflow. Corners are included: 10 to 19
  // is 10 wide.
  const int64_t width = int64_t{x2} + 1 - x1;
  const int64_t height = int64_t{y2} + 1 - y1;
  if (width < 1 || height < 1) return std::nullopt;
  const uint64_t stride = paddedRowBytes(static_cast<uint64_t>(width), format.bitsPerPixel);
  const uint64_t pixelSize = stride * static_cast<uint64_t>(height);
  const uint64_t tableSize = uint64_t{4} * format.colours;
  // The width and height tests are needed besides the size test: the 64-bit product can wrap for
  // extents beyond INT32_MAX, but not within them at up to 32 bits per pixel. The narrowing casts
  // below rely on this check.
  if (width > INT32_MAX || height > INT32_MAX || kImageHeaderSize + tableSize + pixelSize > kMostImageBytes) {
    RaiseError(err::kOutOfMemory);
  }
  BoxShape shape;
  shape.layout.width = static_cast<int32_t>(width);
  shape.layout.height = static_cast<int32_t>(height);
  shape.layout.bitsPerPixel = format.bitsPerPixel;
  shape.layout.stride = stride;
  shape.layout.tableColours = format.colours;
  shape.layout.pixelOffset = kImageHeaderSize + tableSize;
  shape.tableSize = static_cast<uint32_t>(tableSize);
  shape.pixelSize = static_cast<uint32_t>(pixelSize);
  return shape;
}

// Rows bottom-up, no compression, and the colour count as colours used.
ImageHeader boxHeader(const BoxShape& shape) {
  ImageHeader h{};
  h.width = shape.layout.width;
  h.height = shape.layout.height;
  h.colourTableSize = shape.tableSize;
  h.pixelDataSize = shape.pixelSize;
  h.info.size = kInfoHeaderSize;
  h.info.width = shape.layout.width;
  h.info.height = shape.layout.height;
  h.info.planes = 1;
  h.info.bitsPerPixel = shape.layout.bitsPerPixel;
  // Must agree with colourTableSize / 4, or pictureBlockOf refuses the record for the clipboard.
  h.info.coloursUsed = shape.layout.tableColours;
  return h;
}

void writeTable(std::span<uint8_t> bytes, std::span<const Colour> colours) {
  for (size_t i = 0; i < colours.size(); i++) {
    uint8_t* entry = bytes.data() + kImageHeaderSize + 4 * i;
    entry[0] = static_cast<uint8_t>(colours[i]);
    entry[1] = static_cast<uint8_t>(colours[i] >> 8);
    entry[2] = static_cast<uint8_t>(colours[i] >> 16);
  }
}
}  // namespace

BoxFormat boxFormatFor(intptr_t colourClass, int32_t deviceBitsPerPixel) {
  switch (colourClass) {
    case 0: return BoxFormat{1, 2};
    case 1:
    case 2: return BoxFormat{4, 16};
    // Without table entries, pixels must be stored as direct colour, never through nearestIndex.
    case 5: return BoxFormat{static_cast<uint16_t>(deviceBitsPerPixel), 0};
    default: return BoxFormat{8, 256};
  }
}

BoxFormat displayBoxFormat() {
  return boxFormatFor(xp_app_query_attribute(AppAttribute::colourClass, nullptr), kSurfaceDepth);
}

std::vector<Colour> boxTableColours(const BoxFormat& format) {
  std::vector<Colour> table(format.colours, kBlack);
  if (table.empty()) return table;
  const PalettePtr system(xp_palet_create(static_cast<int32_t>(PaletteKind::system)));
  const size_t wanted = std::min<size_t>(table.size(), static_cast<size_t>(std::max(highestColourNumber(), 0)) + 1);
  if (wanted > 0) xp_palet_get_colors(system.get(), table.data(), static_cast<int32_t>(wanted));
  return table;
}

namespace {
// The record of the rectangle at (x1, y1) in `bytes`, shape.total() of them and all zero.
void writeBox(std::span<uint8_t> bytes, ToolkitObject* source, int32_t x1, int32_t y1, const BoxShape& shape,
              const BoxFormat& format) {
  writeImageHeader(bytes, boxHeader(shape));
  const std::vector<Colour> table = boxTableColours(format);
  writeTable(bytes, table);
  BoxEncoder encoder(bytes.subspan(shape.layout.pixelOffset), shape.layout, table);
  xp_dwin_read_pixel_rows(source, x1, y1, shape.layout.width, shape.layout.height, putRow, &encoder);
}

// The same in bytes that may hold anything. A true-colour box lying wholly on the surface has every
// byte written, so it is kept without clearing them first; any other is cleared and read again.
void writeBoxOver(std::span<uint8_t> bytes, ToolkitObject* source, int32_t x1, int32_t y1, const BoxShape& shape,
                  const BoxFormat& format) {
  if (format.bitsPerPixel == 32 && format.colours == 0) {
    std::fill_n(bytes.begin(), shape.layout.pixelOffset, uint8_t{0});
    writeImageHeader(bytes, boxHeader(shape));
    BoxEncoder encoder(bytes.subspan(shape.layout.pixelOffset), shape.layout, {});
    xp_dwin_read_pixel_rows(source, x1, y1, shape.layout.width, shape.layout.height, putRow, &encoder);
    if (encoder.wroteEveryPixel()) return;
  }
  std::fill(bytes.begin(), bytes.end(), uint8_t{0});
  writeBox(bytes, source, x1, y1, shape, format);
}
}  // namespace

std::vector<uint8_t> keepBox(ToolkitObject* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                             const BoxFormat& format) {
  const std::optional<BoxShape> shape = boxShapeOf(x1, y1, x2, y2, format);
  if (!shape) return {};
  std::vector<uint8_t> bytes = newRecordBytes(shape->total(), boxHeader(*shape));
  writeBox(bytes, source, x1, y1, *shape, format);
  return bytes;
}

void keepBoxOfCurrentWindow(int32_t x1, int32_t y1, int32_t x2, int32_t y2, StringSlot* result) {
  WindowRecord& record = currentWindowRecord();
  ToolkitObject* source = drawingSurfaceOf(record);
  showDefaultWindowStep();
  if (source == nullptr) return;
  const BoxFormat format = displayBoxFormat();
  const std::optional<BoxShape> shape = boxShapeOf(x1, y1, x2, y2, format);
  if (!shape) {
    StringFromBytes(result, nullptr, 0);
    return;
  }
  // Written straight into the result: a box is often kept many times over.
  const auto length = static_cast<uint32_t>(shape->total());
  StringValue* value = StringFresh(result, length);
  value->length = length;
  writeBoxOver(std::span<uint8_t>(value->bytes(), length), source, x1, y1, *shape, format);
}

}  // namespace korvel
