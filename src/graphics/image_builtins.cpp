// Built-ins 497 and 498: reading and writing image files through image strings.
#include <string>

#include "graphics/image_files.h"
#include "values/string_value.h"
#include "vm/builtin_table.h"
#include "vm/operands.h"

namespace korvel {

namespace {
constexpr int32_t kReadImageFile = 497;

std::span<const uint8_t> bytesOf(const StringValue* value) { return {value->bytes(), value->length}; }

// 497: format, result string, file name. The record goes into the string as read: its first 8
// bytes are zero and its length is the one its format gives.
void readImageFileBuiltin() {
  const std::string format(stringView(slotString(StringOperand())));
  StringSlot* result = StringOperand();
  const std::string name(stringView(slotString(StringOperand())));
  const std::optional<ImageRecord> record = readImage(format, name, false, kReadImageFile);
  if (!record) {
    StringFromBytes(result, nullptr, 0);
    return;
  }
  StringFromBytes(result, record->bytes().data(), static_cast<uint32_t>(record->bytes().size()));
}

// 498: format, image string, file name.
void writeImageFileBuiltin() {
  const std::string format(stringView(slotString(StringOperand())));
  const StringValue* image = slotString(StringOperand());
  const std::string name(stringView(slotString(StringOperand())));
  writeImage(format, bytesOf(image), name);
}

constexpr BuiltinEntry kImageBuiltins[] = {
    {kReadImageFile, "read image file", readImageFileBuiltin, "S format, out S image, S file name",
     "reads a BMP, PNG or JPEG file into an image string (format \"MS BMP\", \"PNG\", \"JPEG\" or empty to detect)",
     "9003, 7104, 5000"},
    {498, "write image file", writeImageFileBuiltin, "S format, S image, S file name",
     "writes an image string to a file as \"MS BMP\" or \"PNG\"", "9002, 9006, 7104, 5000"},
};
}  // namespace

void registerImageBuiltins() { registerBuiltins(kImageBuiltins, BuiltinGroup::graphics); }

}  // namespace korvel
