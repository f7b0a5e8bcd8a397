#include "platform/odbc_connection.h"

#include <algorithm>
#include <cstring>

#include "platform/odbc_entry_points.h"

namespace korvel {

namespace {

constexpr SQLINTEGER kOdbcVersionAttribute = SQL_ATTR_ODBC_VERSION;    // 200
constexpr SQLINTEGER kLoginTimeoutAttribute = SQL_ATTR_LOGIN_TIMEOUT;  // 103
constexpr SQLULEN kLoginTimeoutSeconds = 5;
constexpr size_t kMostMessageBytes = 128;

// A call through an entry point the library may lack: a missing one fails like a refused call
// instead of jumping to address 0.
template <class Entry, class... Args>
SQLRETURN callEntry(Entry entry, Args... args) {
  if (!entry) return SQL_ERROR;
  return entry(args...);
}

// The text and its length as ODBC's byte-counted strings take them; a text too long to count
// is refused by giving no length the driver manager accepts.
SQLSMALLINT smallLength(std::string_view text) {
  return text.size() > 32767 ? SQLSMALLINT{-100} : static_cast<SQLSMALLINT>(text.size());
}

SQLCHAR* textPointer(std::string_view text) { return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.data())); }

SQLCHAR* optionalPointer(const std::optional<std::string>& text) { return text ? textPointer(*text) : nullptr; }

SQLSMALLINT optionalLength(const std::optional<std::string>& text) { return text ? smallLength(*text) : 0; }

}  // namespace

