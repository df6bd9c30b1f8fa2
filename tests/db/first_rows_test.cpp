// The first rows of a PostgreSQL statement within the record limit: read in one round trip on
// the one connection, with the rows, columns, errors and transaction that the statement alone
// gives, whether a transaction block is open or not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../core/query/recorders.h"
#include "ado/ado.h"
#include "query/query_runner.h"
#include "session/brindlex_doc.h"
#include "support/own_postgres.h"
#include "support/test_support.h"

namespace {

using test_support::Env;

std::string PgString(const std::string& conninfo) {
    return "Provider=PostgreSQL;Data Source={" + conninfo + "};";
}

// What a reader of the first `limit` rows sees of a statement, and what the connection does
// next.
struct Read {
    std::vector<std::string> columns;  // name, type number and defined size
    std::vector<std::vector<std::string>> rows;
    bool more = false;  // a row after the limit
    bool resultSet = false;
    std::string error;  // code and description
    std::string after;  // what the next statement of the connection gives
    bool operator==(const Read&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Read& read) {
    out << (read.resultSet ? "result set" : "no result set") << ", " << read.rows.size()
        << " rows, more " << read.more << ", error [" << read.error << "], after [" << read.after
        << "], columns";
    for (const auto& column : read.columns) out << " " << column;
    for (const auto& row : read.rows) {
        out << "\n ";
        for (const auto& cell : row) out << " " << cell;
    }
    return out;
}

std::string ErrorText(const ado::DataAccessError& error) {
    char code[16];
    std::snprintf(code, sizeof code, "%08X ", error.Code());
    return code + error.Description();
}

// Reads up to `limit` rows of `sql` as the runner does, asking the provider for the limit and
// one more (`firstRows`) or for every row (the statement alone).
Read ReadFirst(ado::Connection& connection, const std::string& sql, std::size_t limit,
               bool firstRows) {
    Read read;
    try {
        ado::RecordsetPtr rs =
            connection.Execute(sql, nullptr, ado::adCmdUnspecified, firstRows ? limit + 1 : 0);
        read.resultSet = rs->IsOpen();
        if (read.resultSet) {
            ado::Fields fields = rs->GetFields();
            for (long i = 0; i < fields.Count(); ++i) {
                ado::Field field = fields.Item(i);
                read.columns.push_back(field.Name() + ":" + std::to_string(field.Type()) + ":" +
                                       std::to_string(field.DefinedSize()));
            }
            while (!rs->IsEOF() && read.rows.size() < limit) {
                std::vector<std::string> row;
                for (long i = 0; i < fields.Count(); ++i) {
                    std::string text;
                    fields.Item(i).AppendText(text);
                    row.push_back(text);
                }
                read.rows.push_back(row);
                rs->MoveNext();
            }
            read.more = !rs->IsEOF();
            rs->Close();
        }
    } catch (const ado::DataAccessError& error) {
        read.error = ErrorText(error);
    }
    try {
        ado::RecordsetPtr rs =
            connection.Execute("SELECT count(*) FROM first_rows_t", nullptr, ado::adCmdUnspecified);
        read.after = rs->GetFields().Item(0L).Value().ToText();
    } catch (const ado::DataAccessError& error) {
        read.after = ErrorText(error);
    }
    return read;
}

struct FirstRowsCase {
    const char* statement;
    std::size_t limit;
};

const FirstRowsCase kCases[] = {
    {"SELECT * FROM first_rows_t ORDER BY n", 3},
    {"SELECT * FROM first_rows_t ORDER BY n", 10},  // exactly all: no more
    {"SELECT * FROM first_rows_t ORDER BY n", 0},
    {"select n, s from first_rows_t where n > 4 order by n desc", 2},
    {"TABLE first_rows_t", 4},
    {"VALUES (1, 'a'), (2, 'b'), (3, NULL)", 2},
    {"WITH w AS (SELECT n * 2 AS d FROM first_rows_t) SELECT d FROM w ORDER BY d", 2},
    {"(SELECT n FROM first_rows_t ORDER BY n LIMIT 5)", 3},
    {"SELECT n FROM first_rows_t ORDER BY n;", 2},
    {"SELECT n FROM first_rows_t ORDER BY n -- the last words", 2},
    {"SELECT n /* ; */ FROM first_rows_t ORDER BY n /* nested /* ; */ */", 2},
    {"SELECT 'it''s; here' AS \"a;b\", $$x;y$$ AS d, E'\\\\;' AS e", 1},
    {"SELECT n FROM first_rows_t WHERE false", 5},
    {"SELECT CASE WHEN n < 3 THEN n ELSE 1 / (n - n) END FROM first_rows_t ORDER BY n", 5},
    {"SELECT 1 / (n - n) FROM first_rows_t", 5},
    {"SELECT * FROM first_rows_no_such_table", 5},
    {"SELECT n FROM first_rows_t WHERE", 5},  // a syntax error at the end of the text
    {"SELECT n FROM first_rows_t /* never closed", 5},
    {"SELECT 'never closed", 5},
    {"SELECT n FROM first_rows_t ORDER BY n; SELECT 2", 3},
    {"SELECT n FROM first_rows_t ORDER BY n FOR UPDATE", 2},
    {"SELECT n INTO TEMP first_rows_copy FROM first_rows_t", 2},
    {"SELECT $1", 2},
};

class FirstRows : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        REQUIRE_TEST_SERVERS();
        // A table of the session's own, the same in every connection that makes it.
        setup_ =
            "CREATE TEMP TABLE first_rows_t (n integer, s varchar(12), f double precision, "
            "b boolean, d date, x bytea, u numeric(8,3)); "
            "INSERT INTO first_rows_t SELECT i, 'row ' || i, i / 4.0, i % 2 = 0, "
            "date '2026-01-01' + i, int4send(i), i * 1.5 FROM generate_series(1, 10) i";
    }
    ado::ConnectionPtr Open() {
        auto connection = ado::Connection::Create();
        connection->Open(PgString(Env("TARVOLENT_PG_CONNINFO")), "", "");
        connection->Execute(setup_, nullptr, ado::adCmdUnspecified);
        if (GetParam()) connection->Execute("BEGIN", nullptr, ado::adCmdUnspecified);
        return connection;
    }
    std::string setup_;
};

