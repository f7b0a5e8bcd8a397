// The SQL built-in against a real driver: unixODBC's driver manager with the SQLite 3 driver on a
// database file in a scratch directory.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "builtins/array_shape.h"
#include "builtins/sql.h"
#include "builtins/sql_connection_table.h"
#include "builtins/sql_testing.h"
#include "platform/odbc_driver_manager.h"

namespace korvel {
namespace {

using testing::errorOf;
using testing::NumberArray;
using testing::raisedBy;
using testing::SqlCall;

// Operation numbers of the built-in. 2, 6 and 7 are left out because they do nothing, as a test
// near the end shows.
enum : int32_t {
  kImplementation = 0,
  kConnect = 1,
  kDisconnect = 3,
  kExecute = 4,
  kFetch = 5,
  kTables = 8,
  kColumns = 9,
  kHandles = 10
};

// Each test gets its own configuration with a data source named test. Statements run through
// SqlCall objects that carry the connection number, the text, the lengths and the result
// variables.
class SqlSqliteTest : public testing::BlockBalanceTest {
 protected:
  void SetUp() override {
    BlockBalanceTest::SetUp();
    odbc_.addSqliteSource("test", "test.db");
  }
  void TearDown() override {
    // Runs over the whole table, so a test may leave connections open or fail halfway. Entries
    // that are free are passed too.
    for (int32_t i = 0; i < kSqlConnectionCount; ++i) closeSqlConnection(i);
    EXPECT_EQ(driverManagerReferences(), 0u) << "the driver manager stayed loaded";
    BlockBalanceTest::TearDown();
  }

  int32_t connect(const std::string& source = "test") {
    // The source takes the whole text; the two zeros mark user and password as absent.
    SqlCall call(-1, source, {static_cast<int32_t>(source.size()), 0, 0});
    call.run(kConnect);
    return call.connectionNumber();
  }
  // Runs the statement; gives the result numbers.
  std::vector<int32_t> execute(int32_t c, const std::string& statement) {
    SqlCall call(c, statement);
    call.run(kExecute);
    return call.resultNumbers.numbers();
  }
  // Three rows of two columns, one of its values NULL.
  void makeThreeRows(int32_t c) {
    execute(c, "CREATE TABLE t (alpha INTEGER, beta TEXT)");
    // Read in order of alpha, these rows join to "1one22333three", which several tests below take
    // apart.
    execute(c, "INSERT INTO t VALUES (1, 'one'), (22, NULL), (333, 'three')");
  }

