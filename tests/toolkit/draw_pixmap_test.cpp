// Pixmaps: their size, their tools and the sizes they refuse.
#include <gtest/gtest.h>

#include "support/draw_test_helpers.h"
#include "support/error_capture.h"

namespace korvel {
namespace {

// Checks that a pixmap is a live object whose clip and white pixels span the requested size, that
// it stops being live once destroyed, and that a size it cannot have gives null plus a reported
// error.
TEST(Pixmap, IsADrawableObjectOfItsSize) {
  ToolkitObject* pixmap = xp_pmap_create(7, 3);
  ASSERT_NE(pixmap, nullptr);
  EXPECT_EQ(pixmap->type, ObjectKind::pixmap);
  EXPECT_EQ(pixmap->pixelWidth, 7);
  EXPECT_EQ(pixmap->pixelHeight, 3);
  Rect clip;
  xp_dwin_get_clip(pixmap, &clip);
  EXPECT_EQ(clip, (Rect{0, 0, 7, 3}));
  EXPECT_EQ(test::picture(pixmap), test::rows(std::vector<std::string>(3, ".......")));
  xp_pmap_destroy(pixmap);
  EXPECT_FALSE(isLiveObject(pixmap));
}

// Drawing on two pixmaps by turns, as on a window and its backing pixmap, then freeing either:
// the freed one is no longer an object, whichever was asked after last.
TEST(Pixmap, APixmapFreedWhileInUseIsNoLongerAnObject) {
  for (int freed = 0; freed < 2; freed++) {
    ToolkitObject* pair[] = {xp_pmap_create(4, 4), xp_pmap_create(4, 4)};
    for (ToolkitObject* pixmap : pair) xp_dwin_clear(pixmap, kBlack);
    xp_pmap_destroy(pair[freed]);
    EXPECT_FALSE(isLiveObject(pair[freed]));
    EXPECT_TRUE(isLiveObject(pair[1 - freed]));
    test::ErrorCapture errors;
    xp_dwin_clear(pair[freed], kWhite);
    EXPECT_EQ(errors.codes(), (std::vector<uint32_t>{0x20000001})) << "drawing on the freed pixmap";
    xp_pmap_destroy(pair[1 - freed]);
    EXPECT_FALSE(isLiveObject(pair[1 - freed]));
  }
}

TEST(Pixmap, RefusesSizesItCannotHave) {
  test::ErrorCapture errors;
  EXPECT_EQ(xp_pmap_create(0, 5), nullptr);
  EXPECT_EQ(xp_pmap_create(5, -1), nullptr);
  // The product is 2^40 pixels, which a 32-bit multiplication would wrap to 0, so the refusal has
  // to come from wider arithmetic.
  EXPECT_EQ(xp_pmap_create(1 << 20, 1 << 20), nullptr);  // a terabyte of pixels
  EXPECT_EQ(errors.codes(), (std::vector<uint32_t>{0x20000006, 0x20000006, 0x20000006}));
  EXPECT_EQ(errors.errors()[0].operation, "xp_pmap_create");
  EXPECT_EQ(errors.errors()[0].family, "pmap");
  EXPECT_EQ(errors.errors()[0].text, "Insufficient memory.");
}

}  // namespace
}  // namespace korvel