INSTANTIATE_TEST_SUITE_P(Transaction, FirstRows, ::testing::Values(false, true),
                         [](const auto& info) {
                             return info.param ? "InsideABlock" : "Autocommit";
                         });

// Each statement on two fresh connections, through the first-rows read and alone: the same
// columns, rows, errors, and the same state of the connection afterwards (an error inside a
// block leaves it aborted, outside one it leaves nothing).
TEST_P(FirstRows, GiveWhatTheStatementAloneGives) {
    for (const auto& c : kCases) {
        auto alone = Open();
        auto first = Open();
        const Read expected = ReadFirst(*alone, c.statement, c.limit, false);
        const Read got = ReadFirst(*first, c.statement, c.limit, true);
        EXPECT_EQ(got, expected) << c.statement << " limit " << c.limit;
    }
}

// The rows after the limit are never computed: a sequence read for 100,000 rows at a limit
// of 70 moves by the 71 rows read.
TEST_P(FirstRows, ComputeNoRowAfterTheLimitAndOne) {
    auto connection = Open();
    connection->Execute("CREATE TEMP SEQUENCE first_rows_seq", nullptr, ado::adCmdUnspecified);
    const Read read = ReadFirst(
        *connection, "SELECT nextval('first_rows_seq') FROM generate_series(1, 100000)", 70, true);
    ASSERT_EQ(read.rows.size(), 70u) << read;
    EXPECT_TRUE(read.more);
    auto rs = connection->Execute("SELECT last_value FROM first_rows_seq", nullptr,
                                  ado::adCmdUnspecified);
    EXPECT_EQ(rs->GetFields().Item(0L).Value().ToText(), "71");
}

// A cursor of the user's own that has the read's name: the read goes on without it, and the
// user's cursor and transaction stay as they were.
TEST(FirstRowsInABlock, LeaveTheUsersCursorOfTheSameName) {
    REQUIRE_TEST_SERVERS();
    auto connection = ado::Connection::Create();
    connection->Open(PgString(Env("TARVOLENT_PG_CONNINFO")), "", "");
    auto run = [&](const std::string& sql, std::size_t rows = 0) {
        return connection->Execute(sql, nullptr, ado::adCmdUnspecified, rows);
    };
    run("BEGIN");
    run("DECLARE tarvolent_first_rows CURSOR FOR SELECT 'mine' UNION ALL SELECT 'still mine'");
    auto read = run("SELECT generate_series(1, 10)", 3);
    std::vector<std::string> got;
    for (; !read->IsEOF() && got.size() < 3; read->MoveNext()) {
        got.push_back(read->GetFields().Item(0L).Value().ToText());
    }
    read->Close();
    EXPECT_EQ(got, (std::vector<std::string>{"1", "2", "3"}));
    auto mine = run("FETCH 2 FROM tarvolent_first_rows");
    EXPECT_EQ(mine->GetFields().Item(0L).Value().ToText(), "mine");
    run("COMMIT");
}

// The record-limit read of the window's runner talks to the server on the connection it has:
// no second connection (a cancel request is one) reaches the server, however large the table.
TEST(FirstRowsConnections, TheRecordLimitReadOpensNoSecondConnection) {
    test_support::OwnPostgres server("-c log_connections=on");
    ASSERT_TRUE(server.ok());
    CBrindlexDoc doc;
    ASSERT_EQ(doc.OpenSession(server.NativeString(), "", ""), 1) << doc.LastOpenError();
    CQueryRunner runner(doc);
    query_test::RecordingPresentation list;
    ASSERT_EQ(runner.RunQuery("CREATE TABLE big AS SELECT i, 'value ' || i AS v FROM "
                              "generate_series(1, 200000) i",
                              list, nullptr),
              0);
    auto connections = [&] {
        const std::string log = server.Log();
        std::size_t count = 0;
        for (auto at = log.find("connection received"); at != std::string::npos;
             at = log.find("connection received", at + 1)) {
            ++count;
        }
        return count;
    };
    const std::size_t before = connections();
    ASSERT_GE(before, 1u);
    for (const char* statement :
         {"SELECT * FROM big", "BEGIN", "SELECT * FROM big ORDER BY i", "COMMIT"}) {
        const int rows = runner.RunQuery(statement, list, nullptr);
        if (std::string(statement).starts_with("SELECT")) {
            EXPECT_EQ(rows, 70) << statement;
        }
    }
    EXPECT_EQ(list.rows.size(), 70u);
    EXPECT_EQ(connections(), before);
}

}  // namespace
