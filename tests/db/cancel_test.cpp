// Connection::Cancel from another thread on every provider: a long statement ends with the
// provider's own message, the connection goes on, and a PostgreSQL transaction is left as the
// server leaves it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "ado/ado.h"
#include "support/test_support.h"

using namespace std::chrono_literals;
using test_support::Env;

namespace {

enum class Engine { Sqlite, Postgres };

struct CancelCase {
    std::string name;
    Engine engine;
    std::string connection;  // "%D" is the case's directory
    std::string longStatement;
    std::string message;  // part of the failure's description
};

// Reads the table `one` (a row), so that it holds the file's shared lock while it runs.
const char kSqliteLong[] =
    "with recursive c(x) as (select 1 union all select x + 1 from c where x < 2000000000) "
    "select count(*) from c, one";

// Whether some connection holds a lock on the SQLite file at `path`: a statement of it runs.
bool SqliteFileInUse(const std::string& path) {
    sqlite3* db = nullptr;
    bool inUse = false;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        inUse = sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_BUSY;
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
    return inUse;
}

// Cancels `connection` from a thread of its own, once `running` says that the statement the
// test runs has reached the database (at once without it), and again until the statement has
// ended: a cancel finds nothing to stop before the statement runs, so it is repeated, not timed.
// (A driver manager takes a cancel between the calls of a statement as a fault of their order.)
class Canceller {
  public:
    explicit Canceller(ado::Connection& connection, std::function<bool()> running = {})
        : thread_([this, &connection, running] {
              std::unique_lock<std::mutex> lock(mutex_);
              while (!ended_ && running) {
                  lock.unlock();
                  const bool runs = running();
                  lock.lock();
                  if (runs) break;
                  endedSignal_.wait_for(lock, 5ms, [this] { return ended_; });
              }
              while (!ended_) {
                  lock.unlock();
                  connection.Cancel();
                  ++cancels_;
                  lock.lock();
                  endedSignal_.wait_for(lock, 20ms, [this] { return ended_; });
              }
          }) {}
    ~Canceller() { StatementEnded(); }
    Canceller(const Canceller&) = delete;
    Canceller& operator=(const Canceller&) = delete;
    // Stops the cancelling; returns when the thread has sent its last cancel.
    void StatementEnded() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ended_ = true;
        }
        endedSignal_.notify_all();
        if (thread_.joinable()) thread_.join();
    }
    int Cancels() const { return cancels_; }

  private:
    std::mutex mutex_;
    std::condition_variable endedSignal_;
    bool ended_ = false;
    std::atomic<int> cancels_{0};
    std::thread thread_;
};

class ConnectionCancel : public ::testing::TestWithParam<CancelCase> {
  protected:
    void SetUp() override {
        if (GetParam().name != "SQLite") REQUIRE_TEST_SERVERS();
        std::string connection = GetParam().connection;
        const auto at = connection.find("%D");
        if (at != std::string::npos) connection.replace(at, 2, dir_.path().string());
        connection_.Open(connection, "", "");
        if (GetParam().engine == Engine::Sqlite) {
            connection_.Execute("create table one (x integer)", nullptr, -1);
            connection_.Execute("insert into one values (1)", nullptr, -1);
        } else {
            backend_ = connection_.Execute("select pg_backend_pid()", nullptr, -1)
                           ->GetFields()
                           .Item(0L)
                           .Value()
                           .ToText();
            observer_.Open(
                "Provider=PostgreSQL;Data Source={" + Env("TARVOLENT_PG_CONNINFO") + "};", "", "");
        }
    }
    // Whether the case's long statement runs in the database.
    bool StatementRuns() {
        if (GetParam().engine == Engine::Sqlite) return SqliteFileInUse(dir_.File("cancel.db"));
        return observer_
                   .Execute("select count(*) from pg_stat_activity where pid = " + backend_ +
                                " and state = 'active'",
                            nullptr, -1)
                   ->GetFields()
                   .Item(0L)
                   .Value()
                   .ToText() == "1";
    }
    test_support::TempDir dir_;
    ado::Connection connection_;
    ado::Connection observer_;  // PostgreSQL: sees the case's server process at work
    std::string backend_;       // that server process
};

