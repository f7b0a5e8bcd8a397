// One connection through the ODBC driver manager: its environment, connection and statement
// handles, and the calls the SQL built-in makes on them. The handles are freed, the connection
// closed and the driver manager reference given up when the object goes, in that order. A driver
// result counts as success when it is plain success or success with information.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/odbc_driver_manager.h"

namespace korvel {

enum class FetchKind { next, absolute };

// What one read of a value's text gave.
struct TextPiece {
  enum class Kind { data, null, end, failed };
  Kind kind = Kind::failed;
  size_t length = 0;  // bytes of the buffer that belong to the value
  bool more = false;  // the driver has more of this value for the next read
};

class OdbcConnection {
 public:
  // An environment set to ODBC 2 behaviour and a connection handle in it, or null when the driver
  // manager refuses either (the manager reference is given up then).
  static std::unique_ptr<OdbcConnection> allocate(std::unique_ptr<OdbcDriverManager> manager);
  ~OdbcConnection();
  OdbcConnection(const OdbcConnection&) = delete;
  OdbcConnection& operator=(const OdbcConnection&) = delete;

  // Connects with a login time-out of 5 seconds.
  bool connect(std::string_view dataSource, std::string_view user, std::string_view password);
  // Allocates the statement handle and asks for a scrollable cursor, which scrollable() reports.
  bool openStatement();
  bool scrollable() const { return scrollable_; }

  // Runs the text up to its first NUL.
  bool execute(const std::string& statement);
  // The catalog as a result: tables matching the pattern, or the columns matching the column
  // pattern in the table; an absent argument restricts nothing.
  bool listTables(const std::optional<std::string>& pattern);
  bool listColumns(const std::optional<std::string>& table, const std::optional<std::string>& column);

  // Of the current result; 0 columns on failure, -1 rows when the driver cannot tell.
  int32_t resultColumns();
  int64_t rowCount();

  // Moves to the next row or to row `row`, one row at a time.
  bool fetch(FetchKind kind, int64_t row);
  // The next piece of column `column`'s value of the current row as text into `buffer`, which
  // keeps one byte for the driver's terminating NUL. Odd lengths from a driver are held to the
  // buffer.
  TextPiece readTextPiece(uint16_t column, std::span<char> buffer);
  void closeCursor();

  // The message of the first diagnostic record of the connection or of the statement; empty when
  // there is none. At most 128 bytes.
  std::string connectionMessage() const;
  std::string statementMessage() const;

  // The environment, connection and statement handles as the driver manager gave them.
  std::array<uintptr_t, 3> handles() const;

  // One handle of the driver manager, freed when it goes; defined where the ODBC types are known.
  struct Handle;

 private:
  explicit OdbcConnection(std::unique_ptr<OdbcDriverManager> manager);

  std::unique_ptr<OdbcDriverManager> manager_;
  std::unique_ptr<Handle> environment_;
  std::unique_ptr<Handle> connection_;
  std::unique_ptr<Handle> statement_;
  bool connected_ = false;
  bool scrollable_ = false;
};

}  // namespace korvel