  // The host's driver manager and the SQLite driver keep memory that they never free (a plain C
  // program that connects once and cleans up shows the same leaks, and more with every load). The
  // run-time's own share is checked elsewhere: the tests against the stand-in driver manager run
  // with the leak checker on, and these tests check that no connection or library reference stays.
  testing::ForeignLeaksIgnored foreignLeaks_;
  // Declared after foreignLeaks_, so it is built later and destroyed earlier; the leak setting is
  // in force for the whole life of the configuration.
  testing::OdbcConfiguration odbc_;
};

TEST_F(SqlSqliteTest, ConnectTakesTheLowestFreeEntryUpToTen) {
  // Fills entries 0 to 9 in order, so the next connect finds no free entry and is refused.
  for (int32_t i = 0; i < kSqlConnectionCount; ++i) EXPECT_EQ(connect(), i);
  EXPECT_EQ(driverManagerReferences(), 10u) << "one reference per connection";
  EXPECT_EQ(raisedBy([&] { connect(); }), err::kSqlTooManyConnections);
  // Frees an entry in the middle: the next connect must fill this gap, which shows that the search
  // starts from the low end.
  SqlCall(3).run(kDisconnect);
  EXPECT_EQ(driverManagerReferences(), 9u);
  EXPECT_EQ(connect(), 3);
}

TEST_F(SqlSqliteTest, RefusedConnectionCarriesTheDriverManagersMessage) {
  // Source "missing", no user, password "secret". No such source is configured, so the driver
  // manager itself refuses.
  SqlCall call(-1, "missingsecret", {7, 0, 6});
  std::optional<RuntimeError> e = errorOf([&] { call.run(kConnect); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->code(), err::kSqlCannotConnect);
  EXPECT_NE(e->message().find("Data source name not found"), std::string::npos) << e->message();
  EXPECT_EQ(call.connectionNumber(), 0) << "the number is given before the connection is tried";
  EXPECT_EQ(openSqlConnectionCount(), 0u);
  EXPECT_EQ(driverManagerReferences(), 0u) << "a failed connect keeps nothing";
}

TEST_F(SqlSqliteTest, ExecuteGivesRowAndColumnCounts) {
  int32_t c = connect();
  // Statements without a result have no columns; an insert counts the rows it added.
  EXPECT_EQ(execute(c, "CREATE TABLE t (alpha INTEGER, beta TEXT)"), (std::vector<int32_t>{0, 0}));
  // The numbers are the row count, then the column count.
  EXPECT_EQ(execute(c, "INSERT INTO t VALUES (1, 'one'), (2, 'two')"), (std::vector<int32_t>{2, 0}));
  // A query's row count is the driver's to give; its column count is the query's.
  std::vector<int32_t> numbers = execute(c, "SELECT alpha, beta, alpha + 1 FROM t");
  ASSERT_EQ(numbers.size(), 2u);
  EXPECT_EQ(numbers[1], 3);
}

TEST_F(SqlSqliteTest, FetchAllGivesEveryValueAndItsLength) {
  int32_t c = connect();
  makeThreeRows(c);
  execute(c, "SELECT alpha, beta FROM t ORDER BY alpha");
  // A first row of 0 starts at the next unread row, and a count of 0 takes the rest. After the
  // call the second number holds how many rows were read.
  SqlCall fetch(c, "", {0, 0});
  fetch.run(kFetch);
  EXPECT_EQ(fetch.resultText.text(), "1one22333three");
  // Row by row: "1" and "one" give 1, 3; "22" and NULL give 2, 0; "333" and "three" give 3, 5. The
  // sum, 14, is the length of the joined text, which has no separators, so a program needs these
  // lengths to split it.
  EXPECT_EQ(fetch.resultNumbers.numbers(), (std::vector<int32_t>{1, 3, 2, 0, 3, 5})) << "NULL has length 0";
  EXPECT_EQ(fetch.lengths.numbers(), (std::vector<int32_t>{0, 3}));
}

TEST_F(SqlSqliteTest, FetchTakesARangeOfRows) {
  struct Case {
    int32_t first, count;
    const char* text;
    std::vector<int32_t> lengths;
    int32_t rows;
  };
  // Each case gives the first row, the count asked for, the joined text, the value lengths and the
  // rows read. In the last one 5 rows are asked for from row 3, and the count comes back as 1.
  const Case cases[] = {
      {2, 1, "22", {2, 0}, 1},                // only the second row
      {1, 2, "1one22", {1, 3, 2, 0}, 2},      // the first two
      {2, 0, "22333three", {2, 0, 3, 5}, 2},  // from the second to the end
      {3, 5, "333three", {3, 5}, 1},          // more than there are
  };
  int32_t c = connect();
  makeThreeRows(c);
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.first) + ", " + std::to_string(k.count));
    // A fetch uses up rows of the result, so each case runs the query again to begin at row 1.
    execute(c, "SELECT alpha, beta FROM t ORDER BY alpha");
    SqlCall fetch(c, "", {k.first, k.count});
    fetch.run(kFetch);
    EXPECT_EQ(fetch.resultText.text(), k.text);
    EXPECT_EQ(fetch.resultNumbers.numbers(), k.lengths);
    EXPECT_EQ(fetch.lengths.numbers(), (std::vector<int32_t>{k.first, k.rows}));
  }
}

