// A stand-in for the ODBC driver manager, loaded by the SQL tests in its place. It answers with the
// odd but possible things a real driver may do: lengths that do not fit the buffer or are no
// length at all, information that is not a truncation, long diagnostics that repeat the
// password, and no scrollable cursor. What it was asked is kept in a journal the tests read.
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

int environment, connection, statement;
std::string journal;
std::string diagnostic;
std::string lastLogin;
int row = 0;
int pieces = 0;  // pieces of the current column already read
SQLUSMALLINT pieceColumn = 0;

constexpr int kRows = 3;

SQLRETURN fail(const std::string& message) {
  diagnostic = message;
  return SQL_ERROR;
}

// Copies the text with its NUL as far as the buffer goes, as a driver does.
void putText(SQLPOINTER buffer, SQLLEN size, const std::string& text) {
  if (size <= 0) return;
  size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
  static_cast<char*>(buffer)[n] = '\0';
}

const char* kindName(SQLSMALLINT kind) {
  switch (kind) {
    case SQL_HANDLE_ENV: return "environment";
    case SQL_HANDLE_DBC: return "connection";
    case SQL_HANDLE_STMT: return "statement";
    default: return "other";
  }
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) const char* fakeOdbcJournal() { return journal.c_str(); }
__attribute__((visibility("default"))) const char* fakeOdbcLastLogin() { return lastLogin.c_str(); }
__attribute__((visibility("default"))) void fakeOdbcReset() {
  journal.clear();
  lastLogin.clear();
}

__attribute__((visibility("default"))) SQLRETURN SQLAllocHandle(SQLSMALLINT kind, SQLHANDLE, SQLHANDLE* out) {
  *out = kind == SQL_HANDLE_ENV ? &environment : kind == SQL_HANDLE_DBC ? static_cast<void*>(&connection) : &statement;
  return SQL_SUCCESS;
}

__attribute__((visibility("default"))) SQLRETURN SQLFreeHandle(SQLSMALLINT kind, SQLHANDLE) {
  journal += std::string("free ") + kindName(kind) + ";";
  return SQL_SUCCESS;
}

__attribute__((visibility("default"))) SQLRETURN SQLSetEnvAttr(SQLHENV, SQLINTEGER attribute, SQLPOINTER value,
                                                               SQLINTEGER) {
  journal += "env " + std::to_string(attribute) + "=" + std::to_string(reinterpret_cast<uintptr_t>(value)) + ";";
  return SQL_SUCCESS;
}

__attribute__((visibility("default"))) SQLRETURN SQLSetConnectAttr(SQLHDBC, SQLINTEGER attribute, SQLPOINTER value,
                                                                   SQLINTEGER) {
  journal += "connect " + std::to_string(attribute) + "=" + std::to_string(reinterpret_cast<uintptr_t>(value)) + ";";
  return SQL_SUCCESS;
}

__attribute__((visibility("default"))) SQLRETURN SQLConnect(SQLHDBC, SQLCHAR* source, SQLSMALLINT sourceLength,
                                                            SQLCHAR* user, SQLSMALLINT userLength, SQLCHAR* password,
                                                            SQLSMALLINT passwordLength) {
  auto text = [](SQLCHAR* p, SQLSMALLINT n) { return std::string(reinterpret_cast<char*>(p), static_cast<size_t>(n)); };
  std::string s = text(source, sourceLength), u = text(user, userLength), p = text(password, passwordLength);
  lastLogin = s + "|" + u + "|" + p;
  if (s == "refuse")
    return fail("login refused for UID=" + u + ";PWD=" + p + "; the password " + p + " is wrong" +
                std::string(200, '.'));
  return SQL_SUCCESS;
}

__attribute__((visibility("default"))) SQLRETURN SQLDisconnect(SQLHDBC) {
  journal += "disconnect;";
  return SQL_SUCCESS;
}

// The statement handle refuses a scrollable cursor, so that rows are reached by reading forward.
__attribute__((visibility("default"))) SQLRETURN SQLSetStmtAttr(SQLHSTMT, SQLINTEGER, SQLPOINTER, SQLINTEGER) {
  return fail("no scrolling here");
}

__attribute__((visibility("default"))) SQLRETURN SQLExecDirect(SQLHSTMT, SQLCHAR* text, SQLINTEGER) {
  std::string sql(reinterpret_cast<char*>(text));
  journal += "execute " + sql + ";";
  if (sql == "fail") return fail("syntax error near PWD={not;shown} in statement");
  row = 0;
  return SQL_SUCCESS;
}

