// A drawable's pixels: a 32-bit RGB surface that every drawable toolkit object owns (a window
// draws into its surface and the widget's paint event copies the surface to the screen; a pixmap
// and a print page are surfaces). Colours are 0x00RRGGBB.
#pragma once

#include <cstdint>
#include <memory>

namespace korvel {

class Surface {
 public:
  Surface(int width, int height);  // filled with white
  ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  // Keeps the pixels that still fit; new area is white.
  void resize(int width, int height);

  // Pixels per inch, which fonts are sized by; 96 unless the surface stands for a printer page.
  int dotsPerInch() const;
  void setDotsPerInch(int dpi);
  // The resolution as the host image holds it, across and down.
  int dotsPerMeterX() const { return dotsPerMeterX_; }
  int dotsPerMeterY() const { return dotsPerMeterY_; }

  // Outside the surface, pixel() is 0 and setPixel() does nothing.
  uint32_t pixel(int x, int y) const;
  void setPixel(int x, int y, uint32_t rgb);

  // The pixels as words 0xFFRRGGBB, row after row, rows stride() words apart: for the drawing
  // code that walks rows. Valid until the surface is resized.
  uint32_t* bits();
  const uint32_t* bits() const;
  int stride() const;

  // The host image behind the surface, for the toolkit's implementation files only (a QImage in
  // Format_RGB32); the header stays free of Qt.
  struct Host;
  Host& host();
  const Host& host() const;

 private:
  std::unique_ptr<Host> host_;
  // The host image's, kept at hand: drawing asks for them with every operation.
  void keepMeasures();
  int width_ = 0;
  int height_ = 0;
  int dotsPerMeterX_ = 0;
  int dotsPerMeterY_ = 0;
};

}  // namespace korvel
