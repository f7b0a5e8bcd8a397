#include "toolkit/surface.h"

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "toolkit/surface_host.h"

namespace korvel {

namespace {
constexpr double kMetresPerInch = 0.0254;
constexpr size_t kHugePage = size_t{2} << 20;

void freePixels(void* pixels) { std::free(pixels); }

// A surface of a megabyte or more takes its pixels in huge pages where the system gives them on
// request: filling it white then faults in one page instead of hundreds, which is much of what
// starting a program with its window and backing pixmap costs. A null image when there are none.
QImage imageInHugePages(int width, int height) {
  const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  if (bytes < kHugePage / 2) return QImage();
  const size_t rounded = (bytes + kHugePage - 1) & ~(kHugePage - 1);
  void* pixels = std::aligned_alloc(kHugePage, rounded);
  if (pixels == nullptr) return QImage();
  madvise(pixels, rounded, MADV_HUGEPAGE);  // only a hint: without it the pages are small
  QImage image(static_cast<uchar*>(pixels), width, height, static_cast<qsizetype>(width) * 4, QImage::Format_RGB32,
               freePixels, pixels);
  // A null image took nothing over, not even the buffer.
  if (image.isNull()) std::free(pixels);
  return image;
}

QImage whiteImage(int width, int height, int dpi = 96) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  QImage image = imageInHugePages(width, height);
  if (image.isNull()) image = QImage(width, height, QImage::Format_RGB32);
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