TEST_P(ConnectionCancel, ALongStatementEndsWithTheProvidersMessageAndTheNextOneRuns) {
    std::string description;
    {
        Canceller canceller(connection_, [this] { return StatementRuns(); });
        try {
            ado::RecordsetPtr rs = connection_.Execute(GetParam().longStatement, nullptr, -1);
            rs->IsEOF();
            ADD_FAILURE() << "the statement was not stopped";
        } catch (const ado::DataAccessError& error) {
            description = error.Description();
        }
        canceller.StatementEnded();
        EXPECT_GE(canceller.Cancels(), 1);
    }
    EXPECT_NE(description.find(GetParam().message), std::string::npos) << description;
    // A cancel sent after the statement ended stops nothing later: PQcancel returns once the
    // server has the request, and SQLite forgets an interrupt when no statement runs.
    ado::RecordsetPtr next = connection_.Execute("select 6 * 7", nullptr, -1);
    EXPECT_EQ(next->GetFields().Item(0L).Value().ToText(), "42");
    // With no statement open, a cancel changes nothing.
    next.Release();
    connection_.Cancel();
    next = connection_.Execute("select 6 * 7", nullptr, -1);
    EXPECT_EQ(next->GetFields().Item(0L).Value().ToText(), "42");
}

INSTANTIATE_TEST_SUITE_P(
    Providers, ConnectionCancel,
    ::testing::Values(
        CancelCase{"SQLite", Engine::Sqlite, "Provider=SQLite;Data Source=%D/cancel.db;",
                   kSqliteLong, "interrupted"},
        CancelCase{"PostgreSQL", Engine::Postgres,
                   "Provider=PostgreSQL;Data Source={" + Env("TARVOLENT_PG_CONNINFO") + "};",
                   "select pg_sleep(60)", "canceling statement due to user request"},
        CancelCase{"OdbcPostgreSQL", Engine::Postgres, "DSN=" + Env("TARVOLENT_ODBC_PG_DSN") + ";",
                   "select pg_sleep(60)", "canceling statement due to user request"},
        // The SQLite3 driver on a file of the case's own, so that only its statement locks it.
        CancelCase{"OdbcSQLite", Engine::Sqlite, "Driver={SQLite3};Database=%D/cancel.db;",
                   kSqliteLong, "interrupted"}),
    [](const auto& info) { return info.param.name; });

TEST(PostgresCancel, ATransactionIsLeftAsTheServerLeavesIt) {
    REQUIRE_TEST_SERVERS();
    ado::Connection connection;
    connection.Open("Provider=PostgreSQL;Data Source={" + Env("TARVOLENT_PG_CONNINFO") + "};", "",
                    "");
    const std::string table = test_support::UniqueName("cancel");
    connection.Execute("create table " + table + " (n integer)", nullptr, -1);
    auto count = [&] {
        return connection.Execute("select count(*) from " + table, nullptr, -1)
            ->GetFields()
            .Item(0L)
            .Value()
            .ToText();
    };
    // A cancel while the transaction waits between statements: nothing is rolled back.
    connection.Execute("begin", nullptr, -1);
    connection.Execute("insert into " + table + " values (1)", nullptr, -1);
    connection.Cancel();
    connection.Execute("commit", nullptr, -1);
    EXPECT_EQ(count(), "1");

    // A cancel of a statement inside the transaction aborts it, as the server does; the next
    // statement says so, and only the user's rollback ends it.
    connection.Execute("begin", nullptr, -1);
    connection.Execute("insert into " + table + " values (2)", nullptr, -1);
    {
        Canceller canceller(connection);
        EXPECT_THROW(connection.Execute("select pg_sleep(60)", nullptr, -1), ado::DataAccessError);
    }
    try {
        count();
        ADD_FAILURE() << "the aborted transaction took a statement";
    } catch (const ado::DataAccessError& error) {
        EXPECT_NE(error.Description().find("current transaction is aborted"), std::string::npos)
            << error.Description();
    }
    connection.Execute("rollback", nullptr, -1);
    EXPECT_EQ(count(), "1");
    connection.Execute("drop table " + table, nullptr, -1);
}

}  // namespace
