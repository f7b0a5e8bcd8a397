// Built-in 509: text comes back exactly, pictures kept from a window come back with their header,
// colour table and pixels, and options, types and picture strings that are wrong raise their
// errors without touching the clipboard.
#include "graphics/clipboard.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <cstring>

#include "graphics/box_keep.h"
#include "support/box_testing.h"
#include "support/draw_test_helpers.h"
#include "support/value_testing.h"
#include "toolkit/clipboard_buffers.h"

namespace korvel {
namespace {

using korvel::testing::raisedBy;
using korvel::testing::Var;
using test::Bytes;
using test::wordAt;

class Clipboard : public korvel::testing::BlockBalanceTest {};

void putBytes(Var& data, const Bytes& bytes) {
  StringFromBytes(data.slot(), bytes.data(), static_cast<uint32_t>(bytes.size()));
}

Bytes bytesOf(Var& data) {
  const std::string text = data.text();
  return Bytes(text.begin(), text.end());
}

// A 3 x 2 box of a painted canvas, kept in `format`.
Bytes keptBox(const BoxFormat& format) {
  test::Canvas canvas(4, 3);
  const char* rows[] = {"RGB.", "#YC.", "...."};
  for (int y = 0; y < 3; y++) {
    for (int x = 0; x < 4; x++) canvas.surface().setPixel(x, y, test::letterColours().at(rows[y][x]));
  }
  return keepBox(canvas.object(), 0, 0, 2, 1, format);
}

TEST_F(Clipboard, TextPutComesBackExactlyUpToAnyZeroByte) {
  struct Case {
    std::string put, got;
  } cases[] = {{"abc", "abc"},
               {"one\r\ntwo\n", "one\r\ntwo\n"},
               {std::string("ab\0cd", 5), "ab"},
               {"caf\xE9 \xA3"
                "5 \xFF",
                "caf\xE9 \xA3"
                "5 \xFF"}};  // the upper half of the 8-bit set
  for (const Case& c : cases) {
    Var data;
    StringFromBytes(data.slot(), c.put.data(), static_cast<uint32_t>(c.put.size()));
    clipboardOperation("put", "text", data.slot());
    EXPECT_EQ(clipboardBlockCount(), 0u) << "blocks released once the text is on the clipboard";
    Var back("old");
    clipboardOperation("GET", "", back.slot());
    EXPECT_EQ(back.text(), c.got);
  }
}

// The clipboard holds the characters of the programs' code page, Windows-1252, so that other
// applications paste a euro sign and curly quotes; text they put there comes back in the code
// page, a character it cannot hold as "?".
TEST_F(Clipboard, TextIsTheCodePagesCharactersOnTheClipboard) {
  Var put(
      "\x93"
      "5 \x80\x94 \x96 \xE9");
  clipboardOperation("put", "text", put.slot());
  EXPECT_EQ(QGuiApplication::clipboard()->text(), u"\u201C5 \u20AC\u201D \u2013 \u00E9");
  QGuiApplication::clipboard()->setText(QString::fromUtf16(u"\u201EAnf\u00FChrung\u201C \u20AC \u65E5\u672C"));
  Var got;
  clipboardOperation("get", "text", got.slot());
  EXPECT_EQ(got.text(),
            "\x84"
            "Anf\xFChrung\x93 \x80 ??");
}

TEST_F(Clipboard, EmptyTextPutsNothingAndAPictureIsNoText) {
  Var text("kept");
  clipboardOperation("PUT", "TEXT", text.slot());
  Var empty;
  clipboardOperation("put", "text", empty.slot());
  Var back;
  clipboardOperation("get", "text", back.slot());
  EXPECT_EQ(back.text(), "kept");
  QGuiApplication::clipboard()->setImage(QImage(2, 2, QImage::Format_RGB32));
  Var old("old");
  clipboardOperation("get", "text", old.slot());
  EXPECT_EQ(old.text(), "");
}

// The string of a picture got is 40 bytes longer than a kept box: the block counts from the
// information header, and the string is the block's size + 64.
TEST_F(Clipboard, AKeptBoxComesBackWithItsHeaderColourTableAndPixels) {
  for (const BoxFormat format : {BoxFormat{32, 0}, BoxFormat{24, 0}, BoxFormat{8, 256}, BoxFormat{1, 2}}) {
    const Bytes box = keptBox(format);
    Var picture;
    putBytes(picture, box);
    clipboardOperation("put", "pict", picture.slot());
    Var back;
    clipboardOperation("get", "PICT", back.slot());
    const Bytes got = bytesOf(back);
    ASSERT_EQ(got.size(), box.size() + 40) << format.bitsPerPixel << " bits";
    EXPECT_TRUE(std::equal(box.begin(), box.end(), got.begin())) << format.bitsPerPixel << " bits";
    EXPECT_TRUE(
        std::all_of(got.begin() + static_cast<ptrdiff_t>(box.size()), got.end(), [](uint8_t b) { return b == 0; }));
  }
}

TEST_F(Clipboard, GettingAPictureWhenThereIsNoneLeavesTheData) {
  Var text("words");
  clipboardOperation("put", "text", text.slot());
  Var data("unchanged");
  clipboardOperation("get", "pict", data.slot());
  EXPECT_EQ(data.text(), "unchanged");
}

TEST_F(Clipboard, OptionsAndTypesOutsideTheirWordsRaise) {
  struct Case {
    const char* option;
    const char* type;
    ErrorCode code;
  } cases[] = {{"", "text", -11210},    {"", "bmp", -11210},    {"Get", "text", -11210}, {"copy", "", -11210},
               {"get", "Text", -11211}, {"put", "bmp", -11211}, {"GET", "pict ", -11211}};
  for (const Case& c : cases) {
    Var data("x");
    EXPECT_EQ(raisedBy([&] { clipboardOperation(c.option, c.type, data.slot()); }), c.code)
        << '"' << c.option << "\" \"" << c.type << '"';
  }
}

TEST_F(Clipboard, APictureStringThatIsNoImageRaisesAndLeavesTheClipboard) {
  const Bytes box = keptBox(BoxFormat{32, 0});
  auto changed = [&](size_t at, uint32_t v) {
    Bytes b = box;
    test::putWord(b, at, v);
    return b;
  };
  struct Case {
    const char* name;
    Bytes string;
  } cases[] = {
      {"empty", {}},
      {"shorter than the information header", Bytes(box.begin(), box.begin() + 20)},
      {"device-dependent form", changed(0, 1)},
      {"pixels past its end", Bytes(box.begin(), box.end() - 1)},
      {"no width", changed(8, 0)},
      {"a header naming colours the string has no table for", changed(56, 2)},
  };
  Var text("kept");
  clipboardOperation("put", "text", text.slot());
  for (const Case& c : cases) {
    Var picture;
    putBytes(picture, c.string);
    EXPECT_EQ(raisedBy([&] { clipboardOperation("put", "pict", picture.slot()); }), err::kWrongFileType) << c.name;
    EXPECT_EQ(xp_clip_get_text(), "kept") << c.name;
  }
}

// A put is read back: a clipboard that did not keep what was put (a window system that refused the
// application's ownership) is an error the program sees, not data lost silently.
TEST_F(Clipboard, APutTheClipboardDidNotKeepRaises) {
  struct Case {
    const char* type;
    Bytes data;
    ErrorCode code;
  } cases[] = {
      {"text", Bytes{'a', 'b', 'c'}, -11215},       // "Error putting text onto clipboard."
      {"pict", keptBox(BoxFormat{24, 0}), -11214},  // "Error opening clipboard for writing."
  };
  for (const Case& c : cases) {
    Var data;
    putBytes(data, c.data);
    setClipboardRefusesPutsForTests(true);
    EXPECT_EQ(raisedBy([&] { clipboardOperation("put", c.type, data.slot()); }), c.code) << c.type;
    setClipboardRefusesPutsForTests(false);
    EXPECT_EQ(clipboardBlockCount(), 0u) << "blocks released after a failed put";
    EXPECT_EQ(raisedBy([&] { clipboardOperation("put", c.type, data.slot()); }), 0)
        << c.type << " put once the clipboard keeps it";
  }
}

TEST(ClipboardBlock, TheImageStringTakesItsTableSizeFromTheHeader) {
  auto blockOf = [](uint16_t bits, uint32_t coloursUsed, size_t size) {
    Bytes b(size, 0);
    test::putWord(b, 0, 40);
    test::putWord(b, 4, 3);
    test::putWord(b, 8, 2);
    std::memcpy(b.data() + 14, &bits, 2);
    test::putWord(b, 32, coloursUsed);
    return b;
  };
  struct Case {
    uint16_t bits;
    uint32_t coloursUsed;
    size_t size;
    uint32_t tableSize;
  } cases[] = {{8, 0, 1100, 1024}, {8, 5, 100, 20}, {4, 0, 120, 64}, {24, 0, 64, 0}, {32, 3, 64, 12}};
  for (const Case& c : cases) {
    const std::optional<Bytes> image = imageStringOfBlock(blockOf(c.bits, c.coloursUsed, c.size));
    ASSERT_TRUE(image) << c.bits << " bits";
    ASSERT_EQ(image->size(), c.size + 64);
    EXPECT_EQ(wordAt(*image, 0), 0u);
    EXPECT_EQ(wordAt(*image, 8), 3u);
    EXPECT_EQ(wordAt(*image, 12), 2u);
    EXPECT_EQ(wordAt(*image, 16), c.tableSize);
    EXPECT_EQ(wordAt(*image, 20), c.size - 40 - c.tableSize);
    EXPECT_EQ(wordAt(*image, 24), 40u) << "the block follows from byte 24";
  }
  EXPECT_FALSE(imageStringOfBlock(blockOf(8, 0, 1000))) << "a table longer than the block";
  EXPECT_FALSE(imageStringOfBlock(Bytes(39, 0)));
}

}  // namespace
}  // namespace korvel
