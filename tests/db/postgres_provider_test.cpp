// The PostgreSQL provider's own behaviour against the real test server, through the public
// ado:: objects; what every provider does is in the provider contract (tests/contract).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "ado/ado.h"
#include "support/test_support.h"

namespace {

using ado::DataAccessError;
using test_support::Env;
using test_support::UniqueName;

// The conninfo is wrapped in braces, so that its own spaces and `=` signs stay inside one value:
// `host=h port=1` becomes `Provider=PostgreSQL;Data Source={host=h port=1};`. It is inserted as it
// stands, with no escaping.
std::string PgString(const std::string& conninfo) {
    return "Provider=PostgreSQL;Data Source={" + conninfo + "};";
}

// Left empty, `user` and `password` leave the conninfo's own login in effect; given, they win over
// it. A failed Open throws from here, so a caller gets an open connection or none.
ado::ConnectionPtr OpenPg(const std::string& conninfo, const std::string& user = "",
                          const std::string& password = "") {
    auto conn = ado::Connection::Create();
    conn->Open(PgString(conninfo), user, password);
    return conn;
}

// `name` as one SQL identifier.
std::string Quoted(const std::string& name) {
    // A quote inside the name is doubled, so `a"b` becomes `"a""b"`. Quoting also keeps the server
    // from folding the name to lower case, so the table list shows it exactly as the test wrote
    // it.
    std::string out = "\"";
    for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// The code raised by `action`, or 0 when it raised nothing.
template <class F>
std::uint32_t CodeOf(F&& action, std::string* description = nullptr,
                     std::string* message = nullptr) {
    // Other exception types are not caught and fail the test through gtest. The two outputs are
    // written when an error was caught and otherwise keep what the caller had in them.
    try {
        action();
    } catch (const DataAccessError& e) {
        if (description) *description = e.Description();
        if (message) *message = e.Message();
        return e.Code();
    }
    return 0;
}

class PostgresProvider : public ::testing::Test {
  protected:
    void SetUp() override {
        REQUIRE_TEST_SERVERS();
        // Comes after the server check, so conn_ stays null when the test goes no further than
        // that.
        conn_ = OpenPg(Env("TARVOLENT_PG_CONNINFO"));
    }
    void TearDown() override {
        // gtest calls TearDown even after a SetUp that skipped or failed, so conn_ may be null
        // here.
        if (!conn_ || !conn_->IsOpen()) return;
        // IF EXISTS is needed because a name is listed before its table is created, and a test may
        // stop in between. CASCADE takes dependent objects along.
        for (const auto& name : dropLast_) Run("DROP TABLE IF EXISTS " + Quoted(name) + " CASCADE");
    }

    // A table name of this test, dropped at its end.
    std::string Table(const std::string& stem) {
        // Recorded before the caller creates anything, so a test that fails halfway is still
        // cleaned up. The name is returned as a copy, which later growth of the vector cannot
        // disturb.
        dropLast_.push_back(UniqueName(stem));
        return dropLast_.back();
    }
    void Run(const std::string& sql) { conn_->Execute(sql, nullptr, ado::adCmdUnspecified); }
    ado::RecordsetPtr Query(const std::string& sql) {
        return conn_->Execute(sql, nullptr, ado::adCmdUnspecified);
    }
    // The first column of the first row, as text; numbers are therefore compared as strings such
    // as "42".
    std::string Scalar(const std::string& sql) {
        auto rs = Query(sql);
        EXPECT_FALSE(rs->IsEOF()) << sql;
        return rs->GetFields().Item(0L).Value().ToText();
    }
    // The server has to compute the sum, so this shows that the connection still completes a round
    // trip after an error or an early stop.
    void ExpectUsable() { EXPECT_EQ(Scalar("SELECT 40 + 2"), "42"); }

    ado::ConnectionPtr conn_;
    std::vector<std::string> dropLast_;
};

// ---- Text ---------------------------------------------------------------------------

TEST_F(PostgresProvider, TextInAnotherClientEncodingIsMadeValidUtf8) {
    // A statement may switch the client encoding: bytes that are no UTF-8 must not pass.
    Run("SET client_encoding = 'LATIN1'");
    // chr(233) is é, which a LATIN1 client receives as the single byte E9. Followed by a space
    // that is no UTF-8, so U+FFFD, the bytes EF BF BD, must stand in its place.
    auto rs = Query("SELECT 'caf' || chr(233) || ' ok' AS t");
    ASSERT_FALSE(rs->IsEOF());
    std::string appended;
    // AppendText and Value/ToText are separate ways to the same field and must agree on the
    // replacement.
    rs->GetFields().Item(0L).AppendText(appended);
    EXPECT_EQ(appended, "caf\xEF\xBF\xBD ok");
    EXPECT_EQ(rs->Collect("t").ToText(), "caf\xEF\xBF\xBD ok");
    rs->Close();
    // Back in UTF8 the same character arrives as C3 A9, which shows that the replacement above
    // came from the client encoding and not from the data.
    Run("SET client_encoding = 'UTF8'");
    EXPECT_EQ(Scalar("SELECT 'caf' || chr(233)"), "caf\xC3\xA9");
}

TEST_F(PostgresProvider, ATextOfSeveralStatementsRunsThemAllAndShowsTheFirstResultSet) {
    const std::string t = Quoted(Table("several"));
    // Four statements, of which the SELECT alone returns rows. The 9 is inserted after it has run,
    // so the recordset holds 7 and 8.
    auto rs = Query("CREATE TABLE " + t + " (n integer); INSERT INTO " + t +
                    " VALUES (7), (8); SELECT n FROM " + t + " ORDER BY n; INSERT INTO " + t +
                    " VALUES (9)");
    ASSERT_FALSE(rs->IsEOF());
    EXPECT_EQ(rs->Collect("n").ToText(), "7");
    rs->MoveNext();
    EXPECT_EQ(rs->Collect("n").ToText(), "8");
    rs->MoveNext();
    EXPECT_TRUE(rs->IsEOF());
    // The 9 proves that the statement behind the result set ran too.
    EXPECT_EQ(Scalar("SELECT string_agg(n::text, ',' ORDER BY n) FROM " + t), "7,8,9");

    // Inside a transaction block as well.
    Run("BEGIN");
    Run("INSERT INTO " + t + " VALUES (10); INSERT INTO " + t + " VALUES (11)");
    Run("COMMIT");
    // The three rows from before and the two inserted in the transaction.
    EXPECT_EQ(Scalar("SELECT count(*) FROM " + t), "5");
}

// ---- Tables by name and the table list --------------------------------------------------

// An empty name is no identifier at all.
TEST_F(PostgresProvider, AnEmptyTableNameIsAnErrorInTheCommand) {
    EXPECT_EQ(CodeOf([&] { conn_->Execute("", nullptr, ado::adCmdTable); }), ado::kErrInCommand);
    ExpectUsable();
}

TEST_F(PostgresProvider, TheTableListTypesTablesViewsAndSystemTablesInNameOrder) {
    const std::string table = Table("listed");
    const std::string parted = Table("listed_parted");
    const std::string view = Table("listed_view");
    Run("CREATE TABLE " + Quoted(table) + " (n integer)");
    // PostgreSQL's catalog gives a partitioned table a kind of its own, yet the list must show it
    // as a plain TABLE.
    Run("CREATE TABLE " + Quoted(parted) + " (n integer) PARTITION BY RANGE (n)");
    Run("CREATE VIEW " + Quoted(view) + " AS SELECT 1 AS one");

    auto rs = conn_->OpenSchema(ado::adSchemaTables);
    std::vector<std::pair<std::string, std::string>> rows;
    // The rows are copied out first, because the checks below search them by name several times
    // and then test their order.
    for (; !rs->IsEOF(); rs->MoveNext()) {
        rows.emplace_back(rs->Collect("TABLE_NAME").ToText(), rs->Collect("TABLE_TYPE").ToText());
    }
    auto typeOf = [&](const std::string& name) {
        auto it = std::find_if(rows.begin(), rows.end(),
                               [&](const auto& row) { return row.first == name; });
        return it == rows.end() ? std::string("(missing)") : it->second;
    };
    EXPECT_EQ(typeOf(table), "TABLE");
    EXPECT_EQ(typeOf(parted), "TABLE");
    EXPECT_EQ(typeOf(view), "VIEW");
    // One system table from pg_catalog and, below, one from information_schema, as both schemas
    // count as system.
    EXPECT_EQ(typeOf("pg_class"), "SYSTEM TABLE");
    EXPECT_EQ(typeOf("sql_features"), "SYSTEM TABLE");
    // Names are compared byte by byte, not by a locale's rules. Equal neighbours pass, as when two
    // schemas hold the same name.
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(),
                               [](const auto& a, const auto& b) { return a.first < b.first; }));
    // The view's name is on the drop list as well, and DROP TABLE raises an error for a view even
    // with IF EXISTS. It must be gone before TearDown.
    Run("DROP VIEW " + Quoted(view));
}

