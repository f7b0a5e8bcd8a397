#include "toolkit/surface.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "toolkit/surface_host.h"

namespace korvel {

namespace {
constexpr double kMetresPerInch = 0.0254;

QImage whiteImage(int width, int height, int dpi = 96) {
  QImage image(width > 0 ? width : 1, height > 0 ? height : 1, QImage::Format_RGB32);
  image.fill(0xFFFFFFFF);
  image.setDotsPerMeterX(static_cast<int>(std::lround(dpi / kMetresPerInch)));
  image.setDotsPerMeterY(static_cast<int>(std::lround(dpi / kMetresPerInch)));
  return image;
}
}  // namespace

Surface::Surface(int width, int height) : host_(std::make_unique<Host>(Host{whiteImage(width, height)})) {
  keepMeasures();
}

Surface::~Surface() = default;


void Surface::resize(int width, int height) {
  if (width == this->width() && height == this->height()) return;
  QImage grown = whiteImage(width, height, dotsPerInch());
  const int rows = std::min(grown.height(), this->height());
  const auto rowBytes = static_cast<size_t>(std::min(grown.width(), this->width())) * 4;
  for (int y = 0; y < rows; y++) std::memcpy(grown.scanLine(y), host_->image.constScanLine(y), rowBytes);
  host_->image = std::move(grown);
  keepMeasures();
}

void Surface::keepMeasures() {
  width_ = host_->image.width();
  height_ = host_->image.height();
  dotsPerMeterX_ = host_->image.dotsPerMeterX();
  dotsPerMeterY_ = host_->image.dotsPerMeterY();
}

int Surface::dotsPerInch() const {
  return static_cast<int>(std::lround(host_->image.dotsPerMeterY() * kMetresPerInch));
}

void Surface::setDotsPerInch(int dpi) {
  if (dpi <= 0) return;
  host_->image.setDotsPerMeterX(static_cast<int>(std::lround(dpi / kMetresPerInch)));
  host_->image.setDotsPerMeterY(static_cast<int>(std::lround(dpi / kMetresPerInch)));
  keepMeasures();
}

uint32_t Surface::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width() || y >= height()) return 0;
  return host_->image.pixel(x, y) & 0x00FFFFFF;
}

void Surface::setPixel(int x, int y, uint32_t rgb) {
  if (x < 0 || y < 0 || x >= width() || y >= height()) return;
  host_->image.setPixel(x, y, 0xFF000000 | rgb);
}

uint32_t* Surface::bits() { return reinterpret_cast<uint32_t*>(host_->image.bits()); }
const uint32_t* Surface::bits() const { return reinterpret_cast<const uint32_t*>(host_->image.constBits()); }
int Surface::stride() const { return static_cast<int>(host_->image.bytesPerLine() / 4); }

Surface::Host& Surface::host() { return *host_; }
const Surface::Host& Surface::host() const { return *host_; }

}  // namespace korvel
