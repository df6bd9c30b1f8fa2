// What the server says about a statement beside its result: an error's DETAIL, HINT and
// place, and the notices a statement raises, against the real PostgreSQL test server and real
// SQLite files, both roads of a PostgreSQL read (the first rows through a cursor, and a
// statement sent whole).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ado/ado.h"
#include "support/test_support.h"

namespace {

using ado::DataAccessError;
using test_support::Env;

// The error `statement` raises; fails the test when it raises none.
std::optional<DataAccessError> ErrorOf(ado::Connection& conn, const std::string& statement,
                                       std::size_t rowsWanted) {
    try {
        ado::RecordsetPtr rs = conn.Execute(statement, nullptr, ado::adCmdUnspecified, rowsWanted);
        if (rs->IsOpen()) {
            while (!rs->IsEOF()) rs->MoveNext();
        }
    } catch (const DataAccessError& e) {
        return e;
    }
    ADD_FAILURE() << "no error for: " << statement;
    return std::nullopt;
}

class PostgresServerWords : public ::testing::Test {
  protected:
    void SetUp() override {
        REQUIRE_TEST_SERVERS();
        conn_ = ado::Connection::Create();
        conn_->Open("Provider=PostgreSQL;Data Source={" + Env("TARVOLENT_PG_CONNINFO") + "};", "",
                    "");
    }
    void TearDown() override {
        if (conn_ && conn_->IsOpen()) {
            if (!table_.empty()) conn_->Execute("DROP TABLE IF EXISTS " + table_, nullptr, -1);
            conn_->Close();
        }
    }
    ado::ConnectionPtr conn_;
    std::string table_;
};

// The place of an error is a character of the statement itself, whatever the provider wraps
// around it and whatever multi-byte characters come before it: on the cursor road (rows
// wanted, a plain read), on the whole road, and inside the user's transaction.
TEST_F(PostgresServerWords, ErrorPlaceCountsCharactersOfTheStatement) {
    struct Case {
        std::string statement;
        long position;  // characters from 0
    };
    const std::vector<Case> cases = {
        {"SELECT nosuchcolumn FROM pg_class", 7},
        {"SELECT 'ä€😀' AS x, nosuchcolumn", 19},
        {"SELECT 1 FROM nosuchtable_sw", 14},
        {"SELECT 1 +", 10},  // at the end of the input: just past its last character
        {"SELECT 1; SELECT nosuch2", 17},
    };
    for (const bool inTransaction : {false, true}) {
        for (const std::size_t rowsWanted : {std::size_t{71}, std::size_t{0}}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(c.statement + (inTransaction ? " in a transaction" : "") + " rows " +
                             std::to_string(rowsWanted));
                if (inTransaction) conn_->Execute("BEGIN", nullptr, -1);
                const auto error = ErrorOf(*conn_, c.statement, rowsWanted);
                ASSERT_TRUE(error);
                EXPECT_EQ(error->Diagnostics().position, c.position) << error->Description();
                if (inTransaction) conn_->Execute("ROLLBACK", nullptr, -1);
            }
        }
    }
    // A failure that is not in the text names no place.
    const auto error = ErrorOf(*conn_, "SELECT 1/0", 71);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Diagnostics().position, -1);
}

// DETAIL and HINT come as the server gives them, the primary message unchanged; psql shows
// the same words for the same statements.
TEST_F(PostgresServerWords, DetailAndHintBesideThePrimaryMessage) {
    table_ = test_support::UniqueName("words");
    conn_->Execute("CREATE TABLE " + table_ + " (id int PRIMARY KEY)", nullptr, -1);
    conn_->Execute("INSERT INTO " + table_ + " VALUES (1)", nullptr, -1);
    auto dup = ErrorOf(*conn_, "INSERT INTO " + table_ + " VALUES (1)", 71);
    ASSERT_TRUE(dup);
    EXPECT_EQ(dup->Description(),
              "duplicate key value violates unique constraint \"" + table_ + "_pkey\"");
    EXPECT_EQ(dup->Diagnostics().detail, "Key (id)=(1) already exists.");
    EXPECT_EQ(dup->Diagnostics().hint, "");

    auto hinted = ErrorOf(*conn_, "SELECT lenght('x')", 71);
    ASSERT_TRUE(hinted);
    EXPECT_EQ(hinted->Description(), "function lenght(unknown) does not exist");
    EXPECT_EQ(hinted->Diagnostics().hint,
              "No function matches the given name and argument types. You might need to add "
              "explicit type casts.");
    EXPECT_EQ(hinted->Diagnostics().position, 7);

    auto raised = ErrorOf(*conn_,
                          "DO $$ BEGIN RAISE EXCEPTION 'stop here' USING DETAIL = 'the detail', "
                          "HINT = 'the hint'; END $$",
                          0);
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->Description(), "stop here");
    EXPECT_EQ(raised->Diagnostics().detail, "the detail");
    EXPECT_EQ(raised->Diagnostics().hint, "the hint");
}

// Through psqlODBC the driver's own text carries the DETAIL, as the driver writes it, and a
// notice comes as the statement's information record.
TEST_F(PostgresServerWords, OdbcDriverTextCarriesTheDetailAndNotices) {
    table_ = test_support::UniqueName("words");
    conn_->Execute("CREATE TABLE " + table_ + " (id int PRIMARY KEY)", nullptr, -1);
    conn_->Execute("INSERT INTO " + table_ + " VALUES (1)", nullptr, -1);
    auto odbc = ado::Connection::Create();
    odbc->Open("DSN=" + Env("TARVOLENT_ODBC_PG_DSN"), "", "");
    const auto dup = ErrorOf(*odbc, "INSERT INTO " + table_ + " VALUES (1)", 71);
    ASSERT_TRUE(dup);
    EXPECT_NE(dup->Description().find("DETAIL: Key (id)=(1) already exists."), std::string::npos)
        << dup->Description();
    // A notice comes as psqlODBC's information record of the statement.
    odbc->Execute("DO $$ BEGIN RAISE NOTICE 'through the driver'; END $$", nullptr, -1);
    const std::vector<ado::ServerNotice> notices = odbc->TakeNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].severity, "NOTICE");
    EXPECT_EQ(notices[0].message, "through the driver");
    odbc->Execute("SELECT 1", nullptr, -1);
    EXPECT_TRUE(odbc->TakeNotices().empty());
    odbc->Close();
}