TEST_F(SqlSqliteTest, FetchPastTheEndLeavesTheResultsAlone) {
  int32_t c = connect();
  makeThreeRows(c);
  execute(c, "SELECT alpha FROM t");
  SqlCall first(c, "", {0, 0});
  first.run(kFetch);
  // The first fetch has read the result to its end. This one finds no row, which is not an error:
  // it reports 0 rows and leaves the text and the numbers untouched.
  SqlCall again(c, "", {0, 0});
  StringFromText(again.resultText.slot(), "before");
  again.run(kFetch);
  EXPECT_EQ(again.resultText.text(), "before");
  EXPECT_EQ(again.lengths.numbers(), (std::vector<int32_t>{0, 0}));
  EXPECT_TRUE(again.resultNumbers.numbers().empty());
  // Rows of NULLs alone give no text either: the lengths are appended, the rest stays.
  execute(c, "SELECT NULL, '' FROM t");
  SqlCall empty(c, "", {0, 0});
  StringFromText(empty.resultText.slot(), "kept");
  empty.run(kFetch);
  EXPECT_EQ(empty.resultText.text(), "kept");
  // Three rows of two columns give six lengths, all 0, because neither a NULL nor an empty string
  // has any bytes.
  EXPECT_EQ(empty.resultNumbers.numbers(), (std::vector<int32_t>(6, 0)));
  // The second number reads 0 although three rows were passed over, so it cannot tell this result
  // from one without rows; the appended lengths can.
  EXPECT_EQ(empty.lengths.numbers(), (std::vector<int32_t>{0, 0}));
}

// A value is read in pieces of up to 1023 bytes; lengths around the piece size and beyond must
// come back whole, byte for byte.
TEST_F(SqlSqliteTest, LongValuesComeBackWhole) {
  // 1022, 1023 and 1024 lie around one full piece, 2046 and 2047 around two. 70000 needs many
  // pieces and a length that does not fit 16 bits.
  const size_t sizes[] = {1, 1022, 1023, 1024, 2046, 2047, 3000, 70000};
  int32_t c = connect();
  execute(c, "CREATE TABLE v (n INTEGER, text TEXT)");
  std::vector<std::string> values;
  for (size_t n : sizes) {
    std::string v;
    // Within 26 characters each letter comes once, and every further run is shifted by one:
    // position 0 gives a, position 26 gives b. A piece that is lost, repeated or out of place
    // therefore changes the text. Letters alone also need no quoting in the statement.
    for (size_t i = 0; i < n; ++i) v += static_cast<char>('a' + (i * 7 + i / 26) % 26);
    values.push_back(v);
    execute(c, "INSERT INTO v VALUES (" + std::to_string(n) + ", '" + v + "')");
  }
  // Sorted by size, which is the order of insertion, so the expected text can be joined straight
  // from values.
  execute(c, "SELECT text FROM v ORDER BY n");
  SqlCall fetch(c, "", {0, 0});
  fetch.run(kFetch);
  std::string expected;
  std::vector<int32_t> lengths;
  for (const std::string& v : values) {
    expected += v;
    lengths.push_back(static_cast<int32_t>(v.size()));
  }
  EXPECT_EQ(fetch.resultText.text(), expected);
  EXPECT_EQ(fetch.resultNumbers.numbers(), lengths);
}

TEST_F(SqlSqliteTest, ResultTextMustFitItsVariable) {
  int32_t c = connect();
  makeThreeRows(c);
  execute(c, "SELECT beta FROM t ORDER BY alpha");
  // The result variable holds at most 4 characters, while the values "one", NULL and "three" join
  // to 8.
  SqlCall fetch(c, "", {0, 0}, 4);
  EXPECT_EQ(raisedBy([&] { fetch.run(kFetch); }), err::kStringTooLong);
}

