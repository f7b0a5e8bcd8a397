#include "line_table.h"

#include "image/line_table_codes.h"
#include "lexer.h"

namespace korvel::kbc {
namespace {

class LineEncoder {
 public:
  void event(const PlacedLineEvent& e) {
    closeOpen(e.position, e.sourceLine);
    if (e.event.code == 0) {
      openLine(e);
      return;
    }
    out_.push_back(e.event.code);
    if (e.event.code == linecode::kRoutineName || e.event.code == linecode::kInnerName) {
      out_.insert(out_.end(), e.event.name.begin(), e.event.name.end());
      out_.push_back(0);
      line_ = 0;
      delta_ = 0;  // the name's bytes are read as deltas, and its NUL leaves the delta at 0
    }
  }
  Bytes finish(uint32_t codeEnd, int sourceLine) {
    closeOpen(codeEnd, sourceLine);
    // Code after the last marker keeps the current line, as code after a marker does elsewhere;
    // a table that never had a line has no entries to give.
    if (offset_ < codeEnd && hadLine_) entry(line_, codeEnd, sourceLine);
    out_.push_back(linecode::kEndOfTable);
    return std::move(out_);
  }

 private:
  void openLine(const PlacedLineEvent& e) {
    if (e.position > offset_) entry(line_, e.position, e.sourceLine);  // code before this line
    if (e.event.lineNumber < line_) {
      throw SourceError(e.sourceLine, "line " + std::to_string(e.event.lineNumber) + " follows line " +
                                          std::to_string(line_) +
                                          ": line numbers only grow until the next .name or .inner");
    }
    open_ = true;
    hadLine_ = true;
    openNumber_ = e.event.lineNumber;
  }
  void closeOpen(uint32_t position, int sourceLine) {
    if (!open_) return;
    open_ = false;
    entry(openNumber_, position, sourceLine);
  }
  void entry(uint32_t number, uint32_t end, int sourceLine) {
    uint32_t d = number - line_;
    if (d != delta_) {
      if (d >= linecode::kLongLimit) throw SourceError(sourceLine, "line number step too large");
      if (d < linecode::kShortDeltaLimit) {
        out_.push_back(static_cast<uint8_t>(d));
      } else {
        out_.push_back(static_cast<uint8_t>(linecode::kLongDelta | (d >> 16)));
        out_.push_back(static_cast<uint8_t>(d >> 8));
        out_.push_back(static_cast<uint8_t>(d));
      }
      delta_ = d;
    }
    uint32_t length = end - offset_;
    if (length >= linecode::kLongLimit) throw SourceError(sourceLine, "source line longer than 2 MiB of code");
    if (length < linecode::kShortLineLimit) {
      out_.push_back(static_cast<uint8_t>(linecode::kShortLine | length));
    } else {
      out_.push_back(static_cast<uint8_t>(linecode::kLongLine | (length >> 16)));
      out_.push_back(static_cast<uint8_t>(length >> 8));
      out_.push_back(static_cast<uint8_t>(length));
    }
    line_ = number;
    offset_ = end;
  }

  Bytes out_;
  uint32_t line_ = 0;
  uint32_t delta_ = 0;
  uint32_t offset_ = 0;
  bool open_ = false;
  bool hadLine_ = false;
  uint32_t openNumber_ = 0;
};

}  // namespace

Bytes encodeLineTable(const std::vector<PlacedLineEvent>& events, uint32_t codeEnd) {
  LineEncoder encoder;
  for (const PlacedLineEvent& e : events) encoder.event(e);
  // The last event's source line is passed on for errors about the line still open; without events
  // the table is just its end code.
  return encoder.finish(codeEnd, events.empty() ? 0 : events.back().sourceLine);
}

// Stops after the end code or the first invalid item and leaves the cursor just behind it, which
// readSections records as the table's end. A table with neither runs until the cursor throws.
std::vector<LineItem> decodeLineTable(Cursor& in) {
  std::vector<LineItem> items;
  uint32_t line = 0, delta = 0, offset = 0;
  for (;;) {
    LineItem item;
    item.byteOffset = in.pos();
    item.start = offset;
    uint8_t b = in.u8();
    item.code = b;
    if (b < linecode::kShortDeltaLimit) {
      item.kind = LineItem::Kind::Delta;
      delta = item.value = b;
    } else if (b <= linecode::kLongDeltaLast) {
      item.kind = LineItem::Kind::Delta;
      // Read in a statement of its own, because the operands of | have no fixed order of
      // evaluation and the high byte must be taken first.
      uint32_t hi = in.u8();
      delta = item.value = ((b & 0x1Fu) << 16) | (hi << 8) | in.u8();
    } else if (b >= linecode::kShortLine) {
      item.kind = LineItem::Kind::Line;
      item.value = b & 0x1Fu;
      if (b >= linecode::kLongLine) {
        uint32_t hi = in.u8();
        item.value = (item.value << 16) | (hi << 8) | in.u8();
      }
      line += delta;
      offset += item.value;
      item.lineNumber = line;
    } else if (b == linecode::kRoutineName || b == linecode::kInnerName) {
      item.kind = LineItem::Kind::Name;
      item.name = in.cString();
      for (unsigned char c : item.name) {
        // The scan would take this byte for a code, so the bytes are not a name kbc can write.
        if (c >= 0x80) item.kind = LineItem::Kind::Invalid;
      }
      line = 0;
      delta = 0;
    } else if (b == linecode::kEndOfTable) {
      item.kind = LineItem::Kind::End;
    } else if (b >= linecode::kFirstInvalid) {
      item.kind = LineItem::Kind::Invalid;
    } else {
      item.kind = LineItem::Kind::Marker;
    }
    // Goes back to just after the code byte, so a rejected name counts as one byte and its text is
    // not consumed.
    if (item.kind == LineItem::Kind::Invalid) in.seek(item.byteOffset + 1);
    item.byteSize = in.pos() - item.byteOffset;
    items.push_back(item);
    if (item.kind == LineItem::Kind::End || item.kind == LineItem::Kind::Invalid) return items;
  }
}

std::string describeLineItem(const LineItem& item) {
  switch (item.kind) {
    case LineItem::Kind::Delta: return "line delta " + std::to_string(item.value);
    case LineItem::Kind::Line:
      return "line " + std::to_string(item.lineNumber) + " at " + std::to_string(item.start) + ".." +
             std::to_string(item.start + item.value);
    case LineItem::Kind::Name:
      return std::string(item.code == linecode::kRoutineName ? "routine name " : "inner name ") +
             quoteString(item.name);
    case LineItem::Kind::End: return "end of table";
    case LineItem::Kind::Invalid: return "invalid code " + hex(item.code);
    case LineItem::Kind::Marker: break;
  }
  switch (item.code) {
    case linecode::kHandlerBlockBegin: return "protected block begins";
    case linecode::kHandlerBlockEnd: return "protected block ends, handler begins";
    case linecode::kHandlerBlockEndAlt: return "protected block ends (0xA7)";
    case linecode::kNoEffect: return "no effect";
    case linecode::kConstructBegin: return "construct begins";
    case linecode::kConstructCheck: return "construct check";
    case linecode::kConstructEnd: return "construct ends";
    default: return "marker " + hex(item.code);
  }
}

}  // namespace korvel::kbc
