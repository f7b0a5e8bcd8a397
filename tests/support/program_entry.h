// Running a program the tests build byte by byte: an image of one main routine, loaded and
// entered as start-up does, ready for the loops to run it.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "image/image.h"
#include "image/image_builder.h"
#include "values/memory_block.h"
#include "vm/interpreter.h"

namespace korvel::testing {

// An image whose one routine runs `code` after a template without locals; its line table is
// empty.
inline std::vector<uint8_t> mainRoutineImage(const std::vector<uint8_t>& code) {
  ImageBuilder b;
  TestRoutine r;
  r.sections[0] = 0;
  r.sections[5] = static_cast<uint16_t>(kCodeStart + 4 + code.size());
  r.code = {0x12, 0x00, 0x00, 0x20};
  r.code.insert(r.code.end(), code.begin(), code.end());
  r.code.push_back(0xA3);  // the line table: its end
  b.routines = {r};
  return b.build();
}

// Makes `bytes` the loaded image, prepares the program and builds the main routine's frame.
inline void enterImage(const std::vector<uint8_t>& bytes) {
  uint8_t* block = allocateImageBlock(static_cast<uint32_t>(bytes.size()));
  std::memcpy(block, bytes.data(), bytes.size());
  adoptImage(block, static_cast<uint32_t>(bytes.size()));
  prepareProgram();
  enterMainProgram();
}

}  // namespace korvel::testing
