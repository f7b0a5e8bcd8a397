// Connect (operation 1) of the SQL built-in: load the driver manager, take the lowest free entry
// and connect it to the data source with the user and password.
#include <string>

#include "builtins/sql_operations.h"
#include "builtins/sql_packed_arguments.h"
#include "platform/odbc_connection.h"
#include "platform/odbc_driver_manager.h"
#include "vm/operands.h"

namespace korvel {

namespace {

// What stands in for an argument the program left out. ODBC's own name for the data source used
// when none is named is "DEFAULT".
constexpr const char* kDefaultDataSource = "DEFAULT";
constexpr const char* kDefaultUser = "nobody";

struct Login {
  std::string dataSource;
  std::string user;
  std::string password;
};

// An empty text gives three empty arguments, whatever the lengths say.
Login loginOf(const SqlOperands& o) {
  std::string_view text = stringView(slotString(o.text));
  if (text.empty()) return {};
  std::vector<PackedArgument> a = unpackArguments(text, leadingLengths(o.lengths, 3), 3);
  return {a[0].value_or(kDefaultDataSource), a[1].value_or(kDefaultUser), a[2].value_or(std::string())};
}

std::unique_ptr<OdbcDriverManager> loadDriverManager() {
  DriverManagerLoadKind outcome = DriverManagerLoadKind::missingLibrary;
  std::unique_ptr<OdbcDriverManager> manager = OdbcDriverManager::load(outcome);
  switch (outcome) {
    case DriverManagerLoadKind::loaded: return manager;
    case DriverManagerLoadKind::missingLibrary: RaiseError(err::kNoSuchFile);
    case DriverManagerLoadKind::missingExecDirect: RaiseError(err::kNoSuchRoutine);
  }
  RaiseError(err::kNoSuchFile);
}

}  // namespace

// The connection operand receives the entry's number as soon as the entry is chosen; the entry
// stays free until the connection is made. Everything a failure leaves behind (handles, the
// driver manager reference) is released on the way out.
void connectToDataSource(const SqlOperands& o) {
  std::unique_ptr<OdbcDriverManager> manager = loadDriverManager();
  Login login = loginOf(o);
  int32_t number = lowestFreeSqlConnection();
  if (number < 0) RaiseError(err::kSqlTooManyConnections);
  SetInteger(o.connection, number);
  std::unique_ptr<OdbcConnection> connection = OdbcConnection::allocate(std::move(manager));
  if (!connection) RaiseError(err::kSqlCannotConnect);
  if (!connection->connect(login.dataSource, login.user, login.password))
    raiseDriverError(err::kSqlCannotConnect, connection->connectionMessage(), login.password);
  if (!connection->openStatement()) RaiseError(err::kSqlCannotConnect);
  takeSqlConnection(number, std::move(connection));
}

}  // namespace korvel
