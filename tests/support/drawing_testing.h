// The default window for the drawing tests: shown, white all over, unclipped, drawing with the
// tools and colours it starts with, and put back that way after each test.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "base/errors.h"
#include "graphics/colour_table.h"
#include "graphics/colours.h"
#include "graphics/output_window.h"
#include "support/default_window_testing.h"
#include "toolkit/draw.h"
#include "toolkit/toolkit_object.h"

namespace korvel::test {

inline Colour pixelAt(ToolkitObject* object, int x, int y) {
  return drawableOf(object)->surface().pixel(x, y) & 0xFFFFFF;
}

// How many pixels of `rect` on `object` have the colour.
inline int countIn(ToolkitObject* object, Rect rect, Colour colour) {
  int count = 0;
  for (int y = rect.top; y < rect.bottom; y++) {
    for (int x = rect.left; x < rect.right; x++) count += pixelAt(object, x, y) == colour ? 1 : 0;
  }
  return count;
}

// The code of the run-time error that `run` raises; 0 when it raises none.
inline ErrorCode raisedBy(const std::function<void()>& run) {
  try {
    run();
  } catch (const RuntimeError& e) {
    return e.code();
  }
  return 0;
}

class DrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    record_ = &shownTextWindow();
    reset();
  }
  void TearDown() override { reset(); }

  WindowRecord& record() { return *record_; }
  ToolkitObject* window() { return record_->toolkitWindow; }
  ToolkitObject* pixmap() { return record_->backingPixmap; }
  Rect whole() const { return Rect{0, 0, record_->clientWidth, record_->clientHeight}; }

  DrawTools toolsOf(ToolkitObject* target) {
    DrawTools tools;
    xp_dwin_get_draw_ctools(target, &tools);
    return tools;
  }
  void setTools(const DrawTools& tools) {
    drawOnWindowAndPixmap(*record_, [&](ToolkitObject* target) { xp_dwin_set_draw_ctools(target, &tools); });
  }
  // Both surfaces white, without the tools or the objects' refresh.
  void clearToWhite() {
    drawOnWindowAndPixmap(*record_, [](ToolkitObject* target) { xp_dwin_clear(target, kWhite); });
  }

 private:
  void reset() {
    drawOnWindowAndPixmap(*record_, [](ToolkitObject* target) { xp_dwin_set_clip(target, nullptr); });
    clearToWhite();
    colourTable() = buildColourTable(highestColourNumber(), defaultColours());
    setTools(startTools_);
    record_->flags = kWindowResizable | kWindowCloseBox;
    *record_->pen = PenRecord{1, -1, startTools_.penStyle, startTools_.penPattern};
    *record_->brush = BrushRecord{-1, startTools_.brushPattern};
    record_->foregroundColour = -1;
    record_->backgroundColour = -2;
    record_->backgroundToolkitColour = colourOfNumber(-2);
  }

  WindowRecord* record_ = nullptr;
  // What the default window draws with once it is made: a black pen and no brush on white.
  const DrawTools startTools_ = [] {
    DrawTools tools;
    tools.brushPattern = 1;  // hollow, as the default window starts
    tools.backgroundColour = kWhite;
    return tools;
  }();
};

}  // namespace korvel::test
