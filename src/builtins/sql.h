// Built-in 505, SQL access through the host's ODBC driver manager: choose the implementation,
// connect to a data source, run a statement, fetch a range of result rows as text, list tables
// and columns, and disconnect. Arguments come packed (one string, their lengths in a numeric
// array); fetched values come back packed the same way, for the language library to cut apart.
// The statement text is the program's own and is sent as it stands; the run-time itself builds no
// SQL and no connection string from program data.
#pragma once

#include <cstdint>

#include "base/errors.h"
#include "values/arena.h"
#include "values/number.h"
#include "values/string_value.h"

namespace korvel {

namespace err {
inline constexpr ErrorCode kSqlCannotConnect = -14000;
inline constexpr ErrorCode kSqlNotConnected = -14001;
inline constexpr ErrorCode kSqlBadQuery = -14003;
inline constexpr ErrorCode kSqlNoResults = -14004;
inline constexpr ErrorCode kSqlBadArgument = -14008;
inline constexpr ErrorCode kSqlError = -14009;
inline constexpr ErrorCode kSqlUnknownImplementation = -14010;
inline constexpr ErrorCode kSqlTooManyConnections = -14011;
inline constexpr ErrorCode kSqlNotEnoughLengths = -11273;
}  // namespace err

// The six operands of one call, read: connection is read as an integer and written by connect;
// text and lengths hold the packed arguments; resultText and resultNumbers receive results.
struct SqlOperands {
  int32_t operation;
  NumericValue* connection;
  StringSlot* text;
  AddressCell* lengths;
  StringSlot* resultText;
  AddressCell* resultNumbers;
};

void sqlOperation(const SqlOperands& operands);

void registerSqlBuiltins();

}  // namespace korvel
