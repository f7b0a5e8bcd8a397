// Looking a code up in the image's message table: the constant that starts with the line '" " ',
// found among the string constants wherever it stands, and read only as far as the image goes.
#include "image/message_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "image/image.h"
#include "image/image_builder.h"

namespace korvel {
namespace {

using testing::ImageBuilder;

const std::string kTable = "\" \" \n-555 System error.\n30 Thirty.\n3001 Division by zero.\n5000 Out of memory.";

void adopt(const std::vector<uint8_t>& bytes) {
  auto* block = allocateImageBlock(static_cast<uint32_t>(bytes.size()));
  std::memcpy(block, bytes.data(), bytes.size());
  adoptImage(block, static_cast<uint32_t>(bytes.size()));
}

void adoptConstants(std::vector<std::string> constants) {
  ImageBuilder b;
  b.constants = std::move(constants);
  adopt(b.build());
}

TEST(MessageTable, ACodeGivesTheTextOfItsOwnLine) {
  adoptConstants({"hello", "odd", kTable, "after"});
  struct {
    int32_t code;
    std::optional<std::string> text;
  } cases[] = {
      {3001, "Division by zero."}, {30, "Thirty."},  // not the line of 3001, which starts with the same digits
      {-555, "System error."},                       // the first line after the head
      {5000, "Out of memory."},                      // the last line, without a line feed behind it
      {300, std::nullopt},         {0, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(messageTableText(c.code), c.text) << c.code;
}

TEST(MessageTable, OnlyAConstantWithTheHeadLineIsTheTable) {
  adoptConstants({"3001 Division by zero.", "\" \" x\n3001 Not the table."});
  EXPECT_EQ(messageTableText(3001), std::nullopt);
  adoptConstants({});
  EXPECT_EQ(messageTableText(3001), std::nullopt);
}

TEST(MessageTable, AStringAreaThatDoesNotAddUpIsReadOnlyAsFarAsItGoes) {
  ImageBuilder b;
  b.constants = {"first", kTable};
  std::vector<uint8_t> bytes = b.build();
  // The first constant claims more bytes than the string area holds: the table behind it is
  // never reached.
  std::vector<uint8_t> overlong = bytes;
  writeLe32(overlong.data() + kStringAreaOffset + 4, 0x7FFFFFF0);
  adopt(overlong);
  EXPECT_EQ(messageTableText(3001), std::nullopt);
  // A header whose string area reaches past the image is not walked at all.
  std::vector<uint8_t> oversized = bytes;
  writeLe32(oversized.data() + 8, 0x7FFFFFF0);
  adopt(oversized);
  EXPECT_EQ(messageTableText(3001), std::nullopt);
  adopt(bytes);
  EXPECT_EQ(messageTableText(3001), "Division by zero.");
}

}  // namespace
}  // namespace korvel
