#include "vm/line_scan.h"

#include "base/errors.h"
#include "image/image.h"
#include "image/line_table_codes.h"
#include "values/arena.h"

namespace korvel {

LineScan lineScan;

namespace {

using namespace linecode;

// A 21-bit number: the low five bits of the code byte, then two more bytes. A table cut short by
// the end of the body reads as zeros there and then ends.
uint32_t read21(uint8_t code) {
  uint32_t v = code & 0x1F;
  for (int i = 0; i < 2; i++) {
    v = (v << 8) | (lineScan.cursor < lineScan.end ? *lineScan.cursor++ : 0);
  }
  return v;
}

// A line entry: the line advances by the delta and the code offset by the entry's length.
bool takeLine(uint8_t code) {
  lineScan.lineStart = lineScan.offset;
  lineScan.line += static_cast<int32_t>(lineScan.delta);
  lineScan.offset += code >= kLongLine ? read21(code) : (code & 0x1F);
  return lineScan.offset >= lineScan.targetOffset || lineScan.line == lineScan.targetLine;
}

}  // namespace

void startLineScan(uint32_t routine) {
  const RoutineRecord& r = routineRecord(routine);
  lineScan = LineScan{};
  lineScan.routine = routine;
  lineScan.cursor = vmPtr(r.lineTable);
  lineScan.end = vmPtr(r.base) + r.length;
}

uint8_t nextLineTableByte() { return lineScan.cursor < lineScan.end ? *lineScan.cursor : kEndOfTable; }

ScanStop walkLineTable() {
  for (;;) {
    if (lineScan.cursor >= lineScan.end) return ScanStop::tableEnd;
    uint8_t code = *lineScan.cursor++;
    if (code < kShortDeltaLimit) {
      lineScan.delta = code;
      continue;
    }
    if (code <= kLongDeltaLast) {
      lineScan.delta = read21(code);
      continue;
    }
    if (code >= kShortLine) {
      if (takeLine(code)) return ScanStop::line;
      continue;
    }
    switch (code) {
      case kHandlerBlockBegin: lineScan.handlerDepth += 1; break;
      case kHandlerBlockEnd:
      case kHandlerBlockEndAlt:
        if (--lineScan.handlerDepth < 0) return ScanStop::blockEnd;
        break;
      case kNoEffect: break;
      case kEndOfTable: lineScan.cursor -= 1; return ScanStop::tableEnd;
      case kConstructBegin: lineScan.constructDepth += 1; break;
      case kConstructCheck:
        if (lineScan.constructDepth == 0) return ScanStop::constructCheck;
        break;
      case kConstructEnd:
        if (--lineScan.constructDepth < 0) return ScanStop::constructEnd;
        break;
      case kRoutineName:
        lineScan.routineName = reinterpret_cast<const char*>(lineScan.cursor);
        lineScan.innerName = nullptr;
        lineScan.line = 0;
        break;
      case kInnerName:
        lineScan.innerName = reinterpret_cast<const char*>(lineScan.cursor);
        lineScan.line = 0;
        break;
      default: FatalError("read_ln_tab bug");
    }
  }
}

}  // namespace korvel
