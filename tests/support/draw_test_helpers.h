// Helpers of the drawing tests: a small pixmap to draw on and its pixels as rows of characters.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "toolkit/draw.h"
#include "toolkit/pixmap.h"
#include "toolkit/surface.h"
#include "toolkit/toolkit_object.h"

namespace korvel::test {

// '.' white, '#' black, the legend's letters for other colours, '?' for anything else.
inline std::string picture(ToolkitObject* object, const std::map<Colour, char>& legend = {}) {
  Surface& surface = drawableOf(object)->surface();
  std::string rows;
  for (int y = 0; y < surface.height(); y++) {
    for (int x = 0; x < surface.width(); x++) {
      const Colour c = surface.pixel(x, y);
      auto found = legend.find(c);
      rows += found != legend.end() ? found->second : c == kWhite ? '.' : c == kBlack ? '#' : '?';
    }
    rows += '\n';
  }
  return rows;
}

inline std::string rows(const std::vector<std::string>& lines) {
  std::string joined;
  for (const std::string& line : lines) joined += line + '\n';
  return joined;
}

// A white pixmap with the default tools, freed with the fixture.
class Canvas {
 public:
  explicit Canvas(int width = 10, int height = 10) : object_(xp_pmap_create(width, height)) {}
  ~Canvas() { xp_pmap_destroy(object_); }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  ToolkitObject* object() const { return object_; }
  Surface& surface() const { return drawableOf(object_)->surface(); }
  std::string picture(const std::map<Colour, char>& legend = {}) const { return test::picture(object_, legend); }
  void setTools(const DrawTools& tools) const { xp_dwin_set_draw_ctools(object_, &tools); }

 private:
  ToolkitObject* object_;
};

}  // namespace korvel::test
