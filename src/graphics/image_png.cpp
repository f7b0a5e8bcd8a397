// libpng reports errors by jumping back to the png_jmpbuf of the call in progress. Every libpng
// call is therefore made from a "guarded" function that does nothing but set the jump point and
// call one step: the steps hold only trivially destructible locals, so a jump never skips a
// destructor, and the run-time error is raised after the guarded function has returned. The
// libpng structures, the record and the row pointers live in the caller, outside the jumps.
#include "graphics/image_png.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

#include "base/errors.h"
#include "graphics/image_pixels.h"

namespace korvel {

namespace {
constexpr double kScreenGamma = 2.2;
constexpr double kAssumedFileGamma = 0.45455;

// Nothing is printed: the caller raises the run-time error.
void onPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void onPngWarning(png_structp, png_const_charp) {}

struct MemorySource {
  const uint8_t* data;
  size_t size;
  size_t offset;
};

void readFromMemory(png_structp png, png_bytep out, size_t n) {
  auto* source = static_cast<MemorySource*>(png_get_io_ptr(png));
  if (n > source->size - source->offset) png_error(png, "read beyond the end of the file");
  std::memcpy(out, source->data + source->offset, n);
  source->offset += n;
}

class PngReader {
 public:
  PngReader() {
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning);
    if (png_ == nullptr) return;
    info_ = png_create_info_struct(png_);
    endInfo_ = png_create_info_struct(png_);
  }
  ~PngReader() { png_destroy_read_struct(&png_, &info_, &endInfo_); }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;

  bool made() const { return png_ != nullptr && info_ != nullptr && endInfo_ != nullptr; }
  png_structp png() const { return png_; }
  png_infop info() const { return info_; }
  png_infop endInfo() const { return endInfo_; }

 private:
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  png_infop endInfo_ = nullptr;
};

class PngWriter {
 public:
  PngWriter() {
    png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning);
    if (png_ != nullptr) info_ = png_create_info_struct(png_);
  }
  ~PngWriter() { png_destroy_write_struct(&png_, &info_); }
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;

  bool made() const { return png_ != nullptr && info_ != nullptr; }
  png_structp png() const { return png_; }
  png_infop info() const { return info_; }

