// The inline number encodings of the code stream and a bounds-checked reader over image bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace korvel::kbc {

using Bytes = std::vector<uint8_t>;

// Largest values of the three-byte forms.
inline constexpr uint32_t kMaxUnsignedShort = (1u << 22) - 1;
inline constexpr int32_t kMinSignedShort = -(1 << 21);
inline constexpr int32_t kMaxSignedShort = (1 << 21) - 1;

// Bytes the shortest encoding takes; 0 when the value has none.
int unsignedShortSize(uint64_t value);
int signedShortSize(int64_t value);

// Append the encoding in exactly `size` bytes (1 to 3); the value must fit that size.
void appendUnsignedShort(Bytes& out, uint32_t value, int size);
void appendSignedShort(Bytes& out, int32_t value, int size);
inline void appendUnsignedShort(Bytes& out, uint32_t value) {
  appendUnsignedShort(out, value, unsignedShortSize(value));
}
inline void appendSignedShort(Bytes& out, int32_t value) { appendSignedShort(out, value, signedShortSize(value)); }
void appendBe32(Bytes& out, uint32_t value);
void appendLe16(Bytes& out, uint16_t value);
void appendLe32(Bytes& out, uint32_t value);

// A read past the end of the bytes being decoded; carries the image offset where it happened.
class FormatError : public std::runtime_error {
 public:
  FormatError(size_t offset, const std::string& what) : std::runtime_error(what), offset_(offset) {}
  size_t offset() const { return offset_; }

 private:
  size_t offset_;
};

// Reads [begin, end) of a byte array; every read checks the bounds and throws FormatError.
// `base` is added to positions in error messages so that they are image offsets.
class Cursor {
 public:
  Cursor(const uint8_t* data, size_t begin, size_t end, size_t base = 0)
      : data_(data), pos_(begin), end_(end), base_(base) {}
  size_t pos() const { return pos_; }
  size_t end() const { return end_; }
  bool atEnd() const { return pos_ >= end_; }
  void seek(size_t pos) { pos_ = pos; }
  uint8_t peek() const;
  uint8_t peekAt(size_t ahead) const;  // the byte `ahead` bytes after the cursor
  uint8_t u8();
  uint32_t be32();
  uint32_t unsignedShort();
  int32_t signedShort();
  std::string cString();  // NUL-terminated text; the NUL is consumed
  [[noreturn]] void fail(const std::string& what) const;

 private:
  void need(size_t n) const;
  const uint8_t* data_;
  size_t pos_;
  size_t end_;
  size_t base_;
};

std::string hexByte(uint8_t b);
std::string hex(uint64_t value);

}  // namespace korvel::kbc
