// Preparing a loaded image for the interpreter.
//
// The image comes from outside, so every size and offset is checked before anything follows it:
// the interpreter may then rely on the routine records, the relocated string table and the start
// position pointing inside the image. A failed check stops with a text that begins
// "Internal error: " and says what is wrong.
#include "image/image.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/errors.h"
#include "platform/message_box.h"
#include "platform/process_exit.h"
#include "values/memory_block.h"

namespace korvel {

namespace {

[[noreturn]] void corrupt(const std::string& what) { FatalError("Internal error: " + what); }

std::string num(uint64_t v) { return std::to_string(v); }

// Image offsets of the areas, computed in 64 bits so that hostile sizes cannot wrap.
struct Areas {
  uint64_t stringArea, numericArea, stringTable, routineTable, codeArea, end;
};

BcodeHeader readHeader() {
  BcodeHeader h;
  std::memcpy(&h, loader.image, sizeof h);
  return h;
}

// The run-time started on its own: the fatal text stays what it is, and a line tells the person
// who ran it what it lacks.
[[noreturn]] void noProgramBound() {
  showMessageBox(MessageBoxKind::error, "version error");
  std::fputs(
      "korvel: no program is bound to this run-time; bind one with "
      "'kbc bind PROGRAM.kbs -o PROGRAM', or run one with 'kbc run PROGRAM.kbs'\n",
      stderr);
  exitProcess(kFatalErrorExitCode);
}

void checkMagicAndVersion() {
  // The placeholder is readable for 16 bytes; a real image shorter than magic and version is no image.
  bool readable = !loader.ownsImage || loader.imageLength >= 8;
  bool ok = readable && std::memcmp(loader.image, kImageMagic, 4) == 0 && readLe32(loader.image + 4) == kImageVersion;
  if (ok) return;
  if (!loader.ownsImage) noProgramBound();
  FatalError("version error");
}

Areas checkAreas(const BcodeHeader& h) {
  uint64_t length = loader.imageLength;
  if (length < kStringAreaOffset) {
    corrupt("the image has " + num(length) + " bytes, fewer than its header and built-in table");
  }
  Areas a;
  a.stringArea = kStringAreaOffset;
  a.numericArea = a.stringArea + h.stringAreaSize;
  a.stringTable = a.numericArea + h.numericAreaSize;
  a.routineTable = a.stringTable + h.stringTableSize;
  a.codeArea = a.routineTable + h.routineTableSize;
  a.end = a.codeArea + h.codeSize;
  if (a.end != length) {
    corrupt("the header's area sizes add up to " + num(a.end) + " bytes but the image has " + num(length));
  }
  if (h.stringTableSize % 4 || h.routineTableSize % 4) {
    corrupt("the string table size " + num(h.stringTableSize) + " or routine table size " + num(h.routineTableSize) +
            " is not a multiple of 4");
  }
  uint64_t regions = uint64_t{h.numericAreaSize} + h.stringTableSize;
  if (h.region2Offset > regions || h.region3BackOffset > regions) {
    corrupt("region offsets " + num(h.region2Offset) + " and " + num(h.region3BackOffset) +
            " reach outside the numeric area and string table (" + num(regions) + " bytes)");
  }
  return a;
}

// Every entry must name a whole constant of the string area.
void checkStringTable(const BcodeHeader& h, const Areas& a) {
  for (uint32_t i = 0; i < h.stringTableSize / 4; i++) {
    uint32_t v = readLe32(loader.image + a.stringTable + 4 * i);
    uint64_t at = uint64_t{v} - 4;  // offset inside the string area
    bool ok = v >= 4 && at + 8 <= h.stringAreaSize &&
              at + 8 + readLe32(loader.image + a.stringArea + at + 4) <= h.stringAreaSize;
    if (!ok) corrupt("string table entry " + num(i) + " (" + num(v) + ") names no constant of the string area");
  }
}

void relocateStringTable(const BcodeHeader& h, const Areas& a) {
  VmAddr stringAreaBase = vmAddr(loader.image + a.stringArea);
  for (uint32_t i = 0; i < h.stringTableSize / 4; i++) {
    uint8_t* entry = loader.image + a.stringTable + 4 * i;
    writeLe32(entry, stringAreaBase + readLe32(entry) - 4);
  }
}

RoutineRecord buildRecord(uint32_t index, const Areas& a) {
  const uint8_t* image = loader.image;
  uint32_t off = readLe32(image + a.routineTable + 4 * index);
  std::string what = "routine " + num(index);
  if (off < a.codeArea || uint64_t{off} + 4 > a.end) {
    corrupt(what + " starts at " + num(off) + ", outside the code area");
  }
  uint32_t length = readLe32(image + off);
  if (length < kCodeStart || uint64_t{off} + 4 + length > a.end) {
    corrupt(what + " has a body of " + num(length) + " bytes that does not fit the image");
  }
  VmAddr base = vmAddr(image + off + 4);
  const uint8_t* body = image + off + 4;
  uint32_t sections[kCodeSectionWords];
  for (uint32_t k = 0; k < kCodeSectionWords; k++) {
    sections[k] = readLe16(body + 2 * k);
    if (sections[k] > length) {
      corrupt(what + ": section word " + num(k) + " (" + num(sections[k]) + ") points past its body of " + num(length) +
              " bytes");
    }
  }
  VmAddr shared = kEmptySharedChannelsAddr;
  if (uint32_t s = sections[kSharedChannelSection]) {
    int8_t count = static_cast<int8_t>(s + 4 <= length ? body[s] : 0);
    if (s + 4 + 2 * (count > 0 ? count : 0) > length) {
      corrupt(what + ": its shared-channel table at " + num(s) + " runs past its body");
    }
    shared = base + s;
  }
  return {base,
          base + sections[kNumericDescriptors],
          base + sections[kStringDescriptors],
          base + sections[kNumericArrayDescriptors],
          base + sections[kStringArrayDescriptors],
          base + sections[kCallTableSection],
          base + sections[kLineTableSection],
          shared,
          length};
}

void buildRoutineRecords(const BcodeHeader& h, const Areas& a) {
  loader.generation += 1;
  BlockFree(loader.routines);
  loader.routines = nullptr;
  loader.routineCount = 0;
  uint32_t count = h.routineTableSize / 4;
  auto* records = static_cast<RoutineRecord*>(BlockAllocZeroed(count, sizeof(RoutineRecord)));
  for (uint32_t i = 0; i < count; i++) records[i] = buildRecord(i, a);
  loader.routines = records;
  loader.routineCount = count;
}

// An entry position must be code of an existing routine.
bool isEntry(uint32_t routine, uint32_t offset) {
  return routine < loader.routineCount && offset >= kCodeStart && offset < loader.routines[routine].length;
}

void checkEntries(const BcodeHeader& h) {
  if (!isEntry(h.startRoutine, h.startOffset)) {
    corrupt("the main entry (routine " + num(h.startRoutine) + ", offset " + num(h.startOffset) +
            ") is not code of one of the " + num(loader.routineCount) + " routines");
  }
  for (uint32_t n = 0; n < kBuiltinCount; n++) {
    BuiltinDefinition d = loader.builtinDefinitions[n];
    if (d.entryOffset && !isEntry(d.routineIndex, d.entryOffset)) {
      corrupt("built-in " + num(n) + " is defined at routine " + num(d.routineIndex) + ", offset " +
              num(d.entryOffset) + ", which is no code of the image");
    }
  }
}

}  // namespace

void prepareImage() {
  checkMagicAndVersion();
  BcodeHeader h = readHeader();
  Areas a = checkAreas(h);
  checkStringTable(h, a);

  uint8_t* image = loader.image;
  loader.builtinDefinitions = reinterpret_cast<const BuiltinDefinition*>(image + kBuiltinDefinitionOffset);
  loader.stringAreaBase = vmAddr(image + a.stringArea);
  loader.regionBase1 = vmAddr(image + a.numericArea);
  loader.regionBase2 = loader.regionBase1 + h.region2Offset;
  loader.regionBase3 = vmAddr(image + a.routineTable) - h.region3BackOffset;
  loader.startRoutine = h.startRoutine;
  loader.startOffset = h.startOffset;

  relocateStringTable(h, a);
  buildRoutineRecords(h, a);
  checkEntries(h);
}

}  // namespace korvel
