// Reads an image into its areas and sections, checking every offset before it is followed.
// Structural faults (sizes that do not add up, a routine outside the code area, a section outside
// its block, an unterminated line table) throw FormatError with the image offset.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "line_table.h"
#include "numbers.h"
#include "source.h"

namespace korvel::kbc {

struct DescriptorView {
  uint16_t mode = 0;
  uint16_t offset = 0;
};

struct CallView {
  uint16_t offset = 0;
  uint16_t routine = 0;
};

struct BlockView {
  uint32_t lengthField = 0;  // image offset of the length field (the routine table entry)
  uint32_t base = 0;         // image offset of the body
  uint32_t length = 0;
  uint32_t refCount = 0;
  std::array<uint16_t, 7> sections{};
  uint32_t codeEnd = 0;                             // body offset where the first table begins
  std::vector<DescriptorView> tables[kTableCount];  // entry 0 included
  bool tablePresent[kTableCount] = {};
  std::vector<CallView> calls;  // entry 0 included
  bool callsPresent = false;
  std::vector<LineItem> lineItems;
  uint32_t lineTableEnd = 0;    // body offset after the end marker (or after an invalid code)
  uint32_t lineTableLimit = 0;  // body offset where the next section (or the body) begins
  std::optional<SharedChannels> sharedChannels;
};

struct ImageView {
  Bytes bytes;
  uint32_t version = 0;
  uint32_t sizes[5] = {};  // string area, numeric area, string table, routine table, code
  uint16_t startOffset = 0;
  uint16_t startRoutine = 0;
  uint32_t region2Offset = 0;
  uint32_t region3BackOffset = 0;
  std::vector<std::string> strings;     // the string area's records, in order
  std::vector<uint32_t> stringOffsets;  // each record's offset in the area
  std::vector<uint32_t> stringTable;    // pointer table entries as stored
  std::vector<uint64_t> numbers;        // the numeric area in 8-byte cells
  std::vector<BlockView> blocks;
  struct Definition {
    uint16_t entryOffset = 0;
    uint16_t routine = 0;
  };
  std::array<Definition, 512> builtins{};
  uint32_t codeArea = 0;  // image offset of the code area
  uint32_t stringTableOffset = 0;
  bool magicOk() const;
};

ImageView readImage(const Bytes& bytes);

// The string constant that pointer table entry k refers to, when it is a record start.
std::optional<size_t> stringRecordOf(const ImageView& image, size_t k);

}  // namespace korvel::kbc