TEST_F(PostgresProvider, TheTableListShowsOnlyTablesTheUserMayUse) {
    const std::string hidden = Table("hidden");
    const std::string granted = Table("granted");
    Run("CREATE TABLE " + Quoted(hidden) + " (n integer)");
    Run("CREATE TABLE " + Quoted(granted) + " (n integer)");
    // The role name goes in unquoted, so the server folds it to lower case.
    Run("GRANT SELECT ON " + Quoted(granted) + " TO " + Env("TARVOLENT_PG_USER"));

    // A second session is needed: conn_ created both tables and, as their owner, may use both.
    auto login = OpenPg(Env("TARVOLENT_PG_TCP_CONNINFO"), Env("TARVOLENT_PG_USER"),
                        Env("TARVOLENT_PG_PASSWORD"));
    std::vector<std::string> names;
    for (auto rs = login->OpenSchema(ado::adSchemaTables); !rs->IsEOF(); rs->MoveNext()) {
        names.push_back(rs->Collect("TABLE_NAME").ToText());
    }
    // Checking the granted table too keeps an empty list from passing.
    EXPECT_NE(std::find(names.begin(), names.end(), granted), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), hidden), names.end());
    // Reading a table without the right is a permission fault.
    EXPECT_EQ(CodeOf([&] { login->Execute("SELECT * FROM " + Quoted(hidden), nullptr, -1); }),
              ado::kErrPermissionDenied);
}

