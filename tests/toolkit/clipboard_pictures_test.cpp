// Pictures on the clipboard: blocks of every depth come back as they went (4-bit ones as 8-bit
// ones, top-down ones bottom-up), pictures other applications put there become 32-bit blocks, and
// blocks that describe no picture are refused without touching the clipboard.
#include "toolkit/clipboard_pictures.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <cstring>

#include "support/error_capture.h"
#include "toolkit/clipboard_buffers.h"

namespace korvel {
namespace {

using test::ErrorCapture;
using Bytes = std::vector<uint8_t>;

// Writes four bytes in the machine's own byte order. memcpy is used because the offset need not
// suit a uint32_t; the block must already hold at least `at` + 4 bytes.
void putWord(Bytes& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

// A block of `width` x rows.size() pixels of `bits` each, with `colours` table entries (also
// written as colours used) and each row's bytes as given, bottom row first unless topDown.
Bytes block(int32_t width, uint16_t bits, const std::vector<uint32_t>& colours, const std::vector<Bytes>& rows,
            bool topDown = false) {
  // Rows are padded to whole 32-bit words: 3 pixels of 1 bit give (3 + 31) / 32 * 4 = 4 bytes, and
  // 2 pixels of 24 bits give (48 + 31) / 32 * 4 = 8.
  const size_t stride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
  // The header of 40 bytes is followed by the table and then the rows. Everything starts as zero,
  // so header fields not written below, such as the compression at 16, stay zero.
  Bytes b(40 + 4 * colours.size() + stride * rows.size(), 0);
  putWord(b, 0, 40);
  putWord(b, 4, static_cast<uint32_t>(width));
  const auto height = static_cast<int32_t>(rows.size());
  // A negative height marks a top-down block: two rows are written as -2.
  putWord(b, 8, static_cast<uint32_t>(topDown ? -height : height));
  b[12] = 1;
  std::memcpy(b.data() + 14, &bits, 2);
  putWord(b, 32, static_cast<uint32_t>(colours.size()));
  for (size_t i = 0; i < colours.size(); i++) putWord(b, 40 + 4 * i, colours[i]);
  // Rows are stored in the order given; topDown changes only the sign of the height, so the caller
  // must order them to match. In an 8-bit block 2 wide with 3 colours, the second row starts at 40
  // + 12 + 4 = 56. A row must not be longer than the stride.
  for (size_t r = 0; r < rows.size(); r++)
    std::copy(rows[r].begin(), rows[r].end(), b.begin() + static_cast<ptrdiff_t>(40 + 4 * colours.size() + r * stride));
  return b;
}

Bytes pictureOnClipboard() {
  Bytes b;
  EXPECT_EQ(xp_clip_get_picture(b), ClipboardPictureKind::picture);
  return b;
}

TEST(ClipboardPictures, BlocksOfTheDepthsAnImageKeepComeBackAsTheyWent) {
  // The 8-bit case has 3 colours to show that a short table is not filled up to 256. The 16-bit
  // pixels are the words 0x001F, 0x03E0, 0x7C00 and 0x1234, all with the top bit clear, and the
  // fourth byte of each 32-bit pixel is zero.
  struct Case {
    const char* name;
    Bytes picture;
  } cases[] = {
      {"1 bit", block(3, 1, {0x000000, 0xFFFFFF}, {{0xA0, 0, 0, 0}, {0x40, 0, 0, 0}})},
      {"8 bits, 3 colours", block(2, 8, {0x0000FF, 0x00FF00, 0xFF0000}, {{0, 2, 0, 0}, {1, 1, 0, 0}})},
      {"16 bits", block(2, 16, {}, {{0x1F, 0x00, 0xE0, 0x03}, {0x00, 0x7C, 0x34, 0x12}})},
      {"24 bits", block(1, 24, {}, {{1, 2, 3, 0}, {4, 5, 6, 0}})},
      {"32 bits", block(2, 32, {}, {{1, 2, 3, 0, 9, 8, 7, 0}})},
  };
  for (const Case& c : cases) {
    // After a failed put the clipboard would still hold the previous picture, so the test stops
    // instead of comparing that.
    ASSERT_EQ(xp_clip_put_picture(c.picture), ClipboardPutKind::put) << c.name;
    EXPECT_EQ(pictureOnClipboard(), c.picture) << c.name;
  }
}

TEST(ClipboardPictures, FourBitBlocksBecomeEightBitOnesAndTopDownOnesBottomUp) {
  const std::vector<uint32_t> table{0x000000, 0x0000FF, 0x00FF00};
  // The high half of a byte is the left pixel: 0x12 0x00 holds the pixels 1, 2, 0 and 0x21 0x10
  // holds 2, 1, 1. The table comes back with its 3 entries.
  ASSERT_EQ(xp_clip_put_picture(block(3, 4, table, {{0x12, 0x00, 0, 0}, {0x21, 0x10, 0, 0}})), ClipboardPutKind::put);
  EXPECT_EQ(pictureOnClipboard(), block(3, 8, table, {{1, 2, 0, 0}, {2, 1, 1, 0}}));
  const Bytes bottom{1, 2, 3, 0}, top{4, 5, 6, 0};
  ASSERT_EQ(xp_clip_put_picture(block(1, 24, {}, {top, bottom}, true)), ClipboardPutKind::put);
  EXPECT_EQ(pictureOnClipboard(), block(1, 24, {}, {bottom, top}));
}

TEST(ClipboardPictures, ColoursUsedZeroMeansTheWholeTableOfTheDepth) {
  Bytes b = block(1, 1, {0x112233, 0x445566}, {{0x80, 0, 0, 0}});
  // At 1 bit the whole table is 2 entries. The block that comes back has the count written out as
  // 2, as block() does.
  putWord(b, 32, 0);
  ASSERT_EQ(xp_clip_put_picture(b), ClipboardPutKind::put);
  EXPECT_EQ(pictureOnClipboard(), block(1, 1, {0x112233, 0x445566}, {{0x80, 0, 0, 0}}));
}

TEST(ClipboardPictures, OtherApplicationsPicturesBecomeThirtyTwoBitBlocks) {
  QImage argb(2, 1, QImage::Format_ARGB32);
  // Pixels come back as blue, green, red and a zero byte, so 0x10, 0x20, 0x30 is expected as 0x30,
  // 0x20, 0x10, 0; the alpha of 0xFF is not carried over.
  argb.setPixel(0, 0, qRgba(0x10, 0x20, 0x30, 0xFF));
  argb.setPixel(1, 0, qRgba(0xFF, 0x00, 0x80, 0xFF));
  QImage rgb(1, 1, QImage::Format_RGB888);
  rgb.setPixel(0, 0, qRgb(7, 8, 9));
  struct Case {
    QImage image;
    Bytes expected;
  } cases[] = {{argb, block(2, 32, {}, {{0x30, 0x20, 0x10, 0, 0x80, 0x00, 0xFF, 0}})},
               {rgb, block(1, 32, {}, {{9, 8, 7, 0}})}};
  for (const Case& c : cases) {
    QGuiApplication::clipboard()->setImage(c.image);
    EXPECT_EQ(pictureOnClipboard(), c.expected) << "format " << c.image.format();
  }
}

TEST(ClipboardPictures, TextIsNoPicture) {
  QGuiApplication::clipboard()->setText("words");
  // The buffer starts with content to show that a get without a picture empties it.
  Bytes b{1, 2};
  EXPECT_EQ(xp_clip_get_picture(b), ClipboardPictureKind::none);
  EXPECT_TRUE(b.empty());
}

TEST(ClipboardPictures, BlocksThatDescribeNoPictureAreRefusedAndTheClipboardKept) {
  // This block is 40 + 8 + 4 = 52 bytes, and each case below departs from it in one respect.
  const Bytes good = block(2, 8, {0, 0xFFFFFF}, {{0, 1, 0, 0}});
  auto changed = [&](size_t at, uint32_t v) {
    Bytes b = good;
    putWord(b, at, v);
    return b;
  };
  // Planes and bits are 16-bit fields side by side at 12 and 14; a four-byte write to one would
  // also change the other.
  auto halfChanged = [&](size_t at, uint16_t v) {
    Bytes b = good;
    std::memcpy(b.data() + at, &v, 2);
    return b;
  };
  // A third colour or a second row would need 56 bytes where there are 52. The largest values aim
  // at overflow: 0x40000000 pixels of 8 bits are 2^33 bits, which is 0 in 32-bit arithmetic, and
  // 0xFFFFFFFF colours of 4 bytes wrap there as well.
  struct Case {
    const char* name;
    Bytes picture;
  } cases[] = {
      {"shorter than its header", Bytes(good.begin(), good.begin() + 39)},
      {"older header size", changed(0, 12)},
      {"no width", changed(4, 0)},
      {"negative width", changed(4, 0xFFFFFFFF)},
      {"no height", changed(8, 0)},
      {"two planes", halfChanged(12, 2)},
      {"2 bits", halfChanged(14, 2)},
      {"compressed", changed(16, 1)},
      {"more colours than it holds", changed(32, 3)},
      {"colours past any size", changed(32, 0xFFFFFFFF)},
      {"rows cut short", Bytes(good.begin(), good.end() - 1)},
      {"taller than its rows", changed(8, 2)},
      {"wider than its rows", changed(4, 0x40000000)},
  };
  QGuiApplication::clipboard()->setText("kept");
  for (const Case& c : cases) {
    // A new capture for each case, so that the list must hold exactly this case's one error.
    ErrorCapture errors;
    EXPECT_EQ(xp_clip_put_picture(c.picture), ClipboardPutKind::invalid) << c.name;
    EXPECT_EQ(errors.codes(), std::vector<uint32_t>{0x20000007}) << c.name;
    EXPECT_EQ(xp_clip_get_text(), "kept") << c.name;
  }
}

}  // namespace
}  // namespace korvel
