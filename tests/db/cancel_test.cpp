// Connection::Cancel from another thread on every provider: a long statement ends with the
// provider's own message, the connection goes on, and a PostgreSQL transaction is left as the
// server leaves it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "ado/ado.h"
#include "support/test_support.h"

using namespace std::chrono_literals;
using test_support::Env;

namespace {

struct CancelCase {
    std::string name;
    std::string connection;  // "%D" is the case's directory
    std::string longStatement;
    std::string message;  // part of the failure's description
};

const char kSqliteLong[] =
    "with recursive c(x) as (select 1 union all select x + 1 from c where x < 2000000000) "
    "select count(*) from c";

// Cancels `connection` from a thread of its own until the statement the test runs has ended: a
// cancel that comes before the statement reaches the database finds nothing to stop, so it is
// repeated rather than timed.
class Canceller {
  public:
    explicit Canceller(ado::Connection& connection)
        : thread_([this, &connection] {
              std::unique_lock<std::mutex> lock(mutex_);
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
    }
    test_support::TempDir dir_;
    ado::Connection connection_;
};

TEST_P(ConnectionCancel, ALongStatementEndsWithTheProvidersMessageAndTheNextOneRuns) {
    std::string description;
    {
        Canceller canceller(connection_);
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
    ::testing::Values(CancelCase{"SQLite", "Provider=SQLite;Data Source=%D/cancel.db;", kSqliteLong,
                                 "interrupted"},
                      CancelCase{
                          "PostgreSQL",
                          "Provider=PostgreSQL;Data Source={" + Env("TARVOLENT_PG_CONNINFO") + "};",
                          "select pg_sleep(60)", "canceling statement due to user request"},
                      CancelCase{"OdbcPostgreSQL", "DSN=" + Env("TARVOLENT_ODBC_PG_DSN") + ";",
                                 "select pg_sleep(60)", "canceling statement due to user request"},
                      CancelCase{"OdbcSQLite", "DSN=" + Env("TARVOLENT_ODBC_SQLITE_DSN") + ";",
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
