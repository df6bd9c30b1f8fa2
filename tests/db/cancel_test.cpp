// Connection::Cancel on PostgreSQL: a transaction is left as the server leaves it. (A long
// statement stopped on every provider is a case of the provider contract, tests/contract.)
#include <gtest/gtest.h>

#include "ado/ado.h"
#include "support/canceller.h"
#include "support/test_support.h"

using test_support::Canceller;
using test_support::Env;

namespace {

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