 private:
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

// What the header says once the transformations are chosen.
struct ReadShape {
  png_uint_32 width;
  png_uint_32 height;
  int bitDepth;
  int channels;
  size_t rowBytes;
};

// Transparency goes onto the file's own background colour when it names one, else onto white.
// A background that libpng is not asked to expand is in the output's form, which is 8-bit
// whatever the file's depth, since 16-bit samples are cut.
void chooseBackground(png_structp png, png_infop info) {
  png_color_16p fileBackground = nullptr;
  if (png_get_bKGD(png, info, &fileBackground) != 0) {
    png_set_background(png, fileBackground, PNG_BACKGROUND_GAMMA_FILE, 1, 1.0);
    return;
  }
  png_color_16 screenWhite{0, 0xFF, 0xFF, 0xFF, 0xFF};
  png_set_background(png, &screenWhite, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
}

void readHeaderStep(png_structp png, png_infop info, ReadShape* shape) {
  png_read_info(png, info);
  const int colourType = png_get_color_type(png, info);
  const int bitDepth = png_get_bit_depth(png, info);
  if (colourType == PNG_COLOR_TYPE_PALETTE && bitDepth <= 8) png_set_expand(png);
  if ((colourType & PNG_COLOR_MASK_COLOR) == 0) {
    png_set_expand_gray_1_2_4_to_8(png);
    png_set_gray_to_rgb(png);
  }
  if (png_get_valid(png, info, PNG_INFO_tRNS) != 0) png_set_tRNS_to_alpha(png);
  png_set_bgr(png);
  chooseBackground(png, info);
  double fileGamma = kAssumedFileGamma;
  png_get_gAMA(png, info, &fileGamma);
  png_set_gamma(png, kScreenGamma, fileGamma);
  if (bitDepth == 16) png_set_strip_16(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  shape->width = png_get_image_width(png, info);
  shape->height = png_get_image_height(png, info);
  shape->bitDepth = png_get_bit_depth(png, info);
  shape->channels = png_get_channels(png, info);
  shape->rowBytes = png_get_rowbytes(png, info);
}

bool readHeaderGuarded(png_structp png, png_infop info, ReadShape* shape) {
  if (setjmp(png_jmpbuf(png))) return false;
  readHeaderStep(png, info, shape);
  return true;
}

bool readRowsGuarded(png_structp png, png_infop endInfo, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  png_read_end(png, endInfo);
  return true;
}

ImageHeader pngRecordHeader(const ReadShape& shape, uint64_t stride) {
  ImageHeader h{};
  h.width = static_cast<int32_t>(shape.width);
  h.height = static_cast<int32_t>(shape.height);
  h.pixelDataSize = static_cast<uint32_t>(stride * shape.height);
  h.info.size = kInfoHeaderSize;
  h.info.width = h.width;
  h.info.height = -h.height;
  h.info.planes = 1;
  h.info.bitsPerPixel = 24;
  return h;
}

struct WriteJob {
  std::vector<uint8_t>* file;
  const RecordPixels* pixels;
  png_bytep row;
};

// The file is made in memory, so that writing it to the disk is one checked write for every
// format. A failure to grow it unwinds through libpng's error jump, not through libpng's frames.
void writeToMemory(png_structp png, png_bytep data, size_t n) {
  auto* file = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  try {
    file->insert(file->end(), data, data + n);
  } catch (const std::bad_alloc&) {
    png_error(png, "no memory for the file");
  }
}

void flushNothing(png_structp) {}

void writeStep(png_structp png, png_infop info, const WriteJob* job) {
  const RecordPixels& pixels = *job->pixels;
  png_set_write_fn(png, job->file, writeToMemory, flushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(pixels.width()), static_cast<png_uint_32>(pixels.height()), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_set_bgr(png);
  for (int32_t y = 0; y < pixels.height(); y++) {
    for (int32_t x = 0; x < pixels.width(); x++) {
      const uint32_t c = pixels.at(x, y);
      png_bytep p = job->row + 3 * static_cast<size_t>(x);
      p[0] = static_cast<png_byte>(c);
      p[1] = static_cast<png_byte>(c >> 8);
      p[2] = static_cast<png_byte>(c >> 16);
    }
    png_write_row(png, job->row);
  }
  png_write_end(png, nullptr);
}

bool writeGuarded(png_structp png, png_infop info, const WriteJob* job) {
  if (setjmp(png_jmpbuf(png))) return false;
  writeStep(png, info, job);
  return true;
}
}  // namespace

bool hasPngSignature(std::span<const uint8_t> bytes) {
  return bytes.size() >= sizeof kPngSignature && png_sig_cmp(bytes.data(), 0, sizeof kPngSignature) == 0;
}

ImageRecord readPng(std::span<const uint8_t> file) {
  if (!hasPngSignature(file)) RaiseError(err::kWrongFileType);
  PngReader reader;
  if (!reader.made()) RaiseError(err::kOutOfMemory);
  MemorySource source{file.data(), file.size(), 0};
  png_set_read_fn(reader.png(), &source, readFromMemory);
  ReadShape shape{};
  if (!readHeaderGuarded(reader.png(), reader.info(), &shape)) RaiseError(err::kOutOfMemory);
  if (shape.bitDepth != 8 || shape.channels != 3 || shape.rowBytes != 3 * uint64_t{shape.width}) {
    RaiseError(err::kWrongFileType);
  }
  const uint64_t stride = paddedRowBytes(shape.width, 24);
  const uint64_t length = stride * shape.height + 68;
  if (length > kMostImageBytes) RaiseError(err::kOutOfMemory);
  std::vector<uint8_t> bytes = newRecordBytes(static_cast<size_t>(length), pngRecordHeader(shape, stride));
  std::vector<png_bytep> rows(shape.height);
  for (png_uint_32 y = 0; y < shape.height; y++) rows[y] = bytes.data() + kImageHeaderSize + y * stride;
  if (!readRowsGuarded(reader.png(), reader.endInfo(), rows.data())) RaiseError(err::kOutOfMemory);
  return ImageRecord(std::move(bytes));
}

std::vector<uint8_t> pngFileBytes(std::span<const uint8_t> record, const PixelLayout& layout) {
  PngWriter writer;
  if (!writer.made()) RaiseError(err::kOutOfMemory);
  // libpng refuses wider images anyway; asking first saves allocating a row for nothing.
  if (static_cast<uint64_t>(layout.width) > png_get_user_width_max(writer.png())) RaiseError(err::kOutOfMemory);
  const RecordPixels pixels(record, layout);
  std::vector<png_byte> row(3 * static_cast<size_t>(layout.width) + 1);
  std::vector<uint8_t> file;
  const WriteJob job{&file, &pixels, row.data()};
  if (!writeGuarded(writer.png(), writer.info(), &job)) RaiseError(err::kOutOfMemory);
  return file;
}

}  // namespace korvel
