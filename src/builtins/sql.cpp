#include "builtins/sql.h"

#include <algorithm>
#include <array>
#include <limits>

#include "builtins/array_append.h"
#include "builtins/sql_operations.h"
#include "builtins/sql_packed_arguments.h"
#include "builtins/sql_secret_mask.h"
#include "vm/builtin_table.h"
#include "vm/operands.h"

namespace korvel {

namespace {

enum SqlOperation : int32_t {
  kImplementation = 0,
  kConnect = 1,
  kDisconnect = 3,
  kExecute = 4,
  kFetch = 5,
  kListTables = 8,
  kListColumns = 9,
  kHandles = 10,
};

constexpr int32_t kLastOperation = kHandles;
constexpr const char* kImplementationList = "000|ODBC";

// Implementation 0, ODBC, is the only one; selecting it changes nothing.
void selectImplementation(const SqlOperands& o) {
  std::vector<int32_t> lengths = leadingLengths(o.lengths, 2);
  if (lengths.empty()) RaiseError(err::kSqlNotEnoughLengths);
  if (lengths[0] == 0) {
    StringFromText(o.resultText, kImplementationList);
    return;
  }
  if (lengths.size() < 2) RaiseError(err::kSqlNotEnoughLengths);
  if (lengths[1] != 0) RaiseError(err::kSqlUnknownImplementation);
}

void disconnect(const SqlOperands& o) { closeSqlConnection(integerValue(*o.connection)); }

int32_t clampedRowCount(int64_t rows) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(rows, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// A result that was not read to its end keeps the statement's cursor open, and the driver would
// refuse the next statement on it; the result is being replaced, so its cursor is closed first.
void discardResult(SqlConnectionEntry& entry) {
  if (entry.columnCount != 0) entry.connection->closeCursor();
}

// The new result's column count goes into the entry; row count and column count are appended to
// the result numbers.
void recordResult(const SqlOperands& o, SqlConnectionEntry& entry) {
  OdbcConnection& c = *entry.connection;
  entry.columnCount = c.resultColumns();
  NumberAppender numbers(o.resultNumbers);
  numbers.append(clampedRowCount(c.rowCount()));
  numbers.append(entry.columnCount);
}

void execute(const SqlOperands& o) {
  SqlConnectionEntry& entry = connectedEntry(o);
  const StringValue* text = slotString(o.text);
  if (text->length == 0) RaiseError(err::kSqlBadQuery);
  requireOneDimension(o.resultNumbers);
  discardResult(entry);
  if (!entry.connection->execute(std::string(stringView(text))))
    raiseDriverError(err::kSqlError, entry.connection->statementMessage());
  recordResult(o, entry);
}

// List tables (8) takes one packed argument, list columns (9) two.
void listCatalog(const SqlOperands& o) {
  SqlConnectionEntry& entry = connectedEntry(o);
  const uint32_t count = o.operation == kListTables ? 1 : 2;
  std::vector<int32_t> lengths = leadingLengths(o.lengths, count);
  if (lengths.size() < count) RaiseError(err::kSqlNotEnoughLengths);
  requireOneDimension(o.resultNumbers);
  std::vector<PackedArgument> arguments = unpackArguments(stringView(slotString(o.text)), lengths, count);
  discardResult(entry);
  OdbcConnection& c = *entry.connection;
  bool listed = o.operation == kListTables ? c.listTables(arguments[0]) : c.listColumns(arguments[0], arguments[1]);
  if (!listed) raiseDriverError(err::kSqlError, c.statementMessage());
  recordResult(o, entry);
}

// Twelve bytes: the environment, connection and statement handles as 32-bit words in host order,
// zero for a free entry. The host's handles are addresses wider than 32 bits; their low words are
// what fits.
void handles(const SqlOperands& o) {
  std::array<uintptr_t, 3> h{};
  if (SqlConnectionEntry* entry = openSqlConnection(integerValue(*o.connection))) h = entry->connection->handles();
  std::array<uint32_t, 3> words{};
  for (size_t i = 0; i < h.size(); ++i) words[i] = static_cast<uint32_t>(h[i]);
  StringFromBytes(o.resultText, words.data(), sizeof words);
}

void sqlBuiltin() {
  SqlOperands o{};
  o.operation = IntegerOperand();
  o.connection = NumericOperand();
  o.text = StringOperand();
  o.lengths = NumericArrayOperand();
  o.resultText = StringOperand();
  o.resultNumbers = NumericArrayOperand();
  sqlOperation(o);
}

constexpr BuiltinEntry kSqlBuiltins[] = {
    {505, "sql", sqlBuiltin,
     "I operation, inout N connection, S text, inout NA lengths, out S result text, out NA result numbers",
     "SQL through ODBC: 0 implementation, 1 connect, 3 disconnect, 4 execute, 5 fetch, 8 list tables, 9 list columns, "
     "10 handles",
     "-14000, -14001, -14003, -14004, -14008, -14009, -14010, -14011, -11273, 9003, -6, 1106, 5000"},
};

}  // namespace

const ArrayValue* numericArray(const AddressCell* cell) {
  const ArrayValue* a = cellArray(cell);
  if (a->kind != ElementKind::numeric) FatalError("Internal error: a numeric array operand holds a string array");
  return a;
}

std::vector<int32_t> leadingLengths(const AddressCell* lengths, uint32_t count) {
  const ArrayValue* a = numericArray(lengths);
  std::vector<int32_t> values;
  for (uint32_t i = 0; i < std::min(count, a->storageCount); ++i) values.push_back(integerValue(a->numbers()[i]));
  return values;
}

SqlConnectionEntry& connectedEntry(const SqlOperands& o) {
  SqlConnectionEntry* entry = openSqlConnection(integerValue(*o.connection));
  if (!entry) RaiseError(err::kSqlNotConnected);
  return *entry;
}

void raiseDriverError(ErrorCode code, std::string_view message, std::string_view password) {
  if (message.empty()) RaiseError(code);
  RaiseErrorWithMessage(code, maskPasswords(message, password));
}

void sqlOperation(const SqlOperands& o) {
  if (o.operation < 0 || o.operation > kLastOperation) RaiseError(err::kSqlBadArgument);
  numericArray(o.lengths);
  numericArray(o.resultNumbers);
  switch (o.operation) {
    case kImplementation: return selectImplementation(o);
    case kConnect: return connectToDataSource(o);
    case kDisconnect: return disconnect(o);
    case kExecute: return execute(o);
    case kFetch: return fetchRows(o);
    case kListTables:
    case kListColumns: return listCatalog(o);
    case kHandles: return handles(o);
    default: return;  // 2, 6 and 7 have no effect
  }
}

void registerSqlBuiltins() { registerBuiltins(kSqlBuiltins, BuiltinGroup::communication); }

}  // namespace korvel
