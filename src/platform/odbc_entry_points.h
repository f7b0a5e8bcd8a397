// The driver manager's entry points as this run-time calls them, bound by name when the library is
// loaded. Only the ODBC layer of platform/ includes this header: the ODBC headers stay out of the
// rest of the run-time. The pointer types come from the headers' own declarations, so that the
// calls match the driver manager's interface exactly without linking against it.
#pragma once

#include <sql.h>
#include <sqlext.h>

namespace korvel {

struct OdbcEntryPoints {
  decltype(&::SQLExecDirect) execDirect = nullptr;
  decltype(&::SQLNumResultCols) numResultCols = nullptr;
  decltype(&::SQLRowCount) rowCount = nullptr;
  decltype(&::SQLAllocHandle) allocHandle = nullptr;
  decltype(&::SQLSetEnvAttr) setEnvAttr = nullptr;
  decltype(&::SQLSetConnectAttr) setConnectAttr = nullptr;
  decltype(&::SQLConnect) connect = nullptr;
  decltype(&::SQLGetDiagRec) getDiagRec = nullptr;
  decltype(&::SQLFreeHandle) freeHandle = nullptr;
  decltype(&::SQLDisconnect) disconnect = nullptr;
  decltype(&::SQLFetch) fetch = nullptr;  // bound as the system binds it; fetching goes through extendedFetch
  decltype(&::SQLGetData) getData = nullptr;
  decltype(&::SQLCloseCursor) closeCursor = nullptr;
  decltype(&::SQLSetPos) setPos = nullptr;  // bound, never called
  decltype(&::SQLExtendedFetch) extendedFetch = nullptr;
  decltype(&::SQLTables) tables = nullptr;
  decltype(&::SQLColumns) columns = nullptr;
  decltype(&::SQLSetStmtAttr) setStmtAttr = nullptr;
};

// Plain success or success with information.
inline bool odbcSucceeded(SQLRETURN r) { return r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO; }

}  // namespace korvel
