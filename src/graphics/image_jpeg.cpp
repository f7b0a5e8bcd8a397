// libjpeg ends a failing operation by calling the error manager's error_exit, which must not
// return. Ours records the message and jumps back to the "guarded" function that called libjpeg;
// each guarded function sets the jump point and calls one step with only trivially destructible
// locals, so no destructor is skipped. The decompressor, the record and the rows live in the
// caller, which turns a failure into its result after the guarded call has returned.
#include "graphics/image_jpeg.h"

#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <utility>
#include <vector>

#include "base/errors.h"

namespace korvel {

namespace {
struct ErrorManager {
  jpeg_error_mgr manager;  // first, so that libjpeg's pointer to it is a pointer to the whole
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void onJpegError(j_common_ptr info) {
  auto* errors = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, errors->message);
  std::longjmp(errors->jump, 1);
}

// Warnings (a truncated file, say) are libjpeg's business: the image is still decoded.
void onJpegMessage(j_common_ptr) {}

class Decompressor {
 public:
  Decompressor() {
    info_.err = jpeg_std_error(&errors_.manager);
    errors_.manager.error_exit = onJpegError;
    errors_.manager.output_message = onJpegMessage;
    errors_.message[0] = '\0';
  }
  ~Decompressor() { jpeg_destroy_decompress(&info_); }
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;

  jpeg_decompress_struct* info() { return &info_; }
  ErrorManager* errors() { return &errors_; }

 private:
  jpeg_decompress_struct info_{};
  ErrorManager errors_{};
};

struct MemoryInput {
  const uint8_t* data;
  unsigned long size;
};

void readHeaderStep(jpeg_decompress_struct* info, const MemoryInput* input) {
  jpeg_create_decompress(info);
  jpeg_mem_src(info, input->data, input->size);
  jpeg_read_header(info, TRUE);
}

bool readHeaderGuarded(Decompressor* d, const MemoryInput* input) {
  if (setjmp(d->errors()->jump)) return false;
  readHeaderStep(d->info(), input);
  return true;
}

bool startGuarded(Decompressor* d) {
  if (setjmp(d->errors()->jump)) return false;
  jpeg_start_decompress(d->info());
  return true;
}

// A memory source never suspends, so every call delivers its row; one that does not is taken as
// a failure rather than asked again for ever.
bool readRowGuarded(Decompressor* d, JSAMPROW row) {
  if (setjmp(d->errors()->jump)) return false;
  return jpeg_read_scanlines(d->info(), &row, 1) == 1;
}

bool finishGuarded(Decompressor* d) {
  if (setjmp(d->errors()->jump)) return false;
  jpeg_finish_decompress(d->info());
  return true;
}

int wantedColours(intptr_t colourClass) {
  if (colourClass == 0) return 2;
  if (colourClass == 1 || colourClass == 2) return 16;
  return 256;
}

// Quantisation unless the display shows every colour; a greyscale file counts as class 4.
// libjpeg cannot quantise colour to fewer than 8 colours (its two-pass quantiser refuses, and the
// one-pass one needs 2 levels of each component), so for a two-colour display the image is
// decoded as grey and dithered to two greys, which is what such a display shows.
void chooseOutput(jpeg_decompress_struct* info, intptr_t colourClass) {
  if (info->num_components == 1) colourClass = 4;
  if (colourClass == 5) return;
  if (colourClass == 0) info->out_color_space = JCS_GRAYSCALE;
  info->quantize_colors = TRUE;
  info->two_pass_quantize = TRUE;
  info->dither_mode = JDITHER_FS;
  info->desired_number_of_colors = wantedColours(colourClass);
}

bool representable(const jpeg_decompress_struct* info) {
  return info->jpeg_color_space != JCS_CMYK && info->jpeg_color_space != JCS_YCCK;
}

uint32_t colourCount(const jpeg_decompress_struct* info) {
  if (!info->quantize_colors) return 0;
  return static_cast<uint32_t>(info->actual_number_of_colors != 0 ? info->actual_number_of_colors
                                                                  : info->desired_number_of_colors);
}

ImageHeader jpegHeader(const jpeg_decompress_struct* info, uint64_t stride, uint32_t colours) {
  ImageHeader h{};
  h.width = static_cast<int32_t>(info->output_width);
  h.height = static_cast<int32_t>(info->output_height);
  h.colourTableSize = 4 * colours;
  h.pixelDataSize = static_cast<uint32_t>(stride * info->output_height);
  h.info.size = kInfoHeaderSize;
  h.info.width = h.width;
  h.info.height = -h.height;
  h.info.planes = 1;
  h.info.bitsPerPixel = colours != 0 ? 8 : 24;
  h.info.coloursUsed = colours;
  return h;
}

// The colour map as table entries blue, green, red, 0; a greyscale map has one component.
void fillColourTable(const jpeg_decompress_struct* info, uint32_t colours, uint8_t* table) {
  const bool grey = info->out_color_components == 1;
  for (uint32_t i = 0; i < colours; i++) {
    table[4 * i + 0] = info->colormap[grey ? 0 : 2][i];
    table[4 * i + 1] = info->colormap[grey ? 0 : 1][i];
    table[4 * i + 2] = info->colormap[0][i];
  }
}

void swapRedAndBlue(uint8_t* row, uint32_t width) {
  for (uint32_t x = 0; x < width; x++) std::swap(row[3 * x], row[3 * x + 2]);
}

JpegDecoding failed(Decompressor& d) { return JpegDecoding{std::nullopt, d.errors()->message}; }
}  // namespace

JpegDecoding decodeJpeg(std::span<const uint8_t> file, intptr_t colourClass, void (*afterRow)()) {
  Decompressor d;
  const MemoryInput input{file.data(), static_cast<unsigned long>(file.size())};
  if (!readHeaderGuarded(&d, &input)) return failed(d);
  jpeg_decompress_struct* info = d.info();
  if (!representable(info)) RaiseError(err::kWrongFileType);
  if (uint64_t{info->image_width} * info->image_height * 3 > kMostImageBytes) RaiseError(err::kOutOfMemory);
  chooseOutput(info, colourClass);
  if (!startGuarded(&d)) return failed(d);
  const uint32_t colours = colourCount(info);
  const int expectedComponents = colours != 0 ? 1 : 3;
  if (info->output_components != expectedComponents || colours > 256) RaiseError(err::kWrongFileType);
  const uint64_t stride = paddedRowBytes(info->output_width, 8 * static_cast<uint64_t>(info->output_components));
  const uint64_t length = stride * info->output_height + 4 * uint64_t{colours} + 72;
  if (length > kMostImageBytes) RaiseError(err::kOutOfMemory);
  std::vector<uint8_t> bytes = newRecordBytes(static_cast<size_t>(length), jpegHeader(info, stride, colours));
  fillColourTable(info, colours, bytes.data() + kImageHeaderSize);
  uint8_t* pixels = bytes.data() + kImageHeaderSize + 4 * size_t{colours};
  while (info->output_scanline < info->output_height) {
    uint8_t* row = pixels + info->output_scanline * stride;
    if (!readRowGuarded(&d, row)) return failed(d);
    if (colours == 0) swapRedAndBlue(row, info->output_width);
    if (afterRow != nullptr) afterRow();
  }
  if (!finishGuarded(&d)) return failed(d);
  return JpegDecoding{ImageRecord(std::move(bytes)), {}};
}

}  // namespace korvel
