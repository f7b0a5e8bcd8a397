// Block transfers onto a drawable and reading its pixels back: the raster operations' functions,
// where the source lands, what lies beyond the source, the clip, the operations that never read
// the source, refused operations, coordinates far off the surface; and the reads that stop at the
// surface's edge.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <vector>

#include "support/box_testing.h"
#include "support/draw_test_helpers.h"
#include "support/error_capture.h"
#include "toolkit/draw_pixels.h"
#include "toolkit/raster_operation.h"

namespace korvel {
namespace {

using test::Canvas;
using test::rows;

// A source of letters, counting how often it is read.
struct LetterSource {
  // The rows of the picture, one letter per pixel. The width is taken from the first row, so there
  // must be at least one row and all of them need the same length.
  std::vector<std::string> lines;
  // The reader gets the source through a pointer to const, so the counter has to be mutable to be
  // raised there.
  mutable int reads = 0;

  // The image holds the address of this source and copies none of its letters, so the source has
  // to outlive every transfer made from the image.
  SourceImage image() const {
    return SourceImage{static_cast<int32_t>(lines.at(0).size()), static_cast<int32_t>(lines.size()), read, this};
  }
  static uint32_t read(const void* p, int32_t x, int32_t y) {
    const auto* source = static_cast<const LetterSource*>(p);
    source->reads++;
    // Each at() throws on a position outside the image. A transfer that asks for such a pixel,
    // instead of filling in black itself, makes the test fail rather than read stray memory.
    return test::letterColours().at(source->lines.at(static_cast<size_t>(y)).at(static_cast<size_t>(x)));
  }
};

constexpr uint32_t kAllSixteen[] = {rop::kBlackness,    rop::kSrcAnd,          rop::kSrcErase,    rop::kNotSrcAndDst,
                                    rop::kDst,          rop::kSrcInvert,       rop::kSrcPaint,    rop::kNotSrcErase,
                                    rop::kNotSrcXorDst, rop::kDstInvert,       rop::kSrcOrNotDst, rop::kNotSrcCopy,
                                    rop::kMergePaint,   rop::kNotSrcAndNotDst, rop::kWhiteness,   rop::kSrcCopy};

TEST(RasterOperation, EachCodeComputesTheTruthTableItCarries) {
  // Source bits 11001100 against destination bits 10101010 run through every combination twice,
  // so the result of an operation that ignores the pattern is its own function byte.
  for (uint32_t code : kAllSixteen) {
    // The third byte of a code is its truth table. For SRCAND it is 0x88, and 0xCC & 0xAA is also
    // 0x88; the factor 0x010101 repeats that byte in all three colour channels.
    const uint32_t function = (code >> 16) & 0xFF;
    EXPECT_TRUE(ignoresPattern(code)) << std::hex << code;
    EXPECT_EQ(applyRasterOperation(code, 0xCCCCCC, 0xAAAAAA), function * 0x010101) << std::hex << code;
  }
}

TEST(RasterOperation, WorksOnTheColourBitsAsTheyAre) {
  // The operations work bit by bit on the 24 colour bits. With kSrcInvert, 0x123456 and 0x0F0F0F
  // give 0x1D3B59, as 12^0F is 1D, 34^0F is 3B and 56^0F is 59. Inverting must leave the byte
  // above the colour at zero, as kNotSrcCopy shows with 0x00FFFF.
  struct Case {
    uint32_t code;
    Colour source, destination, result;
  } cases[] = {
      {rop::kSrcCopy, 0x123456, 0xABCDEF, 0x123456},   {rop::kDst, 0x123456, 0xABCDEF, 0xABCDEF},
      {rop::kSrcInvert, 0x123456, 0x0F0F0F, 0x1D3B59}, {rop::kNotSrcCopy, 0xFF0000, 0x000000, 0x00FFFF},
      {rop::kDstInvert, 0xFFFFFF, 0x0000FF, 0xFFFF00}, {rop::kSrcAnd, 0xFF00FF, 0x00FFFF, 0x0000FF},
      {rop::kSrcPaint, 0xFF0000, 0x0000FF, 0xFF00FF},  {rop::kBlackness, 0xFFFFFF, 0xFFFFFF, 0x000000},
      {rop::kWhiteness, 0x000000, 0x000000, 0xFFFFFF},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(applyRasterOperation(c.code, c.source, c.destination), c.result) << std::hex << c.code;
  }
}

TEST(RasterOperation, KnowsWhichOperationsReadTheSourceOrNeedAPattern) {
  for (uint32_t code : kAllSixteen) {
    // Four of the sixteen results don't depend on the source: all black, all white, the
    // destination as it is, and the destination inverted. For the other twelve readsSource must
    // say true.
    const bool sourceFree =
        code == rop::kBlackness || code == rop::kDst || code == rop::kDstInvert || code == rop::kWhiteness;
    EXPECT_EQ(readsSource(code), !sourceFree) << std::hex << code;
  }
  EXPECT_FALSE(ignoresPattern(0x00F00021));  // PATCOPY
  EXPECT_FALSE(ignoresPattern(0x005A0049));  // PATINVERT
}

TEST(Blit, PutsTheAreaAtTheTargetAndStretchesIt) {
  const LetterSource source{{"RG", "B#"}};
  Canvas canvas(6, 5);
  xp_dwin_draw_blit(canvas.object(), source.image(), SourceArea{0, 0, 2, 2}, StretchTarget{1, 0, 2, 2}, rop::kSrcCopy);
  // Only the right column of the source, stretched three times over.
  xp_dwin_draw_blit(canvas.object(), source.image(), SourceArea{1, 0, 1, 2}, StretchTarget{3, 2, 3, 3}, rop::kSrcCopy);
  // In the second transfer two source rows fill three target rows. Target row t takes source row t
  // * 2 / 3 rounded down, so rows 0 and 1 show G and row 2 shows black.
  EXPECT_EQ(canvas.picture(test::letterLegend()), rows({".RG...", ".B#...", "...GGG", "...GGG", "...###"}));
}

TEST(Blit, AreaBeyondTheImageReadsBlack) {
  const LetterSource source{{".."}};
  Canvas canvas(4, 2);
  // The area covers columns -1 to 2 and rows 0 to 1, but the image has only columns 0 and 1 in row
  // 0. The outer columns and the whole second row become black; they are not skipped, or the white
  // canvas would show through.
  xp_dwin_draw_blit(canvas.object(), source.image(), SourceArea{-1, 0, 4, 2}, StretchTarget{0, 0, 4, 2}, rop::kSrcCopy);
  EXPECT_EQ(canvas.picture(), rows({"#..#", "####"}));
}

TEST(Blit, StaysInsideTheClip) {
  const LetterSource source{{"###", "###", "###"}};
  Canvas canvas(5, 5);
  // Right and bottom are exclusive, so the clip leaves columns 2 and 3 of row 2. The target covers
  // columns and rows 1 to 3, which makes those two pixels the only ones painted.
  const Rect clip{2, 2, 4, 3};
  xp_dwin_set_clip(canvas.object(), &clip);
  xp_dwin_draw_blit(canvas.object(), source.image(), SourceArea{0, 0, 3, 3}, StretchTarget{1, 1, 3, 3}, rop::kSrcCopy);
  EXPECT_EQ(canvas.picture(), rows({".....", ".....", "..##.", ".....", "....."}));
}

TEST(Blit, CombinesWithTheDestinationAndXorTwiceRestoresIt) {
  const LetterSource source{{"R.#"}};
  Canvas canvas(3, 1);
  xp_dwin_clear(canvas.object(), kBlack);
  // Clearing respects the clip, so a clip of one pixel is used to colour just the left one blue.
  // The clip is lifted again before the transfers, which have to reach all three pixels.
  const Rect left{0, 0, 1, 1};
  xp_dwin_set_clip(canvas.object(), &left);
  xp_dwin_clear(canvas.object(), test::kBlue);
  xp_dwin_set_clip(canvas.object(), nullptr);
  const std::string before = canvas.picture(test::letterLegend());  // "B##"
  xp_dwin_draw_blit(canvas.object(), source.image(), SourceArea{0, 0, 3, 1}, StretchTarget{0, 0, 3, 1},
                    rop::kSrcInvert);
  // Blue with red gives magenta, black with white gives white, and black with black stays black.
  // Applying the same source again cancels each change, because x ^ s ^ s is x.
  EXPECT_EQ(canvas.picture(test::letterLegend()), rows({"M.#"}));
  xp_dwin_draw_blit(canvas.object(), source.image(), SourceArea{0, 0, 3, 1}, StretchTarget{0, 0, 3, 1},
                    rop::kSrcInvert);
  EXPECT_EQ(canvas.picture(test::letterLegend()), before);
}

TEST(Blit, OperationsWithoutASourceNeverReadIt) {
  const LetterSource source{{"RR", "RR"}};
  Canvas canvas(3, 3);
  xp_dwin_draw_blit(canvas.object(), source.image(), SourceArea{0, 0, 2, 2}, StretchTarget{0, 0, 2, 2},
                    rop::kDstInvert);
  xp_dwin_draw_blit(canvas.object(), source.image(), SourceArea{0, 0, 2, 2}, StretchTarget{1, 1, 2, 2},
                    rop::kBlackness);
  // The count must stay 0, not merely small, so that these operations also work with a source
  // whose pixels can't be had. The first call turns the upper left 2 by 2 block black, the second
  // blackens the block one pixel further right and down.
  EXPECT_EQ(source.reads, 0);
  EXPECT_EQ(canvas.picture(), rows({"##.", "###", ".##"}));
}

TEST(Blit, RefusesPatternOperationsAndMissingReaders) {
  const LetterSource source{{"R"}};
  Canvas canvas(2, 2);
  test::ErrorCapture errors;
  const SourceArea pixel{0, 0, 1, 1};
  const StretchTarget corner{0, 0, 1, 1};
  EXPECT_FALSE(xp_dwin_draw_blit(canvas.object(), source.image(), pixel, corner, 0x00F00021));  // PATCOPY
  EXPECT_FALSE(xp_dwin_draw_blit(canvas.object(), SourceImage{1, 1, nullptr, nullptr}, pixel, corner, rop::kSrcCopy));
  EXPECT_FALSE(xp_dwin_draw_blit(nullptr, source.image(), pixel, corner, rop::kSrcCopy));
  EXPECT_EQ(errors.codes(), (std::vector<uint32_t>{0x20000007, 0x20000007, 0x20000001}));
  // The canvas is still white, so a refused call is turned down before it has painted anything.
  EXPECT_EQ(canvas.picture(), rows({"..", ".."}));
}

TEST(Blit, FarCoordinatesAndHugeTargetsAreSafe) {
  const LetterSource source{{"R"}};
  Canvas canvas(3, 3);
  const auto blit = [&](const SourceArea& area, const StretchTarget& target) {
    return xp_dwin_draw_blit(canvas.object(), source.image(), area, target, rop::kSrcCopy);
  };
  EXPECT_TRUE(blit(SourceArea{0, 0, 1, 1}, StretchTarget{INT32_MIN, INT32_MIN, 1, 1}));
  // The right edge lies at INT32_MAX + 1, which doesn't fit 32 bits. A sum taken in int32_t could
  // wrap to a negative number and make the target look as if it crossed the surface.
  EXPECT_TRUE(blit(SourceArea{0, 0, 1, 1}, StretchTarget{INT32_MAX, 0, 1, 1}));
  EXPECT_TRUE(blit(SourceArea{0, 0, 1, 1}, StretchTarget{0, 0, (int64_t{1} << 32) + 1, 1}));  // wider than 2^32
  EXPECT_TRUE(blit(SourceArea{0, 0, 0, 1}, StretchTarget{0, 0, 1, 1}));
  // A width of 2^32 + 1 cut to 32 bits would be 1 and paint the corner pixel red, so the white
  // canvas rules that out. The area of width 0 draws nothing either and must not lead to a
  // division by zero.
  EXPECT_EQ(canvas.picture(test::letterLegend()), rows({"...", "...", "..."}));
  // 2^32 destination pixels from far to the left: the surface's row shows, in the first, the
  // image's one pixel, and in the second a part of an area 2^31 - 1 pixels wide that lies beyond
  // the image.
  EXPECT_TRUE(blit(SourceArea{0, 0, 1, 1}, StretchTarget{INT32_MIN, 0, int64_t{1} << 32, 1}));
  // Surface column 0 lies 2^31 pixels into a target 2^32 wide, which is the middle. The matching
  // source column is about 2^30, far beyond the image's single pixel, so the row turns black. The
  // product needs 64 bits.
  EXPECT_TRUE(blit(SourceArea{0, 0, INT32_MAX, 1}, StretchTarget{INT32_MIN, 1, int64_t{1} << 32, 1}));
  EXPECT_EQ(canvas.picture(test::letterLegend()), rows({"RRR", "###", "..."}));
}

// An image of words with noise in their top bytes, read a pixel, a row or a word run at a time.
struct WordSource {
  int32_t width = 0;
  int32_t height = 0;
  // The pixels row after row without gaps: pixel x, y is at index y * width + x. The top byte of
  // each word is noise and no part of the colour.
  std::vector<uint32_t> words;

