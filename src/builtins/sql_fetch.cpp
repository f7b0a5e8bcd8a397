// Fetch (operation 5) of the SQL built-in: a range of rows of the current result, every value as
// text, all of them concatenated into the result text with each value's length appended to the
// result numbers.
#include <array>
#include <limits>
#include <new>
#include <string>

#include "builtins/array_append.h"
#include "builtins/array_shape.h"
#include "builtins/sql_operations.h"
#include "vm/operands.h"

namespace korvel {

namespace {

// Values are read in pieces of up to 1023 bytes; the driver adds a NUL to each.
constexpr size_t kPieceBuffer = 1024;
// No string can be longer than the VM arena; a result that would be is out of memory before the
// host is asked for that much.
constexpr size_t kMostResultText = kArenaLargestSize - sizeof(StringValue);

struct FetchRange {
  int32_t firstArgument;  // lengths[1] as the program gave it
  int64_t first;
  int64_t count;
};

// first = 0 means row 1, count = 0 all rows from there. "All" reads until the driver has no more
// rows instead of trusting its row count: what a driver reports for a query is its own choice
// (SQLite's reports 0), and a count of 0 would fetch nothing.
FetchRange rangeOf(const SqlOperands& o) {
  std::vector<int32_t> lengths = leadingLengths(o.lengths, 2);
  lengths.resize(2, 0);
  FetchRange r{lengths[0], lengths[0] == 0 ? 1 : lengths[0], lengths[1]};
  if (r.count == 0) r.count = std::numeric_limits<int32_t>::max();
  return r;
}

void appendPiece(std::string& text, const char* bytes, size_t n) {
  if (n > kMostResultText - text.size()) RaiseError(err::kOutOfMemory);
  try {
    text.append(bytes, n);
  } catch (const std::bad_alloc&) {
    RaiseError(err::kOutOfMemory);
  }
}

// Appends column `column`'s value of the current row to text; gives its length. NULL adds
// nothing.
size_t readValue(OdbcConnection& c, uint16_t column, std::string& text) {
  std::array<char, kPieceBuffer> buffer;
  size_t total = 0;
  for (;;) {
    // Cleared for every piece, so that a driver which writes less than it claims leaves no bytes
    // of an earlier piece behind.
    buffer.fill('\0');
    TextPiece piece = c.readTextPiece(column, buffer);
    switch (piece.kind) {
      case TextPiece::Kind::failed: raiseDriverError(err::kSqlError, c.statementMessage());
      case TextPiece::Kind::null:
      case TextPiece::Kind::end: return total;
      case TextPiece::Kind::data: break;
    }
    appendPiece(text, buffer.data(), piece.length);
    total += piece.length;
    if (!piece.more) return total;
  }
}

// A scrollable cursor goes to the first row directly; a forward-only one reads its way there.
FetchKind moveToFirst(OdbcConnection& c, int64_t first) {
  if (c.scrollable()) return FetchKind::absolute;
  for (int64_t skipped = 0; skipped < first - 1; ++skipped) {
    if (!c.fetch(FetchKind::next, 0)) break;
  }
  return FetchKind::next;
}

// lengths becomes two elements: its first as it was, then the number of rows fetched.
void storeRowsFetched(AddressCell* lengths, int32_t rows) {
  ArrayValue* a = setArrayCount(lengths, 2);
  a->dim()[0].extent = 2;
  SetInteger(&a->numbers()[1], rows);
}

}  // namespace

void fetchRows(const SqlOperands& o) {
  FetchRange range = rangeOf(o);
  SqlConnectionEntry& entry = connectedEntry(o);
  if (entry.columnCount == 0) RaiseError(err::kSqlNoResults);
  requireOneDimension(o.resultNumbers);
  requireOneDimension(o.lengths);
  OdbcConnection& c = *entry.connection;
  const int32_t columns = std::min<int32_t>(c.resultColumns(), std::numeric_limits<uint16_t>::max());
  FetchKind kind = moveToFirst(c, range.first);
  NumberAppender lengths(o.resultNumbers);
  std::string text;
  int32_t rows = 0;
  for (int64_t i = 0; i < range.count; ++i) {
    if (!c.fetch(kind, range.first)) {
      c.closeCursor();
      break;
    }
    kind = FetchKind::next;
    rows += 1;
    for (int32_t column = 1; column <= columns; ++column)
      lengths.append(static_cast<int32_t>(readValue(c, static_cast<uint16_t>(column), text)));
  }
  if (text.empty()) return;
  StringFromBytes(o.resultText, text.data(), static_cast<uint32_t>(text.size()));
  c.closeCursor();
  storeRowsFetched(o.lengths, rows);
}

}  // namespace korvel
