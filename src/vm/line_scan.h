// Walks of a routine's line table: which source line a code position belongs to, whether it lies
// in a protected block, where that block's handler starts, and where a given line starts.
#pragma once

#include <cstdint>

namespace korvel {

inline constexpr uint32_t kNoTarget = 0x40000000;
inline constexpr int32_t kOpenConstructDepth = 0x4000;

enum class ScanStop { line, blockEnd, constructCheck, constructEnd, tableEnd };

// The decoder's state; one scan is under way at a time and later walks continue where an earlier
// one stopped.
struct LineScan {
  const uint8_t* cursor = nullptr;
  const uint8_t* end = nullptr;  // the end of the routine's body: reaching it ends the table
  uint32_t routine = 0;
  uint32_t delta = 0;
  int32_t line = 0;
  uint32_t offset = 0;
  uint32_t targetOffset = kNoTarget;
  int32_t targetLine = static_cast<int32_t>(kNoTarget);
  int32_t handlerDepth = 0;
  int32_t constructDepth = 0;
  const char* routineName = nullptr;
  const char* innerName = nullptr;
  uint32_t lineStart = 0;  // the code offset at which the last line walked over starts
};

extern LineScan lineScan;

// Clears the state and points it at the start of routine `routine`'s line table.
void startLineScan(uint32_t routine);

// Decodes until a stop: a line entry that reaches the target offset or line, a block end or
// construct mark that ends the walk, or the end of the table (where the scan stays).
ScanStop walkLineTable();

// The table byte the scan stands on (the end marker at the end of the body).
uint8_t nextLineTableByte();

}  // namespace korvel
