/*
 * Converts numbers to and from the byte forms of the code stream. The two leading bits of the
 * first byte tell the length of a short number: 0x for one byte, 10 for two, 11 for three, with
 * the payload high byte first. The size functions choose the form, the append functions write it
 * and Cursor reads it back, so all three must change together.
 */
#include "numbers.h"

#include <cstdio>

namespace korvel::kbc {

// Payloads are 7, 14 and 22 bits wide, so 127 takes one byte, 128 two and 16384 three.
int unsignedShortSize(uint64_t value) {
  if (value < 0x80) return 1;
  if (value < 0x4000) return 2;
  if (value <= kMaxUnsignedShort) return 3;
  return 0;
}

int signedShortSize(int64_t value) {
  if (value >= -64 && value < 64) return 1;
  if (value >= -8192 && value < 8192) return 2;
  if (value >= kMinSignedShort && value <= kMaxSignedShort) return 3;
  return 0;
}

void appendUnsignedShort(Bytes& out, uint32_t value, int size) {
  if (size == 1) {
    out.push_back(static_cast<uint8_t>(value));
  } else if (size == 2) {
    // For example 300 is 0x12C and becomes 0x81 0x2C.
    out.push_back(static_cast<uint8_t>(0x80 | (value >> 8)));
    out.push_back(static_cast<uint8_t>(value));
  } else {
    out.push_back(static_cast<uint8_t>(0xC0 | (value >> 16)));
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
  }
}

// Each signed form is the unsigned form of the value biased by half its range (64, 8192, 2^21).
void appendSignedShort(Bytes& out, int32_t value, int size) {
  if (size == 1) {
    out.push_back(static_cast<uint8_t>(value + 64));
  } else if (size == 2) {
    // For example -100 is biased to 8092, or 0x1F9C, and becomes 0x9F 0x9C.
    uint32_t biased = static_cast<uint32_t>(value + 8192);
    out.push_back(static_cast<uint8_t>(0x80 | (biased >> 8)));
    out.push_back(static_cast<uint8_t>(biased));
  } else {
    uint32_t biased = static_cast<uint32_t>(value + (1 << 21));
    out.push_back(static_cast<uint8_t>(0xC0 | (biased >> 16)));
    out.push_back(static_cast<uint8_t>(biased >> 8));
    out.push_back(static_cast<uint8_t>(biased));
  }
}

void appendBe32(Bytes& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void appendLe16(Bytes& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void appendLe32(Bytes& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void Cursor::need(size_t n) const {
  // seek sets any position unchecked, so pos_ may lie behind end_; without the first test the
  // unsigned subtraction would wrap and let the read through.
  if (pos_ > end_ || end_ - pos_ < n) fail("unexpected end of data");
}

void Cursor::fail(const std::string& what) const { throw FormatError(base_ + pos_, what); }

uint8_t Cursor::peek() const {
  need(1);
  return data_[pos_];
}

uint8_t Cursor::peekAt(size_t ahead) const {
  if (pos_ + ahead >= end_) fail("unexpected end of data");
  return data_[pos_ + ahead];
}

uint8_t Cursor::u8() {
  need(1);
  return data_[pos_++];
}

uint32_t Cursor::be32() {
  // Checked once for all four bytes, so a failed read leaves the cursor where it was.
  need(4);
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | data_[pos_++];
  return v;
}

uint32_t Cursor::unsignedShort() {
  uint8_t b0 = u8();
  if (b0 < 0x80) return b0;
  uint32_t v = b0 & 0x3F;
  v = (v << 8) | u8();
  if (b0 < 0xC0) return v;
  return (v << 8) | u8();
}

int32_t Cursor::signedShort() {
  uint8_t b0 = u8();
  if (b0 < 0x80) return b0 - 64;
  // Taking 32 from the top six bits removes the whole bias, as 32 * 256 is 8192 and 32 * 65536 is
  // 2^21. For 0x9F 0x9C this gives 31 - 32 = -1, then -256 + 156 = -100.
  int32_t v = (b0 & 0x3F) - 32;
  v = v * 256 + u8();
  if (b0 < 0xC0) return v;
  return v * 256 + u8();
}

std::string Cursor::cString() {
  std::string text;
  for (;;) {
    uint8_t b = u8();
    if (b == 0) return text;
    text.push_back(static_cast<char>(b));
  }
}

std::string hexByte(uint8_t b) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X", b);
  return buf;
}

std::string hex(uint64_t value) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "0x%llX", static_cast<unsigned long long>(value));
  return buf;
}

}  // namespace korvel::kbc
