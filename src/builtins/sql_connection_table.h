// The SQL connections that programs have open: ten entries, numbers 0 to 9. An entry is free until
// a connect takes it and free again after its disconnect; a number outside 0 to 9 names a free
// entry. Connections are not closed when the program ends: the process's end closes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/odbc_connection.h"

namespace korvel {

inline constexpr int32_t kSqlConnectionCount = 10;

struct SqlConnectionEntry {
  std::unique_ptr<OdbcConnection> connection;  // null: the entry is free
  // Of the last statement's or catalog call's result; 0 when there is none.
  int32_t columnCount = 0;
};

// The entry of that number when it is in use, else null.
SqlConnectionEntry* openSqlConnection(int32_t number);

// The lowest free number, or -1 when all are in use.
int32_t lowestFreeSqlConnection();

// Puts the connection into the free entry `number`, with no result yet.
void takeSqlConnection(int32_t number, std::unique_ptr<OdbcConnection> connection);

// Closes the connection (statement, connection, environment, then the driver manager reference)
// and clears the entry; a free entry is left alone.
void closeSqlConnection(int32_t number);

size_t openSqlConnectionCount();

}  // namespace korvel
