// The SQL built-in against a stand-in driver manager that behaves oddly on purpose (see
// fake_odbc_driver_manager.cpp): what the built-in passes to the driver, the order in which it
// lets go of the handles, lengths no buffer can hold, and passwords in messages.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "builtins/sql.h"
#include "builtins/sql_connection_table.h"
#include "builtins/sql_testing.h"
#include "platform/odbc_driver_manager.h"

namespace korvel {
namespace {

using testing::errorOf;
using testing::raisedBy;
using testing::SqlCall;

// Operation numbers as a program passes them to the SQL built-in; SqlCall::run takes them.
enum : int32_t { kConnect = 1, kDisconnect = 3, kExecute = 4, kFetch = 5, kTables = 8, kColumns = 9 };

class SqlDriverTest : public testing::BlockBalanceTest {
 protected:
  void SetUp() override {
    BlockBalanceTest::SetUp();
    // Loads the same file that setDriverManagerName names below. The loader keeps one copy per
    // file, so the functions looked up here see the state that the built-in's calls change.
    fake_ = dlopen(KORVEL_FAKE_ODBC, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(fake_, nullptr) << dlerror();
    journal_ = reinterpret_cast<const char* (*)()>(dlsym(fake_, "fakeOdbcJournal"));
    lastLogin_ = reinterpret_cast<const char* (*)()>(dlsym(fake_, "fakeOdbcLastLogin"));
    // That state outlives a single connection, so it is cleared before the test makes its first
    // call.
    reinterpret_cast<void (*)()>(dlsym(fake_, "fakeOdbcReset"))();
    setDriverManagerName(KORVEL_FAKE_ODBC);
  }
  void TearDown() override {
    // Connections go first, because each holds a reference to the driver manager and the count
    // below must come to 0. The fixture's own handle is closed last and is not part of that count.
    for (int32_t i = 0; i < kSqlConnectionCount; ++i) closeSqlConnection(i);
    setDriverManagerName("");
    EXPECT_EQ(driverManagerReferences(), 0u);
    if (fake_) dlclose(fake_);
    BlockBalanceTest::TearDown();
  }

  // The default packs a data source of 6 characters and gives no lengths for user and password,
  // which makes both empty.
  int32_t connect(const std::string& packed = "source", std::vector<int32_t> lengths = {6}) {
    SqlCall call(-1, packed, std::move(lengths));
    call.run(kConnect);
    return call.connectionNumber();
  }
  std::string journal() const { return journal_(); }
  std::string lastLogin() const { return lastLogin_(); }

  void* fake_ = nullptr;
  const char* (*journal_)() = nullptr;
  const char* (*lastLogin_)() = nullptr;
};

TEST_F(SqlDriverTest, LoginArgumentsAreUnpackedWithDefaults) {
  struct Case {
    const char* text;
    std::vector<int32_t> lengths;
    const char* login;  // data source | user | password as the driver got them
  };
  // The lengths cut the text from left to right: {3, 4, 2} splits "srcuserpw" into src, user and
  // pw. A length of 0 or below means absent and brings the default, while a missing length gives
  // an empty argument. With "ab" and {5, 3}, the first takes both characters and the second finds
  // nothing left, which is empty and not absent.
  const Case cases[] = {
      {"test", {4, 0, 0}, "test|nobody|"},  // absent user and password
      {"", {4, 4, 4}, "||"},                // an empty text gives three empty arguments
      {"srcuserpw", {3, 4, 2}, "src|user|pw"},
      {"srcuser", {3}, "src||"},               // missing lengths are empty arguments
      {"abc", {0, -1, 0}, "DEFAULT|nobody|"},  // all absent
      {"ab", {5, 3}, "ab||"},                  // lengths beyond the text take what is there
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    int32_t c = connect(k.text, k.lengths);
    EXPECT_EQ(lastLogin(), k.login);
    SqlCall(c).run(kDisconnect);
  }
}

TEST_F(SqlDriverTest, ConnectSetsOdbcTwoAndTheLoginTimeOutAndDisconnectFreesInOrder) {
  int32_t c = connect();
  EXPECT_EQ(journal(), "env 200=2;connect 103=5;");
  // Clears the connect entries, so the exact comparison below covers the disconnect alone.
  reinterpret_cast<void (*)()>(dlsym(fake_, "fakeOdbcReset"))();
  SqlCall(c).run(kDisconnect);
  // ODBC wants children released before their parents: the statement before the connection is
  // dropped, and the connection before its environment.
  EXPECT_EQ(journal(), "free statement;disconnect;free connection;free environment;");
  EXPECT_EQ(openSqlConnectionCount(), 0u);
}

TEST_F(SqlDriverTest, RefusedLoginMessageHidesThePassword) {
  // Unpacks as source "refuse", an absent user, which becomes nobody, and password "s3cret".
  SqlCall call(-1, "refuses3cret", {6, 0, 6});
  std::optional<RuntimeError> e = errorOf([&] { call.run(kConnect); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->code(), err::kSqlCannotConnect);
  EXPECT_EQ(e->message().find("s3cret"), std::string::npos) << e->message();
  // The password is masked both after PWD= and where it stands alone in the text. The comparison
  // covers this prefix, so whatever follows it in the message is left open.
  const std::string masked = "login refused for UID=nobody;PWD=****; the password **** is wrong";
  EXPECT_EQ(e->message().substr(0, masked.size()), masked);
  EXPECT_EQ(journal().find("disconnect"), std::string::npos) << "never connected, so never disconnected";
  EXPECT_NE(journal().find("free environment"), std::string::npos);
}

TEST_F(SqlDriverTest, StatementMessagesHideConnectionStringPasswords) {
  int32_t c = connect();
  // The login password of this connection is empty, so the masking has to find the value by the
  // PWD= before it and not by comparing with the login.
  std::optional<RuntimeError> e = errorOf([&] { SqlCall(c, "fail").run(kExecute); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->code(), err::kSqlError);
  EXPECT_EQ(e->message(), "syntax error near PWD=**** in statement");
}

TEST_F(SqlDriverTest, ForwardOnlyFetchSkipsAndHoldsOddLengthsToTheBuffer) {
  int32_t c = connect();
  SqlCall run(c, "query");
  run.run(kExecute);
  EXPECT_EQ(run.resultNumbers.numbers(), (std::vector<int32_t>{std::numeric_limits<int32_t>::max(), 4}))
      << "a row count beyond 32 bits is held to the largest number";
  // First row 2 and count 0 ask for everything from the second row on. The driver moves forward
  // only, so row 1 is still read and dropped, as the journal shows.
  SqlCall fetch(c, "", {2, 0});
  fetch.run(kFetch);
  const std::string n(2051, 'n');
  EXPECT_EQ(fetch.resultText.text(), "r2" + n + "neg" + "info" + "r3" + n + "neg");
  // Four lengths for each of two rows. The last column of row 3 is empty and adds a 0 but no text.
  EXPECT_EQ(fetch.resultNumbers.numbers(), (std::vector<int32_t>{2, 2051, 3, 4, 2, 2051, 3, 0}));
  EXPECT_EQ(fetch.lengths.numbers(), (std::vector<int32_t>{2, 2}));
  EXPECT_NE(journal().find("row 1;row 2;row 3;close;close;"), std::string::npos) << journal();
}

TEST_F(SqlDriverTest, CatalogArgumentsAndFailures) {
  int32_t c = connect();
  // Length 0 makes the pattern absent, whatever the text holds.
  SqlCall(c, "ignored", {0}).run(kTables);
  EXPECT_NE(journal().find("tables (none);"), std::string::npos) << "an absent pattern restricts nothing";
  SqlCall(c, "t_%", {3}).run(kTables);
  EXPECT_NE(journal().find("tables t_%;"), std::string::npos);
  // One character each: table pattern "t" and column pattern "c".
  std::optional<RuntimeError> e = errorOf([&] { SqlCall(c, "tc", {1, 1}).run(kColumns); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->code(), err::kSqlError);
  EXPECT_EQ(e->message(), "catalog refused");
}

TEST_F(SqlDriverTest, DriverManagerThatCannotBeLoadedOrBound) {
  setDriverManagerName("/nonexistent/libodbc.so.2");
  EXPECT_EQ(raisedBy([&] { connect(); }), err::kNoSuchFile);
  // The maths library loads but has no ODBC functions, so the failure comes while binding. The
  // reference taken by loading it must be given back, which the count below checks.
  setDriverManagerName("libm.so.6");
  EXPECT_EQ(raisedBy([&] { connect(); }), err::kNoSuchRoutine);
  EXPECT_EQ(driverManagerReferences(), 0u);
  EXPECT_EQ(openSqlConnectionCount(), 0u);
}

}  // namespace
}  // namespace korvel