// ---- Statement errors -------------------------------------------------------------------

TEST_F(PostgresProvider, StatementErrorsCarryTheirCodeAndTheServersMessage) {
    const std::string t = Quoted(Table("keyed"));
    Run("CREATE TABLE " + t + " (id integer PRIMARY KEY, n integer NOT NULL)");
    Run("INSERT INTO " + t + " VALUES (1, 1)");
    // An empty `description` means that the text is not compared, just checked to be there.
    struct Case {
        std::string sql;
        std::uint32_t code;
        std::string description;
    };
    // In `SELECT 1; SELEC 2` the fault is in the second statement, and the whole text must still
    // fail. The COPY cases would switch the session to a copy exchange; they must be refused and
    // leave it ready for the next statement.
    const Case cases[] = {
        {"SELEC 1", ado::kErrInCommand, "syntax error at or near \"SELEC\""},
        {"SELECT * FROM no_such_table_here", ado::kErrNoSuchTable,
         "relation \"no_such_table_here\" does not exist"},
        {"SELECT no_such_column FROM " + t, ado::kErrInCommand,
         "column \"no_such_column\" does not exist"},
        {"SELECT 1; SELEC 2", ado::kErrInCommand, "syntax error at or near \"SELEC\""},
        {"COPY " + t + " FROM STDIN", ado::kErrInCommand, ""},
        {"COPY " + t + " TO STDOUT", ado::kErrInCommand, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        std::string description, message;
        // IsEOF is called inside the action so that an error counts whether it is raised by
        // Execute or by the first look at the rows.
        EXPECT_EQ(CodeOf([&] { Query(c.sql)->IsEOF(); }, &description, &message), c.code);
        if (!c.description.empty()) {
            EXPECT_EQ(description, c.description);
        }
        EXPECT_FALSE(description.empty());
        // libpq ends its messages with a newline, which must not reach the description.
        EXPECT_NE(description.back(), '\n');
        ExpectUsable();
    }
    std::string message;
    // 3092 is 0xC14, and 0x80040200 + 0xC14 gives 0x80040E14, the code this statement raised in
    // the loop above.
    CodeOf([&] { Query("SELEC 1"); }, nullptr, &message);
    // The code less 0x80040200.
    EXPECT_EQ(message, "IDispatch error #3092");
    // Still the one row inserted at the start, so none of the failed statements changed the table.
    EXPECT_EQ(Scalar("SELECT count(*) FROM " + t), "1");
}

TEST_F(PostgresProvider, AnAbortedTransactionRefusesUntilRolledBack) {
    Run("BEGIN");
    EXPECT_EQ(CodeOf([&] { Query("SELECT * FROM no_such_table_here"); }), ado::kErrNoSuchTable);
    std::string description;
    // After an error inside a block the server refuses even a valid SELECT until the block ends.
    EXPECT_EQ(CodeOf([&] { Query("SELECT 1"); }, &description), ado::kErrInCommand);
    EXPECT_NE(description.find("aborted"), std::string::npos) << description;
    // Has to come before ExpectUsable, whose own SELECT would be refused as well.
    Run("ROLLBACK");
    ExpectUsable();
}

TEST_F(PostgresProvider, StoppingEarlyNeverUndoesTheChangesOfTheStatementOrItsTransaction) {
    const std::string t = Quoted(Table("kept"));
    Run("CREATE TABLE " + t + " (n integer)");
    Run("INSERT INTO " + t + " SELECT generate_series(1, 20000)");
    // Moves at most five rows on and closes, leaving the rest of a large result unread.
    auto readSome = [&](const std::string& sql) {
        auto rs = Query(sql);
        for (int i = 0; i < 5 && !rs->IsEOF(); ++i) rs->MoveNext();
        rs->Close();
    };

    // A change that returns rows is complete once its reader stops.
    readSome("DELETE FROM " + t + " WHERE n > 1000 RETURNING n, repeat('x', 100)");
    // The DELETE hit rows 1001 to 20000. Had closing cancelled it, all 20000 would be back.
    EXPECT_EQ(Scalar("SELECT count(*) FROM " + t), "1000");
    // Here the outer statement is a SELECT and the change sits in its WITH part. It removes 901 to
    // 1000, and 100 rows of 10000 characters make about 1 MB to leave unread.
    readSome("WITH gone AS (DELETE FROM " + t +
             " WHERE n > 900 RETURNING n) SELECT n, repeat('x', 10000) FROM gone");
    EXPECT_EQ(Scalar("SELECT count(*) FROM " + t), "900");

    // The statements around a result set in one text all run. (The result sets here are
    // larger than the socket holds, so that a cancel would find them running.)
    readSome("INSERT INTO " + t + " VALUES (-1); SELECT generate_series(1, 100000)");
    // The harder order: the INSERT stands behind the unread rows, so closing must let the server
    // get through them to reach it.
    readSome("SELECT generate_series(1, 100000); INSERT INTO " + t + " VALUES (-2)");
    EXPECT_EQ(Scalar("SELECT count(*) FROM " + t + " WHERE n < 0"), "2");

    // Inside a transaction block a stopped query does not abort the transaction.
    Run("BEGIN");
    Run("INSERT INTO " + t + " VALUES (-3)");
    // A cancelled query would put the block in the aborted state, COMMIT would then roll back, and
    // the count below would be 0.
    readSome("SELECT generate_series(1, 100000)");
    Run("COMMIT");
    EXPECT_EQ(Scalar("SELECT count(*) FROM " + t + " WHERE n = -3"), "1");
}

TEST_F(PostgresProvider, AnotherCommandStopsAnUnfinishedRecordset) {
    // A million rows, so that the first recordset is still unfinished when the second command
    // arrives.
    auto first = Query("SELECT generate_series(1, 1000000) AS g");
    ASSERT_FALSE(first->IsEOF());
    EXPECT_EQ(first->Collect("g").ToText(), "1");
    auto second = Query("SELECT 'second' AS s");
    EXPECT_EQ(second->Collect("s").ToText(), "second");
    // The row it was on stays; the rows after it are gone, which is not their end.
    EXPECT_EQ(first->Collect("g").ToText(), "1");
    // An error instead of EOF, so that a reader cannot take the cut-off result for a complete one.
    EXPECT_EQ(CodeOf([&] { first->MoveNext(); }), ado::kErrObjectClosed);
    second->Close();
    ExpectUsable();
}

// ---- Opening and closing ----------------------------------------------------------------

class PostgresOpen : public ::testing::Test {
  protected:
    // No shared connection here: the tests open their own, since opening is what they examine.
    void SetUp() override { REQUIRE_TEST_SERVERS(); }
    // Asks the server who is logged in, which shows the login really used and not the one
    // requested.
    static std::string CurrentUser(const ado::ConnectionPtr& conn) {
        auto rs = conn->Execute("SELECT current_user", nullptr, -1);
        return rs->GetFields().Item(0L).Value().ToText();
    }
};

TEST_F(PostgresOpen, TheUserIdAndPasswordGivenWinOverThoseOfTheConninfo) {
    const std::string tcp = Env("TARVOLENT_PG_TCP_CONNINFO");
    const std::string user = Env("TARVOLENT_PG_USER");
    const std::string password = Env("TARVOLENT_PG_PASSWORD");
    // The conninfo names a login that is not the test user's, so the result shows which of the two
    // was sent.
    auto conn = OpenPg(tcp + " user=nobody_here password=wrong", user, password);
    EXPECT_EQ(CurrentUser(conn), user);
    // Without them, the conninfo's own are used.
    conn = OpenPg(tcp + " user=" + user + " password=" + password);
    EXPECT_EQ(CurrentUser(conn), user);
    // A URI serves as well.
    conn = OpenPg("postgresql://127.0.0.1:" + Env("TARVOLENT_PG_PORT") + "/tarvolent_test", user,
                  password);
    EXPECT_EQ(CurrentUser(conn), user);
}

TEST_F(PostgresOpen, FailuresToConnectAreConnectionFailuresWithLibpqsMessage) {
    const std::string tcp = Env("TARVOLENT_PG_TCP_CONNINFO");
    const std::string user = Env("TARVOLENT_PG_USER");
    struct Case {
        std::string dataSource, user, password, mentions;
    };
    // `mentions` is a fragment to look for, since the full messages also contain hosts, ports and
    // the like. The cases run from a refused login and a port without a listener to conninfos that
    // are blank or malformed.
    const Case cases[] = {
        {tcp, user, "wrong-password", "password authentication failed"},
        {"host=127.0.0.1 port=1 dbname=tarvolent_test", user, "x", "Connection refused"},
        {tcp + " dbname=no_such_database_here", user, Env("TARVOLENT_PG_PASSWORD"),
         "no_such_database_here"},
        {"  ", "", "", "empty"},
        {"host=127.0.0.1 port=notaport", "", "", "port"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dataSource);
        auto conn = ado::Connection::Create();
        std::string description;
        EXPECT_EQ(
            CodeOf([&] { conn->Open(PgString(c.dataSource), c.user, c.password); }, &description),
            ado::kErrUnspecified);
        EXPECT_NE(description.find(c.mentions), std::string::npos) << description;
        EXPECT_FALSE(description.empty());
        EXPECT_NE(description.back(), '\n');
        // A failed Open must leave the object closed.
        EXPECT_FALSE(conn->IsOpen());
    }
}

}  // namespace