TEST_F(SqlSqliteTest, AFailingStatementCarriesTheDriversMessage) {
  int32_t c = connect();
  SqlCall call(c, "SELECT * FROM nowhere");
  std::optional<RuntimeError> e = errorOf([&] { call.run(kExecute); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->code(), err::kSqlError);
  EXPECT_NE(e->message().find("nowhere"), std::string::npos) << e->message();
  // The message is held to 128 bytes, however much the driver has to say.
  EXPECT_LE(e->message().size(), 128u);
}

TEST_F(SqlSqliteTest, AResultLeftUnreadDoesNotBlockTheNextStatement) {
  int32_t c = connect();
  makeThreeRows(c);
  // Leaves three rows unread. The next execute has to let go of this result first, or the insert
  // could meet a statement still in use.
  execute(c, "SELECT alpha FROM t");
  EXPECT_EQ(execute(c, "INSERT INTO t VALUES (4, 'four')"), (std::vector<int32_t>{1, 0}));
  execute(c, "SELECT count(*) FROM t");
  SqlCall fetch(c, "", {0, 0});
  fetch.run(kFetch);
  // The three first rows and the inserted one.
  EXPECT_EQ(fetch.resultText.text(), "4");
}

TEST_F(SqlSqliteTest, CatalogListsTablesAndColumns) {
  int32_t c = connect();
  makeThreeRows(c);
  // A second table whose name contains a t and whose column must not turn up: the pattern "t" has
  // to match a whole name.
  execute(c, "CREATE TABLE other (gamma TEXT)");
  // Tables matching "t": one row whose third column (the table name) is "t".
  SqlCall tables(c, "t", {1});
  tables.run(kTables);
  std::vector<int32_t> numbers = tables.resultNumbers.numbers();
  ASSERT_EQ(numbers.size(), 2u);
  EXPECT_GE(numbers[1], 5) << "catalog, schema, name, type, remarks";
  SqlCall fetchTables(c, "", {0, 0});
  fetchTables.run(kFetch);
  EXPECT_EQ(fetchTables.lengths.numbers(), (std::vector<int32_t>{0, 1}));
  EXPECT_NE(fetchTables.resultText.text().find("TABLE"), std::string::npos);
  // Columns of t matching "%": alpha and beta.
  SqlCall columns(c, "t%", {1, 1});
  columns.run(kColumns);
  SqlCall fetchColumns(c, "", {0, 0});
  fetchColumns.run(kFetch);
  EXPECT_EQ(fetchColumns.lengths.numbers(), (std::vector<int32_t>{0, 2}));
  const std::string text = fetchColumns.resultText.text();
  EXPECT_NE(text.find("alpha"), std::string::npos);
  EXPECT_NE(text.find("beta"), std::string::npos);
  EXPECT_EQ(text.find("gamma"), std::string::npos);
}

TEST_F(SqlSqliteTest, CatalogNeedsItsLengths) {
  int32_t c = connect();
  // Listing tables needs one length and listing columns two, so each call here is one short.
  EXPECT_EQ(raisedBy([&] { SqlCall(c, "t", {}).run(kTables); }), err::kSqlNotEnoughLengths);
  EXPECT_EQ(raisedBy([&] { SqlCall(c, "t", {1}).run(kColumns); }), err::kSqlNotEnoughLengths);
}

TEST_F(SqlSqliteTest, HandlesAreTwelveBytesOfTheEntrysHandles) {
  int32_t c = connect();
  SqlCall open(c);
  open.run(kHandles);
  // Stops the test on a wrong size, since the copy below reads 12 bytes regardless.
  ASSERT_EQ(open.resultText.text().size(), 12u);
  std::array<uintptr_t, 3> handles = openSqlConnection(c)->connection->handles();
  uint32_t words[3];
  std::memcpy(words, open.resultText.text().data(), 12);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NE(handles[i], 0u);
    // Each handle is given as 32 bits. Where pointers have 64, the upper half is cut off, so the
    // comparison cuts the expected value in the same way.
    EXPECT_EQ(words[i], static_cast<uint32_t>(handles[i]));
  }
  // Entry 7 was never connected. Asking for its handles is no error and gives twelve zero bytes.
  SqlCall free(7);
  free.run(kHandles);
  EXPECT_EQ(free.resultText.text(), std::string(12, '\0'));
}

