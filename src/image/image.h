// The program image: finding it behind the executable, checking it, and the per-routine records
// and base pointers through which the interpreter addresses the image's code and constants.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/image_format.h"
#include "values/arena.h"

namespace korvel {

// Built at load time for every routine; all addresses are VM addresses inside the image block.
struct RoutineRecord {
  VmAddr base;  // first byte of the code body
  VmAddr table1;
  VmAddr table2;
  VmAddr table3;
  VmAddr table4;
  VmAddr callTable;
  VmAddr lineTable;
  VmAddr sharedChannels;  // the routine's table, or the process-wide empty one
  uint32_t length;        // body length, so that code positions can be checked against it
};

// Process-wide loader state.
struct LoaderState {
  uint8_t* image = nullptr;  // the image block (or the placeholder when none was found)
  uint32_t imageLength = 0;
  bool ownsImage = false;  // false for the placeholder
  RoutineRecord* routines = nullptr;
  uint32_t routineCount = 0;
  const BuiltinDefinition* builtinDefinitions = nullptr;
  VmAddr stringAreaBase = 0;
  VmAddr regionBase1 = 0;
  VmAddr regionBase2 = 0;
  VmAddr regionBase3 = 0;
  // Counts the images prepared in this process, so that whatever was derived from one image's
  // routines (decoded operands) is known to be stale once another has been prepared.
  uint32_t generation = 0;
  uint16_t startRoutine = 0;
  uint16_t startOffset = 0;
  std::string programPath;             // argv[0]
  std::vector<std::string> arguments;  // the BASIC program's arguments, argv[1..]
};

extern LoaderState loader;

// Zeroed bytes kept behind every image block. Operands address the image's constant regions as a
// base plus a 16-bit offset and descriptors as a table plus an index of up to 16447; with this room
// behind the image, neither can leave the block whatever a corrupt image says.
inline constexpr uint32_t kImageSlack = 128 * 1024;

// A block for an image of `length` bytes with the zeroed slack behind it; raises 5000.
uint8_t* allocateImageBlock(uint32_t length);

// Finds the image behind the executable at exePath and reads it into one block; records the
// program's path and arguments. Without a trailer the placeholder is kept, which the header check
// of prepareImage rejects. Stops with the fatal texts when the file has no bytes or no block can be
// had.
void loadBoundImage(const std::string& exePath, std::vector<std::string> arguments);

// Makes `length` bytes at `block` (from allocateImageBlock, owned from now on) the current image, freeing
// the previous one; the chain to another image and the tests come this way.
void adoptImage(uint8_t* block, uint32_t length);

// Checks the header and every offset the interpreter will follow, relocates the string pointer
// table and builds the routine records. A bad image is fatal. The start of a program
// (prepareProgram in vm/interpreter.h) runs this and the checks that need the interpreter.
void prepareImage();

inline const RoutineRecord& routineRecord(uint32_t index) { return loader.routines[index]; }

// Built-in n's definition in the image; entryOffset 0 when the image does not supply it.
inline BuiltinDefinition builtinDefinition(uint32_t n) { return loader.builtinDefinitions[n]; }

}  // namespace korvel