struct OdbcConnection::Handle {
  Handle(const OdbcEntryPoints& e, SQLSMALLINT kind, SQLHANDLE handle) : entries(e), kind(kind), handle(handle) {}
  ~Handle() { callEntry(entries.freeHandle, kind, handle); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  const OdbcEntryPoints& entries;
  SQLSMALLINT kind;
  SQLHANDLE handle;
};

namespace {

// A new handle of `kind` under `parent`, or null.
std::unique_ptr<OdbcConnection::Handle> allocateHandle(const OdbcEntryPoints& e, SQLSMALLINT kind, SQLHANDLE parent);

}  // namespace

OdbcConnection::OdbcConnection(std::unique_ptr<OdbcDriverManager> manager) : manager_(std::move(manager)) {}

OdbcConnection::~OdbcConnection() {
  // The statement goes before the connection is closed, and the connection before its handle.
  statement_.reset();
  if (connected_) callEntry(manager_->entryPoints().disconnect, connection_->handle);
  connection_.reset();
  environment_.reset();
}

std::unique_ptr<OdbcConnection> OdbcConnection::allocate(std::unique_ptr<OdbcDriverManager> manager) {
  std::unique_ptr<OdbcConnection> c(new OdbcConnection(std::move(manager)));
  const OdbcEntryPoints& e = c->manager_->entryPoints();
  c->environment_ = allocateHandle(e, SQL_HANDLE_ENV, SQL_NULL_HANDLE);
  if (!c->environment_) return nullptr;
  auto version = reinterpret_cast<SQLPOINTER>(static_cast<uintptr_t>(SQL_OV_ODBC2));
  if (!odbcSucceeded(callEntry(e.setEnvAttr, c->environment_->handle, kOdbcVersionAttribute, version, 0)))
    return nullptr;
  c->connection_ = allocateHandle(e, SQL_HANDLE_DBC, c->environment_->handle);
  if (!c->connection_) return nullptr;
  return c;
}

bool OdbcConnection::connect(std::string_view dataSource, std::string_view user, std::string_view password) {
  const OdbcEntryPoints& e = manager_->entryPoints();
  auto timeout = reinterpret_cast<SQLPOINTER>(static_cast<uintptr_t>(kLoginTimeoutSeconds));
  // A driver that keeps no login time-out still connects; the attribute is only a wish.
  callEntry(e.setConnectAttr, connection_->handle, kLoginTimeoutAttribute, timeout, 0);
  SQLRETURN r = callEntry(e.connect, connection_->handle, textPointer(dataSource), smallLength(dataSource),
                          textPointer(user), smallLength(user), textPointer(password), smallLength(password));
  connected_ = odbcSucceeded(r);
  return connected_;
}

bool OdbcConnection::openStatement() {
  const OdbcEntryPoints& e = manager_->entryPoints();
  statement_ = allocateHandle(e, SQL_HANDLE_STMT, connection_->handle);
  if (!statement_) return false;
  auto scrollableValue = reinterpret_cast<SQLPOINTER>(static_cast<uintptr_t>(SQL_SCROLLABLE));
  scrollable_ = odbcSucceeded(
      callEntry(e.setStmtAttr, statement_->handle, SQL_ATTR_CURSOR_SCROLLABLE, scrollableValue, SQL_IS_INTEGER));
  return true;
}

bool OdbcConnection::execute(const std::string& statement) {
  return odbcSucceeded(
      callEntry(manager_->entryPoints().execDirect, statement_->handle, textPointer(statement), SQLINTEGER{SQL_NTS}));
}

bool OdbcConnection::listTables(const std::optional<std::string>& pattern) {
  return odbcSucceeded(callEntry(manager_->entryPoints().tables, statement_->handle, nullptr, SQLSMALLINT{0}, nullptr,
                                 SQLSMALLINT{0}, optionalPointer(pattern), optionalLength(pattern), nullptr,
                                 SQLSMALLINT{0}));
}

bool OdbcConnection::listColumns(const std::optional<std::string>& table, const std::optional<std::string>& column) {
  return odbcSucceeded(callEntry(manager_->entryPoints().columns, statement_->handle, nullptr, SQLSMALLINT{0}, nullptr,
                                 SQLSMALLINT{0}, optionalPointer(table), optionalLength(table), optionalPointer(column),
                                 optionalLength(column)));
}

int32_t OdbcConnection::resultColumns() {
  SQLSMALLINT columns = 0;
  if (!odbcSucceeded(callEntry(manager_->entryPoints().numResultCols, statement_->handle, &columns))) return 0;
  return std::max<int32_t>(columns, 0);
}

int64_t OdbcConnection::rowCount() {
  SQLLEN rows = -1;
  if (!odbcSucceeded(callEntry(manager_->entryPoints().rowCount, statement_->handle, &rows))) return -1;
  return rows;
}

bool OdbcConnection::fetch(FetchKind kind, int64_t row) {
  SQLUSMALLINT orientation = kind == FetchKind::absolute ? SQL_FETCH_ABSOLUTE : SQL_FETCH_NEXT;
  SQLULEN fetched = 0;
  // Room for the status of one row: the rowset size is left at its default of 1.
  SQLUSMALLINT rowStatus[1] = {};
  return odbcSucceeded(callEntry(manager_->entryPoints().extendedFetch, statement_->handle, orientation,
                                 static_cast<SQLLEN>(row), &fetched, rowStatus));
}

TextPiece OdbcConnection::readTextPiece(uint16_t column, std::span<char> buffer) {
  SQLLEN indicator = 0;
  SQLRETURN r = callEntry(manager_->entryPoints().getData, statement_->handle, column, SQLSMALLINT{SQL_C_CHAR},
                          static_cast<SQLPOINTER>(buffer.data()), static_cast<SQLLEN>(buffer.size()), &indicator);
  if (r == SQL_NO_DATA) return {TextPiece::Kind::end, 0, false};
  if (!odbcSucceeded(r)) return {TextPiece::Kind::failed, 0, false};
  if (indicator == SQL_NULL_DATA) return {TextPiece::Kind::null, 0, false};
  const size_t room = buffer.size() - 1;
  // Truncated: the buffer is full and the rest follows. A driver that reports information for any
  // other reason with a value that fitted has nothing more to give.
  bool truncated = r == SQL_SUCCESS_WITH_INFO &&
                   (indicator == SQL_NO_TOTAL || (indicator > 0 && static_cast<uint64_t>(indicator) > room));
  if (truncated) return {TextPiece::Kind::data, room, true};
  // A length the buffer cannot hold, or none, from a driver that says the value fitted: the text
  // it wrote ends at its NUL.
  bool plausible = indicator >= 0 && static_cast<uint64_t>(indicator) <= room;
  size_t length = plausible ? static_cast<size_t>(indicator) : strnlen(buffer.data(), room);
  return {TextPiece::Kind::data, length, false};
}

void OdbcConnection::closeCursor() { callEntry(manager_->entryPoints().closeCursor, statement_->handle); }

namespace {

std::string firstMessage(const OdbcEntryPoints& e, SQLSMALLINT kind, SQLHANDLE handle) {
  SQLCHAR state[6] = {};
  SQLINTEGER native = 0;
  SQLCHAR message[kMostMessageBytes + 1] = {};
  SQLSMALLINT length = 0;
  SQLRETURN r = callEntry(e.getDiagRec, kind, handle, SQLSMALLINT{1}, state, &native, message,
                          static_cast<SQLSMALLINT>(sizeof message), &length);
  if (!odbcSucceeded(r)) return {};
  // The driver's length may count what did not fit; the text itself ends at its NUL.
  const char* text = reinterpret_cast<const char*>(message);
  return std::string(text, strnlen(text, kMostMessageBytes));
}

std::unique_ptr<OdbcConnection::Handle> allocateHandle(const OdbcEntryPoints& e, SQLSMALLINT kind, SQLHANDLE parent) {
  SQLHANDLE handle = SQL_NULL_HANDLE;
  if (!odbcSucceeded(callEntry(e.allocHandle, kind, parent, &handle)) || handle == SQL_NULL_HANDLE) return nullptr;
  return std::make_unique<OdbcConnection::Handle>(e, kind, handle);
}

uintptr_t handleValue(const std::unique_ptr<OdbcConnection::Handle>& h) {
  return h ? reinterpret_cast<uintptr_t>(h->handle) : 0;
}

}  // namespace

std::string OdbcConnection::connectionMessage() const {
  return firstMessage(manager_->entryPoints(), SQL_HANDLE_DBC, connection_->handle);
}

std::string OdbcConnection::statementMessage() const {
  if (!statement_) return {};
  return firstMessage(manager_->entryPoints(), SQL_HANDLE_STMT, statement_->handle);
}

std::array<uintptr_t, 3> OdbcConnection::handles() const {
  return {handleValue(environment_), handleValue(connection_), handleValue(statement_)};
}

}  // namespace korvel
