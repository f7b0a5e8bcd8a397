// Toolkit fonts: the record, its native height and the installed fonts the families resolve to.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <cstdlib>
#include <cstring>

#include "support/draw_test_helpers.h"
#include "support/error_capture.h"
#include "toolkit/font.h"
#include "toolkit/font_host.h"

namespace korvel {
namespace {

// Lets a unique_ptr release a font through the toolkit's own destroy call, also when an ASSERT
// leaves a test early.
struct FontDeleter {
  void operator()(ToolkitFont* font) const { xp_font_destroy(font); }
};
using FontPtr = std::unique_ptr<ToolkitFont, FontDeleter>;

// The alias holds for the whole name in any case, not for a prefix: "Fixedsys" is kept as given.
// Names are cut to 255 characters, so 300 letters leave 255.
TEST(Font, FamilyFixedInAnyCaseIsCourierNew) {
  FontPtr font(xp_font_create());
  for (const char* name : {"fixed", "FIXED", "Fixed"}) {
    xp_font_set_family(font.get(), name);
    EXPECT_EQ(font->family, "Courier New") << name;
  }
  xp_font_set_family(font.get(), "Fixedsys");
  EXPECT_EQ(font->family, "Fixedsys");
  const std::string tooLong(300, 'a');
  xp_font_set_family(font.get(), tooLong.c_str());
  EXPECT_EQ(font->family, std::string(255, 'a'));
}

TEST(Font, SettingAFieldClearsTheMappedFlag) {
  test::Canvas canvas;
  FontPtr font(xp_font_create());
  using Setter = void (*)(ToolkitFont*);
  // Lambdas without captures convert to plain function pointers, which lets the three setters
  // share one array.
  const Setter setters[] = {
      [](ToolkitFont* f) { xp_font_set_family(f, "Arial"); },
      [](ToolkitFont* f) { xp_font_set_size(f, 9); },
      [](ToolkitFont* f) { xp_font_set_style(f, kFontBold); },
  };
  for (Setter set : setters) {
    // Each setter clears the flag, so the font is mapped again every round; otherwise the later
    // setters would be tried on a font already unmapped.
    xp_font_map(font.get(), canvas.object());
    ASSERT_TRUE(font->mapped);
    set(font.get());
    EXPECT_FALSE(font->mapped);
  }
  EXPECT_EQ(xp_font_get_size(font.get()), 9);
  EXPECT_EQ(xp_font_get_style(font.get()), kFontBold);
}

// A refused size is reported and leaves the record as it was, so 14 survives both 0 and -3. A null
// font is reported with the same code as a bad size, a null drawing object with another.
TEST(Font, SizeMustBePositive) {
  FontPtr font(xp_font_create());
  xp_font_set_size(font.get(), 14);
  test::ErrorCapture errors;
  xp_font_set_size(font.get(), 0);
  xp_font_set_size(font.get(), -3);
  xp_font_set_size(nullptr, 3);
  xp_font_map(font.get(), nullptr);
  EXPECT_EQ(errors.codes(), (std::vector<uint32_t>{0x20000007, 0x20000007, 0x20000007, 0x20000001}));
  EXPECT_EQ(errors.errors()[0].family, "font");
  EXPECT_EQ(xp_font_get_size(font.get()), 14);
  EXPECT_FALSE(font->mapped);
}

// The height is negative and rounded to the nearest whole pixel: 10 * 96 / 72 = 13.33 gives -13.
// The 3 point case at 84 dpi is exactly 3.5 and gives -4, so halves go away from zero.
TEST(Font, NativeHeightIsMinusSizeTimesDpiOver72Rounded) {
  struct Case {
    int32_t size, dpi, height;
  };
  const Case cases[] = {{12, 96, -16}, {10, 96, -13}, {9, 96, -12}, {7, 96, -9},
                        {8, 300, -33}, {3, 84, -4},   {1, 96, -1},  {72, 72, -72}};
  for (const Case& c : cases) EXPECT_EQ(nativeFontHeight(c.size, c.dpi), c.height) << c.size << "pt at " << c.dpi;
}

TEST(Font, MappingFollowsTheSurfaceResolution) {
  test::Canvas canvas;
  FontPtr font(xp_font_create());
  xp_font_set_family(font.get(), "Times New Roman");
  xp_font_set_size(font.get(), 12);
  xp_font_set_style(font.get(), kFontBold | kFontItalic | kFontUnderline | kFontStrikeout);
  xp_font_map(font.get(), canvas.object());
  EXPECT_EQ(font->native->height, -16);
  EXPECT_EQ(font->native->font.pixelSize(), 16);
  EXPECT_EQ(font->native->font.weight(), QFont::Bold);
  EXPECT_TRUE(font->native->font.italic());
  EXPECT_TRUE(font->native->font.underline());
  EXPECT_TRUE(font->native->font.strikeOut());
  canvas.surface().setDotsPerInch(300);
  // The font is still marked as mapped here, yet mapping again must take up the new resolution: 12
  // * 300 / 72 = 50, where 96 dpi gave 16.
  xp_font_map(font.get(), canvas.object());
  EXPECT_EQ(font->native->height, -50);
}

// QFontInfo reports the font Qt really uses, not the one asked for, so this test needs the
// Liberation fonts on the machine it runs on.
TEST(Font, ClassicFamiliesResolveToTheInstalledFonts) {
  struct Case {
    const char* family;
    const char* installed;
  };
  const Case cases[] = {{"fixed", "Liberation Mono"},
                        {"Courier New", "Liberation Mono"},
                        {"helvetica", "Liberation Sans"},
                        {"Arial", "Liberation Sans"},
                        {"Times New Roman", "Liberation Serif"}};
  test::Canvas canvas;
  for (const Case& c : cases) {
    FontPtr font(xp_font_create());
    xp_font_set_family(font.get(), c.family);
    xp_font_set_size(font.get(), 10);
    xp_font_map(font.get(), canvas.object());
    EXPECT_EQ(QFontInfo(font->native->font).family().toStdString(), c.installed) << c.family;
  }
}

TEST(Font, FamilyListHoldsTheInstalledFamilies) {
  char* names[512] = {};
  const int32_t count = xp_font_get_families(names, 512);
  ASSERT_GT(count, 0);
  bool mono = false;
  for (int32_t i = 0; i < count; i++) {
    mono = mono || std::strcmp(names[i], "Liberation Mono") == 0;
    // The names are allocated one by one and belong to the caller, who frees each with std::free.
    std::free(names[i]);
  }
  EXPECT_TRUE(mono);
  // One slot more than the limit passed: the third must stay null, which shows that the call keeps
  // to the limit.
  char* two[3] = {};
  EXPECT_EQ(xp_font_get_families(two, 2), 2);
  EXPECT_EQ(two[2], nullptr);
  std::free(two[0]);
  std::free(two[1]);
  test::ErrorCapture errors;
  EXPECT_EQ(xp_font_get_families(nullptr, 4), 0);
  EXPECT_EQ(errors.codes(), (std::vector<uint32_t>{0x20000007}));
}

}  // namespace
}  // namespace korvel
