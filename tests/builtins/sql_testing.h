// Helpers of the SQL tests: the six operands of one call of the built-in, owned by the test, and
// ODBC data sources that live in a scratch directory (ODBCSYSINI and ODBCINI point there, so that
// no file under /etc or in the user's home is read).
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "builtins/scratch_dir.h"
#include "builtins/sql.h"
#include "builtins/sql_connection_table.h"
#include "support/foreign_leaks.h"
#include "support/value_testing.h"
#include "values/array_value.h"

namespace korvel::testing {

// A one-dimensional numeric array variable from 1 owned by a test.
class NumberArray {
 public:
  explicit NumberArray(const std::vector<int32_t>& numbers = {}) {
    ArrayValue* a = ArrayCreate(
        ArrayShape(ElementKind::numeric, {ArrayDim{1, static_cast<int32_t>(numbers.size())}}).get(), kNoMaxLength);
    for (size_t i = 0; i < numbers.size(); ++i) SetInteger(&a->numbers()[i], numbers[i]);
    cell_ = vmAddr(a);
  }
  ~NumberArray() { ArrayFree(vmPtr<ArrayValue>(cell_)); }
  NumberArray(const NumberArray&) = delete;
  NumberArray& operator=(const NumberArray&) = delete;

  AddressCell* cell() { return &cell_; }
  std::vector<int32_t> numbers() const {
    const ArrayValue* a = vmPtr<ArrayValue>(cell_);
    std::vector<int32_t> out;
    for (uint32_t i = 0; i < a->storageCount; ++i) out.push_back(integerValue(a->numbers()[i]));
    return out;
  }
  int32_t lowerBound() const { return vmPtr<ArrayValue>(cell_)->dim()[0].lower; }
  int32_t extent() const { return vmPtr<ArrayValue>(cell_)->dim()[0].extent; }

 private:
  AddressCell cell_;
};

// One call's operands; the results stay for the test to look at.
struct SqlCall {
  NumericValue connection{};
  Var text;
  NumberArray lengths;
  Var resultText;
  NumberArray resultNumbers;

  explicit SqlCall(int32_t connectionNumber, std::string packed = {}, std::vector<int32_t> lengthValues = {},
                   int32_t resultMax = kNoMaxLength)
      : lengths(lengthValues), resultText(resultMax) {
    SetInteger(&connection, connectionNumber);
    StringFromBytes(text.slot(), packed.data(), static_cast<uint32_t>(packed.size()));
  }

  void run(int32_t operation) {
    sqlOperation({operation, &connection, text.slot(), lengths.cell(), resultText.slot(), resultNumbers.cell()});
  }
  int32_t connectionNumber() const { return integerValue(connection); }
};

// The error that `action` raised, or nothing.
template <class Action>
std::optional<RuntimeError> errorOf(Action&& action) {
  try {
    action();
  } catch (const RuntimeError& e) {
    return e;
  }
  return std::nullopt;
}

// A scratch directory with an ODBC configuration of its own: the SQLite 3 driver under the name
// the package registers, and one data source per database file asked for.
class OdbcConfiguration {
 public:
  OdbcConfiguration() {
    dir_.write("odbcinst.ini", "[SQLite3]\nDriver=libsqlite3odbc.so\n");
    setenv("ODBCSYSINI", dir_.path().c_str(), 1);
    setenv("ODBCINI", (dir_ / "odbc.ini").c_str(), 1);
  }
  ~OdbcConfiguration() {
    unsetenv("ODBCSYSINI");
    unsetenv("ODBCINI");
  }
  OdbcConfiguration(const OdbcConfiguration&) = delete;
  OdbcConfiguration& operator=(const OdbcConfiguration&) = delete;

  void addSqliteSource(const std::string& name, const std::string& file) {
    sources_ += "[" + name + "]\nDriver=SQLite3\nDatabase=" + (dir_ / file) + "\n";
    dir_.write("odbc.ini", sources_);
  }
  const ScratchDir& dir() const { return dir_; }

 private:
  ScratchDir dir_;
  std::string sources_;
};

}  // namespace korvel::testing
