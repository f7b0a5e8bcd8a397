// Writing and reading LineTable byte streams.
#pragma once

#include <string>
#include <vector>

#include "numbers.h"
#include "source.h"

namespace korvel::kbc {

struct PlacedLineEvent {
  LineEvent event;
  uint32_t position = 0;  // body offset of the code the event stands before
  int sourceLine = 0;
};

// Encodes events given in code order. A .line opens a source line that lasts until the next event
// (or the end of the code); code not inside any source line is covered by an entry that keeps the
// current line number, so the table's running code offset stays exact. Appends the end marker.
// Throws SourceError when a line number goes down or a number does not fit.
Bytes encodeLineTable(const std::vector<PlacedLineEvent>& events, uint32_t codeEnd);

struct LineItem {
  enum class Kind { Delta, Line, Marker, Name, End, Invalid };
  Kind kind = Kind::End;
  uint8_t code = 0;
  uint32_t value = 0;       // the delta, or the line entry's code length
  uint32_t lineNumber = 0;  // Line: the line after the entry
  uint32_t start = 0;       // Line: code offset where it starts; others: the running offset
  std::string name;         // Name
  size_t byteOffset = 0;    // where the item's bytes start (image offset)
  size_t byteSize = 0;
};

// Decodes from the cursor up to and including the end marker. An invalid code ends the list with
// an Invalid item; running off the end throws FormatError.
std::vector<LineItem> decodeLineTable(Cursor& in);

std::string describeLineItem(const LineItem& item);

}  // namespace korvel::kbc
