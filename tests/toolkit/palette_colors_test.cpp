// Palettes: the built-in tables and the rules of reading and adding colours.
#include <gtest/gtest.h>

#include "support/draw_test_helpers.h"
#include "support/error_capture.h"
#include "toolkit/palette.h"

namespace korvel {
namespace {

// The palette tests create a palette by kind number, read its table back into a vector and compare
// colours or sizes. This deleter lets a unique_ptr release the record through xp_palet_destroy,
// even when an assertion leaves the test early. Added colours go behind the built-in ones, so the
// tests can predict their indexes. Refused calls return 0 or nothing, and their codes are
// collected by an ErrorCapture.
struct PaletteDeleter {
  void operator()(ToolkitPalette* p) const { xp_palet_destroy(p); }
};
using PalettePtr = std::unique_ptr<ToolkitPalette, PaletteDeleter>;

// Reads up to count colours and trims the vector to the number the call returns. The buffer has
// 1000 places, so count must not exceed that; the largest built-in table here has 256.
std::vector<Colour> colours(const ToolkitPalette* palette, int32_t count = 1000) {
  std::vector<Colour> read(1000);
  read.resize(static_cast<size_t>(xp_palet_get_colors(palette, read.data(), count)));
  return read;
}

TEST(Palette, SixteenStandardColoursInOrder) {
  PalettePtr palette(xp_palet_create(3));
  EXPECT_EQ(colours(palette.get()),
            (std::vector<Colour>{0xFFFFFF, 0x000000, 0xBBBBBB, 0x777777, 0x333333, 0xFBF205, 0xFF6402, 0xDC0806,
                                 0xF10884, 0x4600A4, 0x0000D3, 0x02AAEA, 0x1FB614, 0x006411, 0x552C05, 0x907039}));
}

TEST(Palette, KindsAndTheirSizes) {
  struct Case {
    int32_t kind;
    size_t size;
  };
  // Only kind 3 is short, and kind 0 still gives a full table.
  for (const Case& c : {Case{1, 256}, Case{2, 256}, Case{3, 16}, Case{4, 256}, Case{5, 256}, Case{0, 256}}) {
    PalettePtr palette(xp_palet_create(c.kind));
    const std::vector<Colour> table = colours(palette.get());
    EXPECT_EQ(table.size(), c.size) << "kind " << c.kind;
  }
  // The standard table starts with white, black and greys.
  PalettePtr standard(xp_palet_create(1));
  const std::vector<Colour> table = colours(standard.get(), 5);
  EXPECT_EQ(table, (std::vector<Colour>{0xFFFFFF, 0x000000, 0xBBBBBB, 0x777777, 0x333333}));
  // The second table is a different one.
  PalettePtr second(xp_palet_create(4));
  // Both tables have 256 entries, so a difference must lie in the colours and not in the length.
  EXPECT_NE(colours(second.get()), colours(standard.get()));
}

TEST(Palette, SetAppendsOnlyColoursNotThereYet) {
  PalettePtr palette(xp_palet_create(3));
  const Colour present[] = {0x777777};
  EXPECT_EQ(xp_palet_set_colors(palette.get(), present, 1), 0);
  const Colour some[] = {0x123456, 0xFFFFFF, 0x123456, 0xABCDEF};
  // 0x123456 is new and takes index 16, 0xFFFFFF is already at index 0, the second 0x123456 now
  // finds the first, and 0xABCDEF takes index 17. Two were added, so 2 is returned.
  EXPECT_EQ(xp_palet_set_colors(palette.get(), some, 4), 2);
  const std::vector<Colour> table = colours(palette.get());
  ASSERT_EQ(table.size(), 18u);
  EXPECT_EQ(table[16], 0x123456u);
  EXPECT_EQ(table[17], 0xABCDEFu);
  EXPECT_EQ(colours(palette.get(), 3).size(), 3u);
  EXPECT_EQ(colours(palette.get(), 0).size(), 0u);
}

TEST(Palette, SelectedPaletteOutlivesTheRecord) {
  test::Canvas canvas;
  // A raw pointer, because the test destroys the record itself and a PalettePtr would destroy it a
  // second time.
  ToolkitPalette* palette = xp_palet_create(3);
  xp_vobj_set_palet(canvas.object(), palette);
  xp_palet_destroy(palette);
  const auto& selected = drawableOf(canvas.object())->drawState().palette;
  ASSERT_TRUE(selected);
  EXPECT_EQ(selected->size(), 16u);
}

TEST(Palette, Errors) {
  PalettePtr palette(xp_palet_create(3));
  test::ErrorCapture errors;
  Colour buffer[4];
  EXPECT_EQ(xp_palet_get_colors(nullptr, buffer, 4), 0);
  EXPECT_EQ(xp_palet_get_colors(palette.get(), nullptr, 4), 0);
  EXPECT_EQ(xp_palet_set_colors(palette.get(), buffer, -1), 0);
  xp_vobj_set_palet(nullptr, palette.get());
  // The null palette, the null buffer and the negative count share one code. The null object has
  // another, reported under the family of the object call.
  EXPECT_EQ(errors.codes(), (std::vector<uint32_t>{0x20000007, 0x20000007, 0x20000007, 0x20000001}));
  EXPECT_EQ(errors.errors()[0].family, "palet");
  EXPECT_EQ(errors.errors()[3].family, "vobj");
}

}  // namespace
}  // namespace korvel