  SourceImage image(bool asWords) const {
    // With no word reader in the last place, the transfer has to fetch its colours through row.
    // The same image can thus be sent both ways and the results compared.
    return SourceImage{width, height, pixel, this, row, asWords ? wordsAt : nullptr};
  }
  static uint32_t pixel(const void* p, int32_t x, int32_t y) {
    const auto* s = static_cast<const WordSource*>(p);
    return s->words.at(static_cast<size_t>(y * s->width + x)) & 0x00FFFFFF;
  }
  static void row(const void* p, int32_t x, int32_t y, int32_t count, uint32_t* colours) {
    for (int32_t i = 0; i < count; i++) colours[i] = pixel(p, x + i, y);
  }
  // Hands out a pointer straight into the vector, with the noise still in the top bytes, while
  // pixel and row mask it off. The two ways agree only if that byte has no effect on the pixels.
  // The pointer holds as long as the vector isn't changed.
  static const uint32_t* wordsAt(const void* p, int32_t x, int32_t y) {
    const auto* s = static_cast<const WordSource*>(p);
    return s->words.data() + y * s->width + x;
  }
};

// Every operation, targets that hang over the image's and the surface's edges, clipped or not:
// the words read straight give the pixels the colours read by rows give.
TEST(Blit, AnImageReadAsWordsGivesThePixelsItsRowsGive) {
  // The fixed seed gives the same numbers on every run, so a round named in a failure message can
  // be repeated.
  std::mt19937 random(99);
  auto below = [&](int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); };
  for (int round = 0; round < 400; round++) {
    WordSource source{1 + below(12), 1 + below(9), {}};
    for (int i = 0; i < source.width * source.height; i++) source.words.push_back(random());
    const uint32_t operation = kAllSixteen[below(16)];
    // The area starts between -2 and 2 and can be larger than the image, so it often hangs over an
    // edge. The target takes the same width and height, so nothing is stretched in these rounds.
    const SourceArea area{below(5) - 2, below(5) - 2, 1 + below(12), 1 + below(9)};
    const StretchTarget target{below(14) - 3, below(14) - 3, area.width, area.height};
    // Left and top lie between 0 and 5, right and bottom between 6 and 11, so the clip is never
    // empty and always leaves part of the surface open.
    const Rect clip{below(6), below(6), 6 + below(6), 6 + below(6)};
    const bool clipped = below(2) == 0;
    Canvas byWords(12, 12);
    Canvas byRows(12, 12);
    for (int y = 0; y < 12; y++) {
      for (int x = 0; x < 12; x++) {
        // Both canvases get the same random pixels, because many operations mix the source with
        // what is already there. On a plain white canvas some mistakes in that mixing would go
        // unnoticed.
        const Colour noise = random() & 0x00FFFFFF;
        byWords.surface().setPixel(x, y, noise);
        byRows.surface().setPixel(x, y, noise);
      }
    }
    for (Canvas* canvas : {&byWords, &byRows}) {
      if (clipped) xp_dwin_set_clip(canvas->object(), &clip);
      ASSERT_TRUE(xp_dwin_draw_blit(canvas->object(), source.image(canvas == &byWords), area, target, operation));
    }
    for (int y = 0; y < 12; y++) {
      for (int x = 0; x < 12; x++) {
        ASSERT_EQ(byWords.surface().pixel(x, y), byRows.surface().pixel(x, y))
            << "round " << round << " operation " << std::hex << operation << std::dec << " at " << x << "," << y;
      }
    }
  }
}

TEST(ReadPixels, HandsOverOnlyWhatLiesOnTheSurfaceWhateverTheClip) {
  Canvas canvas(3, 2);
  // This clip holds the single pixel 2, 1, so the clear colours only that one red and leaves the
  // other five white.
  const Rect corner{2, 1, 3, 2};
  xp_dwin_set_clip(canvas.object(), &corner);
  xp_dwin_clear(canvas.object(), test::kRed);
  // An empty clip shuts out all drawing. The reads below must still return pixels, since the clip
  // limits what is painted and not what is read.
  const Rect none{0, 0, 0, 0};
  xp_dwin_set_clip(canvas.object(), &none);
  struct Seen {
    int32_t x, y;
    uint32_t colour;
  };
  std::vector<Seen> seen;
  const PixelSink sink = [](void* to, int32_t x, int32_t y, uint32_t colour) {
    static_cast<std::vector<Seen>*>(to)->push_back(Seen{x, y, colour});
  };
  // The read starts at column 1 and asks for 5 by 5, but a 3 by 2 surface has only columns 1 and 2
  // and rows 0 and 1 there, four pixels in all. The sink's coordinates count from the start of the
  // read, so the red pixel 2, 1 arrives as 1, 1.
  EXPECT_TRUE(xp_dwin_read_pixels(canvas.object(), 1, 0, 5, 5, sink, &seen));
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].x, 0);
  EXPECT_EQ(seen[0].y, 0);
  EXPECT_EQ(seen[0].colour, kWhite);
  EXPECT_EQ(seen[3].x, 1);
  EXPECT_EQ(seen[3].y, 1);
  EXPECT_EQ(seen[3].colour, test::kRed);
  seen.clear();
  // From INT32_MIN a width of INT32_MAX ends at -1, just short of the surface. Such a read and one
  // with a negative width both succeed without calling the sink.
  EXPECT_TRUE(xp_dwin_read_pixels(canvas.object(), INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, sink, &seen));
  EXPECT_TRUE(xp_dwin_read_pixels(canvas.object(), 0, 0, -1, 2, sink, &seen));
  EXPECT_TRUE(seen.empty());
}

}  // namespace
}  // namespace korvel
