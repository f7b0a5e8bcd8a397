#include "graphics/clipboard.h"

#include <climits>
#include <cstring>
#include <string>

#include "graphics/image_record.h"
#include "toolkit/clipboard_buffers.h"
#include "toolkit/clipboard_pictures.h"
#include "vm/operands.h"

namespace korvel {

namespace {

enum class ClipboardDataKind { text, picture };

ClipboardDataKind dataKindNamed(std::string_view type) {
  if (type.empty() || type == "text" || type == "TEXT") return ClipboardDataKind::text;
  if (type == "pict" || type == "PICT") return ClipboardDataKind::picture;
  RaiseError(err::kInvalidClipboardType);
}

// The colours a block's table holds by its information header.
uint64_t blockColours(const BitmapInfoHeader& info) {
  if (info.coloursUsed != 0) return info.coloursUsed;
  return info.bitsPerPixel <= 8 ? uint64_t{1} << info.bitsPerPixel : 0;
}

// The blocks given out for the text are the clipboard's until it is closed, however the put ends.
class TextBlocksRelease {
 public:
  TextBlocksRelease() = default;
  ~TextBlocksRelease() { xp_clip_release_blocks(); }
  TextBlocksRelease(const TextBlocksRelease&) = delete;
  TextBlocksRelease& operator=(const TextBlocksRelease&) = delete;
};

void getText(StringSlot* data) {
  if (!xp_clip_is_available()) RaiseError(err::kClipboardNotReadable);
  const std::optional<std::string> text = xp_clip_get_text();
  if (!text || text->empty()) return StringAssign(data, EmptyString());
  // The clipboard's text ends at its first zero byte, as the system's text format does.
  const size_t length = std::min(text->find('\0'), text->size());
  if (length > kClipboardBlockLimit) RaiseError(err::kOutOfMemory);
  StringFromBytes(data, text->data(), static_cast<uint32_t>(length));
}

void putText(const StringValue* text) {
  if (text->length == 0) return;
  if (!xp_clip_is_available()) RaiseError(err::kClipboardNotWritable);
  const TextBlocksRelease release;
  char* block = xp_clip_alloc_text_block(size_t{text->length} + 1);
  if (!block) RaiseError(err::kOutOfMemory);
  std::memcpy(block, text->bytes(), text->length);
  if (!xp_clip_put_text_block(block)) RaiseError(err::kClipboardTextNotPut);
}

// A clipboard without a picture leaves the data as it was.
void getPicture(StringSlot* data) {
  if (!xp_clip_is_available()) RaiseError(err::kClipboardNotReadable);
  std::vector<uint8_t> block;
  const ClipboardPictureKind kind = xp_clip_get_picture(block);
  if (kind == ClipboardPictureKind::tooLarge) RaiseError(err::kOutOfMemory);
  if (kind == ClipboardPictureKind::none) return;
  const std::optional<std::vector<uint8_t>> image = imageStringOfBlock(block);
  if (!image) return;
  StringFromBytes(data, image->data(), static_cast<uint32_t>(image->size()));
}

void putPicture(const StringValue* image) {
  if (!xp_clip_is_available()) RaiseError(err::kClipboardNotWritable);
  const std::optional<std::span<const uint8_t>> block = pictureBlockOf({image->bytes(), image->length});
  if (!block) RaiseError(err::kWrongFileType);
  // The block has been checked as the toolkit checks it, so it is not refused as invalid; a
  // clipboard that did not take the picture could not be written.
  switch (xp_clip_put_picture(*block)) {
    case ClipboardPutKind::put: return;
    case ClipboardPutKind::notTaken: RaiseError(err::kClipboardNotWritable);
    case ClipboardPutKind::invalid: RaiseError(err::kWrongFileType);
    case ClipboardPutKind::noMemory: RaiseError(err::kOutOfMemory);
  }
}

}  // namespace

std::optional<std::vector<uint8_t>> imageStringOfBlock(std::span<const uint8_t> block) {
  if (block.size() < kInfoHeaderSize || block.size() > kClipboardPictureLimit) return std::nullopt;
  BitmapInfoHeader info;
  std::memcpy(&info, block.data(), sizeof info);
  const uint64_t tableSize = 4 * blockColours(info);
  if (kInfoHeaderSize + tableSize > block.size() || info.height == INT32_MIN) return std::nullopt;
  ImageHeader header{};
  header.width = info.width;
  header.height = info.height < 0 ? -info.height : info.height;
  header.colourTableSize = static_cast<uint32_t>(tableSize);
  header.pixelDataSize = static_cast<uint32_t>(block.size() - kInfoHeaderSize - tableSize);
  std::vector<uint8_t> bytes = newRecordBytes(block.size() + 64, header);
  std::copy(block.begin(), block.end(), bytes.begin() + kInfoHeaderOffset);
  return bytes;
}

// Beyond the record's own checks, the table the block's header implies must be the one the record
// holds, or whoever reads the block would take table bytes for pixels.
std::optional<std::span<const uint8_t>> pictureBlockOf(std::span<const uint8_t> imageString) {
  const std::optional<PixelLayout> layout = pixelLayoutOf(imageString);
  if (!layout || layout->width == 0 || layout->height == 0) return std::nullopt;
  const ImageHeader header = readImageHeader(imageString);
  if (4 * blockColours(header.info) != header.colourTableSize) return std::nullopt;
  return imageString.subspan(kInfoHeaderOffset);
}

void clipboardOperation(std::string_view option, std::string_view type, StringSlot* data) {
  if (option.empty()) RaiseError(err::kInvalidClipboardOption);
  const ClipboardDataKind kind = dataKindNamed(type);
  const bool text = kind == ClipboardDataKind::text;
  if (option == "get" || option == "GET") return text ? getText(data) : getPicture(data);
  if (option == "put" || option == "PUT") return text ? putText(slotString(data)) : putPicture(slotString(data));
  RaiseError(err::kInvalidClipboardOption);
}

}  // namespace korvel
