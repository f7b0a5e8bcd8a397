// Builds B-code images byte by byte for the loader's tests, so that each test can state the one
// field it breaks.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "image/image_format.h"

namespace korvel::testing {

// A code body: the seven section words, then code. Offsets left at 0 name the body start. The
// default is the smallest program that runs: a frame template without locals, then END with a
// zero taken from the numeric area, a line table holding only its end, and descriptor table 1.
struct TestRoutine {
  uint16_t sections[kCodeSectionWords] = {22, 0, 0, 0, 0, 20, 0};
  std::vector<uint8_t> code = {
      0x12, 0x00, 0x00, 0x20,  // template: 36 bytes, no locals, finish as a unit
      0x96, 0x01,              // End with operand 1
      0xA3, 0x00,              // line table: end
      0,    0,    0,    0,     // descriptor table 1: entry 0 is never used
      0x20, 0,    0,    0,     // entry 1: the first cell of the numeric area
  };

  std::vector<uint8_t> body() const {
    std::vector<uint8_t> b(kCodeStart);
    for (uint32_t k = 0; k < kCodeSectionWords; k++) writeLe16(b.data() + 2 * k, sections[k]);
    b.insert(b.end(), code.begin(), code.end());
    return b;
  }
};

struct ImageBuilder {
  std::vector<std::string> constants;
  std::vector<uint8_t> numeric = std::vector<uint8_t>(16);
  std::vector<uint32_t> stringTable;  // stored offsets v (4 = the first constant)
  std::vector<TestRoutine> routines = {TestRoutine{}};
  std::vector<std::pair<uint16_t, BuiltinDefinition>> builtins;
  uint16_t startRoutine = 0;
  uint16_t startOffset = kCodeStart;
  uint32_t region2Offset = 8;
  uint32_t region3BackOffset = 0;

  // The stored offset v of constant i.
  uint32_t constantOffset(size_t i) const {
    uint32_t at = 4;
    for (size_t k = 0; k < i; k++) at += padded(8 + constants[k].size());
    return at;
  }

  std::vector<uint8_t> build() const {
    std::vector<uint8_t> strings;
    for (const std::string& c : constants) appendRecord(strings, kConstantRefCount, {c.begin(), c.end()});
    std::vector<uint8_t> table(4 * stringTable.size());
    for (size_t i = 0; i < stringTable.size(); i++) writeLe32(table.data() + 4 * i, stringTable[i]);

    uint32_t codeAreaStart =
        static_cast<uint32_t>(kStringAreaOffset + strings.size() + numeric.size() + table.size() + 4 * routines.size());
    std::vector<uint8_t> code;
    std::vector<uint8_t> offsets(4 * routines.size());
    for (size_t i = 0; i < routines.size(); i++) {
      writeLe32(offsets.data() + 4 * i, static_cast<uint32_t>(codeAreaStart + code.size() + 4));
      appendRecord(code, kConstantRefCount, routines[i].body());
    }

    std::vector<uint8_t> image(kStringAreaOffset);
    BcodeHeader h{};
    std::copy(kImageMagic, kImageMagic + 4, h.magic);
    h.version = kImageVersion;
    h.stringAreaSize = static_cast<uint32_t>(strings.size());
    h.numericAreaSize = static_cast<uint32_t>(numeric.size());
    h.stringTableSize = static_cast<uint32_t>(table.size());
    h.routineTableSize = static_cast<uint32_t>(offsets.size());
    h.codeSize = static_cast<uint32_t>(code.size());
    h.startOffset = startOffset;
    h.startRoutine = startRoutine;
    h.region2Offset = region2Offset;
    h.region3BackOffset = region3BackOffset;
    std::memcpy(image.data(), &h, sizeof h);
    for (const auto& [n, d] : builtins) std::memcpy(image.data() + kBuiltinDefinitionOffset + 4 * n, &d, 4);
    for (const std::vector<uint8_t>* part :
         std::initializer_list<const std::vector<uint8_t>*>{&strings, &numeric, &table, &offsets, &code}) {
      image.insert(image.end(), part->begin(), part->end());
    }
    return image;
  }

  static size_t padded(size_t n) { return (n + 3) & ~size_t{3}; }

  static void appendRecord(std::vector<uint8_t>& to, uint32_t count, const std::vector<uint8_t>& bytes) {
    size_t at = to.size();
    to.resize(at + padded(8 + bytes.size()));
    writeLe32(to.data() + at, count);
    writeLe32(to.data() + at + 4, static_cast<uint32_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), to.begin() + static_cast<std::ptrdiff_t>(at + 8));
  }
};

}  // namespace korvel::testing