// The notices of a statement, in order, each handed out once; those of a statement before
// are not the next one's; a notice before an error is kept.
TEST_F(PostgresServerWords, NoticesOfTheStatementInOrder) {
    conn_->Execute("DO $$ BEGIN RAISE NOTICE 'first %', 1; RAISE WARNING 'second'; END $$", nullptr,
                   -1);
    const std::vector<ado::ServerNotice> notices = conn_->TakeNotices();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].severity, "NOTICE");
    EXPECT_EQ(notices[0].message, "first 1");
    EXPECT_EQ(notices[1].severity, "WARNING");
    EXPECT_EQ(notices[1].message, "second");
    EXPECT_TRUE(conn_->TakeNotices().empty());

    conn_->Execute("DO $$ BEGIN RAISE NOTICE 'left behind'; END $$", nullptr, -1);
    conn_->Execute("SELECT 1", nullptr, -1, 71);
    EXPECT_TRUE(conn_->TakeNotices().empty());

    ASSERT_TRUE(ErrorOf(*conn_, "DO $$ BEGIN RAISE NOTICE 'before'; PERFORM 1/0; END $$", 0));
    const std::vector<ado::ServerNotice> before = conn_->TakeNotices();
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(before[0].message, "before");

    // The server's own notice for a statement.
    conn_->Execute("DROP TABLE IF EXISTS no_such_table_of_words", nullptr, -1);
    const std::vector<ado::ServerNotice> skipped = conn_->TakeNotices();
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_EQ(skipped[0].message, "table \"no_such_table_of_words\" does not exist, skipping");
}

// The open transaction as libpq tells it, the failed one waiting for its ROLLBACK included,
// on both roads of a statement; EndTransaction ends it as asked, seen from another session.
TEST_F(PostgresServerWords, OpenTransactionIsReadFromTheDriver) {
    table_ = test_support::UniqueName("tx");
    conn_->Execute("CREATE TABLE " + table_ + " (id int)", nullptr, -1);
    EXPECT_FALSE(conn_->InTransaction());
    auto other = ado::Connection::Create();
    other->Open("Provider=PostgreSQL;Data Source={" + Env("TARVOLENT_PG_CONNINFO") + "};", "", "");
    const auto count = [&] {
        ado::RecordsetPtr rs =
            other->Execute("SELECT count(*) AS n FROM " + table_, nullptr, -1, 71);
        return rs->Collect("n").ToText();
    };
    for (const bool commit : {false, true}) {
        conn_->Execute("begin", nullptr, -1);
        EXPECT_TRUE(conn_->InTransaction());
        conn_->Execute("INSERT INTO " + table_ + " VALUES (1)", nullptr, -1);
        conn_->Execute("SELECT * FROM " + table_, nullptr, -1, 71);  // through a cursor
        EXPECT_TRUE(conn_->InTransaction());
        conn_->EndTransaction(commit);
        EXPECT_FALSE(conn_->InTransaction());
        EXPECT_EQ(count(), commit ? "1" : "0");
    }
    conn_->Execute("BEGIN", nullptr, -1);
    ASSERT_TRUE(ErrorOf(*conn_, "SELECT 1/0", 71));
    EXPECT_TRUE(conn_->InTransaction());  // failed, still to be ended
    conn_->EndTransaction(false);
    EXPECT_FALSE(conn_->InTransaction());
    // A text that only mentions BEGIN opens nothing.
    conn_->Execute("SELECT 'BEGIN' AS w", nullptr, -1, 71);
    EXPECT_FALSE(conn_->InTransaction());
    other->Close();

    // Through ODBC: the driver's autocommit attribute, on by default.
    auto odbc = ado::Connection::Create();
    odbc->Open("DSN=" + Env("TARVOLENT_ODBC_PG_DSN"), "", "");
    EXPECT_FALSE(odbc->InTransaction());
    odbc->Close();
    EXPECT_FALSE(odbc->InTransaction());
}

// SQLite names the token of a statement it cannot prepare; the place is told in characters
// of the whole text, whichever of its statements failed.
TEST(SqliteServerWords, ErrorPlaceInCharactersOfTheWholeText) {
    test_support::TempDir dir;
    auto conn = ado::Connection::Create();
    conn->Open("Provider=SQLite;Data Source=" + dir.File("w.db") + ";", "", "");
    conn->Execute("CREATE TABLE t (a)", nullptr, -1);
    struct Case {
        std::string statement;
        long position;
    };
    const std::vector<Case> cases = {
        {"SELECT nosuch FROM t", 7},
        {"SELECT 'ä€😀', nosuch FROM t", 14},
        {"SELECT 1; SELECT a FROM t; SELECT nosuch FROM t", 34},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        const auto error = ErrorOf(*conn, c.statement, 0);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->Diagnostics().position, c.position) << error->Description();
        EXPECT_TRUE(error->Diagnostics().detail.empty());
    }
    EXPECT_TRUE(conn->TakeNotices().empty());
    conn->Close();
}

}  // namespace