namespace {

// A PostgreSQL server of the test's own in a temporary directory, so that it can be stopped
// the hard way without touching the shared test server.
class PrivateServer {
  public:
    // Nothing is thrown when a step fails: the constructor returns early and conninfo_, set last,
    // stays empty. Callers must check Conninfo() before use.
    PrivateServer() {
        const std::string bin = Env("TARVOLENT_PG_BIN");
        if (bin.empty()) return;
        // initdb and the server refuse to run as root. Under root they run as `postgres`, which
        // must then own the directory.
        const bool root = geteuid() == 0;
        const std::string as = root ? "runuser -u postgres -- " : "";
        if (root && std::system(("chown postgres: " + dir_.path().string()).c_str()) != 0) return;
        data_ = dir_.File("data");
        const std::string user = root ? "postgres" : Env("USER");
        // Trust authentication is why the conninfo below carries no password.
        if (Shell(as + bin + "/initdb -D " + data_ + " -A trust -U " + user + " > " +
                  dir_.File("initdb.log") + " 2>&1") != 0) {
            return;
        }
        // `-k` puts the Unix socket in the temporary directory and the empty listen_addresses
        // turns TCP off, so the port cannot clash with the shared server's. `-w` waits up to 60
        // seconds until connections are accepted. fsync is off because the data is thrown away.
        if (Shell(as + bin + "/pg_ctl -D " + data_ + " -l " + dir_.File("pg.log") +
                  " -w -t 60 -o \"-k " + dir_.path().string() +
                  " -c listen_addresses= -c fsync=off\" start > /dev/null") != 0) {
            return;
        }
        // Set after a successful start, so Stop has a command to run just when there is a server
        // to stop.
        stop_ = as + bin + "/pg_ctl -D " + data_ + " -m immediate stop > /dev/null 2>&1";
        // libpq takes a host that begins with a slash as the directory of a Unix socket.
        conninfo_ = "host=" + dir_.path().string() + " dbname=postgres user=" + user;
    }
    // Runs before the members are destroyed, so the server is down before dir_ goes.
    ~PrivateServer() { Stop(); }
    const std::string& Conninfo() const { return conninfo_; }
    // Stops the server at once: its sessions end without a word to their clients.
    void Stop() {
        if (!stop_.empty()) Shell(stop_);
        // Makes a second call do nothing: the test stops the server itself and the destructor
        // calls Stop again.
        stop_.clear();
    }

