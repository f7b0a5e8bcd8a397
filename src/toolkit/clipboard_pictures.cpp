#include "toolkit/clipboard_pictures.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <optional>

#include "toolkit/clipboard_buffers.h"
#include "toolkit/clipboard_host.h"
#include "toolkit/toolkit_errors.h"

namespace korvel {

namespace {

constexpr uint32_t kInfoSize = 40;
constexpr size_t kBitsAt = 14;
constexpr size_t kColoursUsedAt = 32;

// Copies with memcpy because a block may start at any address, where a direct 32-bit load could be
// misaligned. There is no bounds test: the caller must know that four bytes follow at that place.
uint32_t wordAt(std::span<const uint8_t> bytes, size_t at) {
  uint32_t v;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

uint16_t halfAt(std::span<const uint8_t> bytes, size_t at) {
  uint16_t v;
  std::memcpy(&v, bytes.data() + at, 2);
  return v;
}

void putWord(std::vector<uint8_t>& bytes, size_t at, uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); }

// Rounds the row's bits up to whole 32-bit words and returns bytes: 3 pixels at 24 bits are 72
// bits, (72 + 31) / 32 = 3 words, so 12 bytes.
uint64_t paddedRow(uint64_t width, uint64_t bits) { return (width * bits + 31) / 32 * 4; }

bool supportedDepth(uint16_t bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Where a block's table and rows are, once its header has been checked against its size.
struct BlockShape {
  int32_t width = 0;
  int32_t height = 0;
  bool topDown = false;
  uint16_t bits = 0;
  uint32_t tableColours = 0;  // entries the pixels can index (indexed depths only)
  uint64_t stride = 0;
  size_t pixelOffset = 0;
};

// The block comes from a program's string and can hold anything: nothing is read that the
// header does not place inside it.
std::optional<BlockShape> blockShapeOf(std::span<const uint8_t> block) {
  // Comes first because the fixed-place reads below need all 40 header bytes.
  if (block.size() < kInfoSize || block.size() > kClipboardPictureLimit) return std::nullopt;
  const auto width = static_cast<int32_t>(wordAt(block, 4));
  const auto height = static_cast<int32_t>(wordAt(block, 8));
  BlockShape shape;
  shape.bits = halfAt(block, kBitsAt);
  if (wordAt(block, 0) != kInfoSize || halfAt(block, 12) != 1 || wordAt(block, 16) != 0) return std::nullopt;
  // INT32_MIN is refused because its negation below does not fit an int32_t.
  if (!supportedDepth(shape.bits) || width <= 0 || height == 0 || height == INT32_MIN) return std::nullopt;
  const uint64_t used = wordAt(block, kColoursUsedAt);
  // A count of 0 means a full table at indexed depths (16 entries at 4 bits) and no table at
  // deeper ones. A count given at 24 bits still moves the pixels back, though its entries are not
  // read.
  const uint64_t colours = used != 0 ? used : (shape.bits <= 8 ? uint64_t{1} << shape.bits : 0);
  shape.width = width;
  shape.height = height < 0 ? -height : height;
  shape.topDown = height < 0;
  shape.stride = paddedRow(static_cast<uint64_t>(width), shape.bits);
  const uint64_t pixelOffset = kInfoSize + 4 * colours;
  // The last row must be there with its padding: 10 by 10 pixels at 24 bits need 40 + 32 * 10 =
  // 360 bytes.
  if (pixelOffset + shape.stride * static_cast<uint64_t>(shape.height) > block.size()) return std::nullopt;
  shape.pixelOffset = static_cast<size_t>(pixelOffset);
  // A table may be longer than the depth can index: 20 colours at 4 bits put the pixels at 40 + 80
  // = 120, but 16 entries are used.
  shape.tableColours = shape.bits <= 8 ? static_cast<uint32_t>(std::min(colours, uint64_t{1} << shape.bits)) : 0;
  return shape;
}

QImage::Format imageFormatFor(uint16_t bits) {
  switch (bits) {
    case 1: return QImage::Format_Mono;
    case 16: return QImage::Format_RGB555;
    case 24: return QImage::Format_BGR888;
    case 32: return QImage::Format_RGB32;
    default: return QImage::Format_Indexed8;
  }
}

// 4-bit rows have no image form of their own; their pixels become bytes, high nibble first.
void copyRowToImage(const uint8_t* from, uchar* to, const BlockShape& shape) {
  const auto width = static_cast<size_t>(shape.width);
  switch (shape.bits) {
    case 4:
      // The byte 0xA3 becomes the two pixels 10 and 3.
      for (size_t x = 0; x < width; x++) to[x] = (from[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0F;
      return;
    case 32:
      for (size_t x = 0; x < width; x++) {
        // The pixel is rebuilt with qRgb, which sets the alpha byte to 255; the block's fourth
        // byte is ignored.
        reinterpret_cast<QRgb*>(to)[x] = qRgb(from[4 * x + 2], from[4 * x + 1], from[4 * x]);
      }
      return;
    // These depths have the same byte order on both sides. Padding is left out: 10 pixels at 1 bit
    // copy (10 + 7) / 8 = 2 bytes.
    default: std::memcpy(to, from, (width * shape.bits + 7) / 8); return;
  }
}

QImage imageOfBlock(std::span<const uint8_t> block, const BlockShape& shape) {
  QImage image(shape.width, shape.height, imageFormatFor(shape.bits));
  if (image.isNull()) return image;
  if (shape.tableColours > 0) {
    QList<QRgb> table;
    for (uint32_t i = 0; i < shape.tableColours; i++) {
      const uint8_t* entry = block.data() + kInfoSize + 4 * size_t{i};
      table.push_back(qRgb(entry[2], entry[1], entry[0]));
    }
    image.setColorTable(table);
  }
  for (int32_t y = 0; y < shape.height; y++) {
    const int64_t stored = shape.topDown ? y : shape.height - 1 - y;
    copyRowToImage(block.data() + shape.pixelOffset + static_cast<uint64_t>(stored) * shape.stride, image.scanLine(y),
                   shape);
  }
  return image;
}

QClipboard* clipboard() { return xp_clip_is_available() ? QGuiApplication::clipboard() : nullptr; }

// The image in one of the forms a block keeps as it is; an indexed image without a table has no
// colours to keep.
QImage blockForm(const QImage& image) {
  switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_Indexed8: return image.colorCount() > 0 ? image : image.convertToFormat(QImage::Format_RGB32);
    case QImage::Format_MonoLSB:
      return image.colorCount() > 0 ? image.convertToFormat(QImage::Format_Mono)
                                    : image.convertToFormat(QImage::Format_RGB32);
    case QImage::Format_RGB555:
    case QImage::Format_BGR888:
    case QImage::Format_RGB32: return image;
    default: return image.convertToFormat(QImage::Format_RGB32);
  }
}

// Expects a format that blockForm returns; the default stands for Format_Indexed8.
uint16_t bitsOf(QImage::Format format) {
  switch (format) {
    case QImage::Format_Mono: return 1;
    case QImage::Format_RGB555: return 16;
    case QImage::Format_BGR888: return 24;
    case QImage::Format_RGB32: return 32;
    default: return 8;
  }
}

void copyRowToBlock(const uchar* from, uint8_t* to, int32_t width, uint16_t bits) {
  const auto w = static_cast<size_t>(width);
  if (bits != 32) {
    std::memcpy(to, from, (w * bits + 7) / 8);
    return;
  }
  for (size_t x = 0; x < w; x++) {
    const QRgb pixel = reinterpret_cast<const QRgb*>(from)[x];
    to[4 * x] = static_cast<uint8_t>(qBlue(pixel));
    to[4 * x + 1] = static_cast<uint8_t>(qGreen(pixel));
    to[4 * x + 2] = static_cast<uint8_t>(qRed(pixel));
    to[4 * x + 3] = 0;
  }
}

// Relies on the block being zero-filled: compression, image size and resolution are not written
// and stay 0. The positive height marks the rows as bottom-up.
void writeInfoHeader(std::vector<uint8_t>& block, const QImage& image, uint16_t bits) {
  putWord(block, 0, kInfoSize);
  putWord(block, 4, static_cast<uint32_t>(image.width()));
  putWord(block, 8, static_cast<uint32_t>(image.height()));
  const uint16_t planes = 1;
  std::memcpy(block.data() + 12, &planes, 2);
  std::memcpy(block.data() + kBitsAt, &bits, 2);
  // The table can be shorter than the depth allows, and a reader finds the pixels by this count.
  putWord(block, kColoursUsedAt, bits <= 8 ? static_cast<uint32_t>(image.colorCount()) : 0);
}

ClipboardPictureKind blockOfImage(const QImage& image, std::vector<uint8_t>& block) {
  const uint16_t bits = bitsOf(image.format());
  const uint64_t colours = bits <= 8 ? static_cast<uint64_t>(image.colorCount()) : 0;
  const uint64_t stride = paddedRow(static_cast<uint64_t>(image.width()), bits);
  const uint64_t size = kInfoSize + 4 * colours + stride * static_cast<uint64_t>(image.height());
  // Tested before the allocation. At 32 bits, 8192 by 8192 pixels alone fill the limit exactly, so
  // the 40 header bytes make that picture too large.
  if (size > kClipboardPictureLimit) return ClipboardPictureKind::tooLarge;
  try {
    // The zero fill also supplies the row padding and the fourth byte of the table entries.
    block.assign(static_cast<size_t>(size), 0);
  } catch (const std::bad_alloc&) {
    block.clear();
    return ClipboardPictureKind::tooLarge;
  }
  writeInfoHeader(block, image, bits);
  for (uint64_t i = 0; i < colours; i++) {
    const QRgb colour = image.color(static_cast<int>(i));
    uint8_t* entry = block.data() + kInfoSize + 4 * i;
    entry[0] = static_cast<uint8_t>(qBlue(colour));
    entry[1] = static_cast<uint8_t>(qGreen(colour));
    entry[2] = static_cast<uint8_t>(qRed(colour));
  }
  const size_t pixels = static_cast<size_t>(kInfoSize + 4 * colours);
  for (int32_t y = 0; y < image.height(); y++) {
    const auto stored = static_cast<uint64_t>(image.height() - 1 - y);
    copyRowToBlock(image.constScanLine(y), block.data() + pixels + stored * stride, image.width(), bits);
  }
  return ClipboardPictureKind::picture;
}

}  // namespace

ClipboardPutKind xp_clip_put_picture(std::span<const uint8_t> block) {
  QClipboard* board = clipboard();
  if (!board) {
    reportToolkitError("xp_clip_put_picture", "clip", ToolkitErrorCode::errorFromSystem);
    return ClipboardPutKind::notTaken;
  }
  const std::optional<BlockShape> shape = blockShapeOf(block);
  if (!shape) {
    reportToolkitError("xp_clip_put_picture", "clip", ToolkitErrorCode::invalidParameter);
    return ClipboardPutKind::invalid;
  }
  const QImage image = imageOfBlock(block, *shape);
  if (image.isNull()) {
    reportToolkitError("xp_clip_put_picture", "clip", ToolkitErrorCode::insufficientMemory);
    return ClipboardPutKind::noMemory;
  }
  board->setImage(image);
  if (!clipboardHoldsImage(image)) {
    reportToolkitError("xp_clip_put_picture", "clip", ToolkitErrorCode::errorFromSystem);
    return ClipboardPutKind::notTaken;
  }
  return ClipboardPutKind::put;
}

ClipboardPictureKind xp_clip_get_picture(std::vector<uint8_t>& block) {
  // Cleared before the first return, so a result of none leaves no earlier picture in the block.
  block.clear();
  QClipboard* board = clipboard();
  const QMimeData* data = board ? board->mimeData() : nullptr;
  if (!data || !data->hasImage()) return ClipboardPictureKind::none;
  const QImage image = blockForm(qvariant_cast<QImage>(data->imageData()));
  // Covers image data that does not yield a QImage, since a null image stays null through
  // blockForm.
  if (image.isNull()) return ClipboardPictureKind::none;
  return blockOfImage(image, block);
}

}  // namespace korvel