TEST_F(SqlSqliteTest, OperationsOnAFreeEntryAreRefused) {
  const int32_t operations[] = {kExecute, kFetch, kTables, kColumns};
  // 0 and 9 are entries of the table that are free, since this test connects nothing; -1 and 10
  // lie just outside it. Both kinds get the same refusal.
  for (int32_t number : {0, 9, -1, 10}) {
    for (int32_t op : operations) {
      SCOPED_TRACE(std::to_string(number) + " " + std::to_string(op));
      // The text and the two lengths would do for these operations, so the refusal comes from the
      // number.
      EXPECT_EQ(raisedBy([&] { SqlCall(number, "SELECT 1", {1, 1}).run(op); }), err::kSqlNotConnected);
    }
    EXPECT_EQ(raisedBy([&] { SqlCall(number).run(kDisconnect); }), 0) << "disconnecting a free entry does nothing";
  }
}

TEST_F(SqlSqliteTest, StatementAndResultAreRequired) {
  int32_t c = connect();
  EXPECT_EQ(raisedBy([&] { SqlCall(c, "").run(kExecute); }), err::kSqlBadQuery);
  // Nothing has run on this connection yet, so there is no result to read. The same error must
  // come after a statement that gives no columns.
  EXPECT_EQ(raisedBy([&] { SqlCall(c, "", {0, 0}).run(kFetch); }), err::kSqlNoResults);
  execute(c, "CREATE TABLE t (a)");
  EXPECT_EQ(raisedBy([&] {
              SqlCall(c, "", {0, 0}).run(kFetch);
            }),
            err::kSqlNoResults)
      << "a statement without columns leaves no result";
}

TEST_F(SqlSqliteTest, ImplementationListsAndSelectsOdbcOnly) {
  struct Case {
    std::vector<int32_t> lengths;
    ErrorCode error;
    const char* text;
  };
  // A first length of 0 lists the implementations as number and name. A first length of 1 selects
  // the one numbered by the second: 0 is accepted, 1 is unknown, and a missing second length is
  // refused. Selecting leaves the result text alone.
  const Case cases[] = {
      {{0}, 0, "000|ODBC"},
      {{1, 0}, 0, "unchanged"},
      {{1, 1}, err::kSqlUnknownImplementation, "unchanged"},
      {{1}, err::kSqlNotEnoughLengths, "unchanged"},
      {{}, err::kSqlNotEnoughLengths, "unchanged"},
  };
  for (const Case& k : cases) {
    SqlCall call(0, "", k.lengths);
    StringFromText(call.resultText.slot(), "unchanged");
    EXPECT_EQ(raisedBy([&] { call.run(kImplementation); }), k.error);
    EXPECT_EQ(call.resultText.text(), k.text);
  }
}

TEST_F(SqlSqliteTest, OperationNumbersOutsideTheTableAreRefused) {
  for (int32_t op : {-1, 11, 1000}) EXPECT_EQ(raisedBy([&] { SqlCall(0).run(op); }), err::kSqlBadArgument);
  // These numbers lie inside the table but have no effect: no error, and the result text stays.
  for (int32_t op : {2, 6, 7}) {
    SqlCall call(0, "x", {1});
    StringFromText(call.resultText.slot(), "unchanged");
    EXPECT_EQ(raisedBy([&] { call.run(op); }), 0);
    EXPECT_EQ(call.resultText.text(), "unchanged");
  }
}

TEST_F(SqlSqliteTest, ResultNumbersMustHaveOneDimension) {
  int32_t c = connect();
  SqlCall call(c, "SELECT 1");
  // Two dimensions of two elements each, built here so that the call gets this array for its
  // result numbers in place of the one SqlCall owns.
  ArrayValue* two = ArrayCreate(ArrayShape(ElementKind::numeric, {ArrayDim{1, 2}, ArrayDim{1, 2}}).get(), kNoMaxLength);
  AddressCell cell = vmAddr(two);
  auto execute = [&] {
    // Everything but the last argument is borrowed from call, which must outlive the operation.
    sqlOperation({kExecute, &call.connection, call.text.slot(), call.lengths.cell(), call.resultText.slot(), &cell});
  };
  EXPECT_EQ(raisedBy(execute), err::kIllegalArrayBounds);
  // The operation was given the address of the cell, so the array to free is the one the cell
  // holds now.
  ArrayFree(vmPtr<ArrayValue>(cell));
}

}  // namespace
}  // namespace korvel