  private:
    static int Shell(const std::string& command) { return std::system(command.c_str()); }

    // Declared first, so it is destroyed last.
    test_support::TempDir dir_;
    std::string data_;
    std::string stop_;
    std::string conninfo_;
};

// A connection that lost its server while idle: the next statement reports the connection
// failure, with libpq's text once, and so does every statement after it.
TEST(PostgresLostServer, AnIdleConnectionReportsAConnectionFailure) {
    REQUIRE_TEST_SERVERS();
    PrivateServer server;
    ASSERT_FALSE(server.Conninfo().empty()) << "the private server did not start";
    auto conn = OpenPg(server.Conninfo());
    // Shows that the session worked before the stop, so the failures below come from losing the
    // server.
    EXPECT_EQ(conn->Execute("SELECT 1 AS v", nullptr, -1)->Collect("v").ToText(), "1");
    server.Stop();
    // The first attempt discovers the loss; the second starts on a connection already known to be
    // broken and must report the same code.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        std::string description;
        EXPECT_EQ(CodeOf([&] { conn->Execute("SELECT 1", nullptr, -1); }, &description),
                  ado::kErrUnspecified);
        EXPECT_FALSE(description.empty());
        // No line of the text appears twice.
        std::vector<std::string> lines;
        // Splits the description at newlines and strips leading tabs and spaces, so an indented
        // repeat counts as the same line: "a\n\ta" yields "a" twice and fails. Blank lines are
        // ignored.
        std::size_t start = 0;
        while (start < description.size()) {
            std::size_t end = description.find('\n', start);
            if (end == std::string::npos) end = description.size();
            std::string line = description.substr(start, end - start);
            while (!line.empty() && (line.front() == '\t' || line.front() == ' ')) line.erase(0, 1);
            if (!line.empty()) {
                EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 0) << description;
                lines.push_back(line);
            }
            // After the last line this passes the end of the text, which ends the loop.
            start = end + 1;
        }
    }
    // Closing must work without an error even though the server is gone.
    conn->Close();
}

}  // namespace
