/*
 * Holds the connections in one fixed table where a non-null pointer alone marks an entry as taken,
 * so a number from lowestFreeSqlConnection stays free until takeSqlConnection fills it.
 */
#include "builtins/sql_connection_table.h"

#include <array>

namespace korvel {

namespace {

std::array<SqlConnectionEntry, kSqlConnectionCount> sqlConnections;

bool isEntryNumber(int32_t number) { return number >= 0 && number < kSqlConnectionCount; }

}  // namespace

SqlConnectionEntry* openSqlConnection(int32_t number) {
  // The range test must come first: the number comes from the program's operand and would
  // otherwise index outside the array.
  if (!isEntryNumber(number) || !sqlConnections[number].connection) return nullptr;
  return &sqlConnections[number];
}

int32_t lowestFreeSqlConnection() {
  for (int32_t i = 0; i < kSqlConnectionCount; ++i) {
    if (!sqlConnections[i].connection) return i;
  }
  return -1;
}

void takeSqlConnection(int32_t number, std::unique_ptr<OdbcConnection> connection) {
  sqlConnections[number] = SqlConnectionEntry{std::move(connection), 0};
}

void closeSqlConnection(int32_t number) {
  if (!isEntryNumber(number)) return;
  sqlConnections[number] = SqlConnectionEntry{};
}

size_t openSqlConnectionCount() {
  size_t n = 0;
  for (const SqlConnectionEntry& e : sqlConnections) n += e.connection ? 1 : 0;
  return n;
}

}  // namespace korvel
