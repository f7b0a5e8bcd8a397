/*
 * Opens the ODBC library at run time and fills a table of function pointers from its symbols.
 * Loading builds a manager, which opens the library under the current name and counts itself, then
 * tests the library, binds the table and tests the one entry that is required. The name and the
 * count are shared by the whole process, and destroying a manager lowers the count.
 */
#include "platform/odbc_driver_manager.h"

#include "platform/odbc_entry_points.h"

namespace korvel {

namespace {

constexpr const char* kHostDriverManager = "libodbc.so.2";

std::string driverManagerName = kHostDriverManager;
size_t references = 0;

// The pointer type is deduced from the table's field, so the cast gives the symbol that field's
// signature; a name paired with the wrong field could still compile.
template <class Pointer>
void bind(const SharedLibrary& library, const char* name, Pointer& entry) {
  entry = reinterpret_cast<Pointer>(library.symbol(name));
}

void bindEntryPoints(const SharedLibrary& library, OdbcEntryPoints& e) {
  bind(library, "SQLExecDirect", e.execDirect);
  bind(library, "SQLNumResultCols", e.numResultCols);
  bind(library, "SQLRowCount", e.rowCount);
  bind(library, "SQLAllocHandle", e.allocHandle);
  bind(library, "SQLSetEnvAttr", e.setEnvAttr);
  bind(library, "SQLSetConnectAttr", e.setConnectAttr);
  bind(library, "SQLConnect", e.connect);
  bind(library, "SQLGetDiagRec", e.getDiagRec);
  bind(library, "SQLFreeHandle", e.freeHandle);
  bind(library, "SQLDisconnect", e.disconnect);
  bind(library, "SQLFetch", e.fetch);
  bind(library, "SQLGetData", e.getData);
  bind(library, "SQLCloseCursor", e.closeCursor);
  bind(library, "SQLSetPos", e.setPos);
  bind(library, "SQLExtendedFetch", e.extendedFetch);
  bind(library, "SQLTables", e.tables);
  bind(library, "SQLColumns", e.columns);
  bind(library, "SQLSetStmtAttr", e.setStmtAttr);
}

}  // namespace

OdbcDriverManager::OdbcDriverManager(const std::string& name)
    : library_(name), entryPoints_(std::make_unique<OdbcEntryPoints>()) {
  references += 1;
}

OdbcDriverManager::~OdbcDriverManager() { references -= 1; }

std::unique_ptr<OdbcDriverManager> OdbcDriverManager::load(DriverManagerLoadKind& outcome) {
  // Building the manager already counts one reference; each early return below destroys it and
  // takes that back, so a failed first load goes from 0 to 1 to 0.
  std::unique_ptr<OdbcDriverManager> manager(new OdbcDriverManager(driverManagerName));
  if (!manager->library_.loaded()) {
    outcome = DriverManagerLoadKind::missingLibrary;
    return nullptr;
  }
  bindEntryPoints(manager->library_, *manager->entryPoints_);
  if (!manager->entryPoints_->execDirect) {
    outcome = DriverManagerLoadKind::missingExecDirect;
    return nullptr;
  }
  outcome = DriverManagerLoadKind::loaded;
  return manager;
}

size_t driverManagerReferences() { return references; }

void setDriverManagerName(const std::string& name) { driverManagerName = name.empty() ? kHostDriverManager : name; }

}  // namespace korvel