__attribute__((visibility("default"))) SQLRETURN SQLNumResultCols(SQLHSTMT, SQLSMALLINT* columns) {
  *columns = 4;
  return SQL_SUCCESS;
}

__attribute__((visibility("default"))) SQLRETURN SQLRowCount(SQLHSTMT, SQLLEN* rows) {
  *rows = 5000000000LL;  // more than a 32-bit number holds
  return SQL_SUCCESS;
}

__attribute__((visibility("default"))) SQLRETURN SQLExtendedFetch(SQLHSTMT, SQLUSMALLINT orientation, SQLLEN,
                                                                  SQLULEN* fetched, SQLUSMALLINT* status) {
  if (orientation != SQL_FETCH_NEXT) return fail("forward only");
  if (row == kRows) return SQL_NO_DATA;
  row += 1;
  journal += "row " + std::to_string(row) + ";";
  pieceColumn = 0;
  *fetched = 1;
  status[0] = SQL_ROW_SUCCESS;
  return SQL_SUCCESS;
}

// Column 1: "r" and the row, its length claimed as far more than the buffer. Column 2: two full
// pieces without a total, then five bytes. Column 3: a negative length that means nothing.
// Column 4: information that is no truncation, and NULL in the last row.
__attribute__((visibility("default"))) SQLRETURN SQLGetData(SQLHSTMT, SQLUSMALLINT column, SQLSMALLINT,
                                                            SQLPOINTER buffer, SQLLEN size, SQLLEN* indicator) {
  if (column != pieceColumn) {
    pieceColumn = column;
    pieces = 0;
  }
  pieces += 1;
  switch (column) {
    case 1:
      putText(buffer, size, "r" + std::to_string(row));
      *indicator = 1000000;
      return SQL_SUCCESS;
    case 2:
      if (pieces > 3) return SQL_NO_DATA;
      putText(buffer, size, pieces < 3 ? std::string(2000, 'n') : "nnnnn");
      *indicator = pieces < 3 ? SQL_NO_TOTAL : 5;
      return pieces < 3 ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
    case 3:
      putText(buffer, size, "neg");
      *indicator = -5;
      return SQL_SUCCESS;
    default:
      if (row == kRows) {
        *indicator = SQL_NULL_DATA;
        return SQL_SUCCESS;
      }
      putText(buffer, size, "info");
      *indicator = 4;
      return SQL_SUCCESS_WITH_INFO;
  }
}

__attribute__((visibility("default"))) SQLRETURN SQLCloseCursor(SQLHSTMT) {
  journal += "close;";
  return SQL_SUCCESS;
}

__attribute__((visibility("default"))) SQLRETURN SQLTables(SQLHSTMT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT,
                                                           SQLCHAR* name, SQLSMALLINT nameLength, SQLCHAR*,
                                                           SQLSMALLINT) {
  journal += std::string("tables ") +
             (name ? std::string(reinterpret_cast<char*>(name), static_cast<size_t>(nameLength)) : "(none)") + ";";
  return SQL_SUCCESS;
}

__attribute__((visibility("default"))) SQLRETURN SQLColumns(SQLHSTMT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT,
                                                            SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT) {
  return fail("catalog refused");
}

__attribute__((visibility("default"))) SQLRETURN SQLGetDiagRec(SQLSMALLINT, SQLHANDLE, SQLSMALLINT record,
                                                               SQLCHAR* state, SQLINTEGER* native, SQLCHAR* message,
                                                               SQLSMALLINT size, SQLSMALLINT* length) {
  if (record != 1 || diagnostic.empty()) return SQL_NO_DATA;
  std::memcpy(state, "HY000", 6);
  *native = 7;
  putText(message, size, diagnostic);
  *length = static_cast<SQLSMALLINT>(diagnostic.size());
  return SQL_SUCCESS;
}

__attribute__((visibility("default"))) SQLRETURN SQLFetch(SQLHSTMT) { return SQL_ERROR; }
__attribute__((visibility("default"))) SQLRETURN SQLSetPos(SQLHSTMT, SQLSETPOSIROW, SQLUSMALLINT, SQLUSMALLINT) {
  return SQL_ERROR;
}

}  // extern "C"
