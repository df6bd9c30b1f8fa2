// The PostgreSQL provider against the real test server, through the public ado:: objects.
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

std::string PgString(const std::string& conninfo) {
    return "Provider=PostgreSQL;Data Source={" + conninfo + "};";
}

ado::ConnectionPtr OpenPg(const std::string& conninfo, const std::string& user = "",
                          const std::string& password = "") {
    auto conn = ado::Connection::Create();
    conn->Open(PgString(conninfo), user, password);
    return conn;
}

// `name` as one SQL identifier.
std::string Quoted(const std::string& name) {
    std::string out = "\"";
    for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// The code raised by `action`, or 0 when it raised nothing.
template <class F>
std::uint32_t CodeOf(F&& action, std::string* description = nullptr,
                     std::string* message = nullptr) {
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
        conn_ = OpenPg(Env("TARVOLENT_PG_CONNINFO"));
    }
    void TearDown() override {
        if (!conn_ || !conn_->IsOpen()) return;
        for (const auto& name : dropLast_) Run("DROP TABLE IF EXISTS " + Quoted(name) + " CASCADE");
    }

    // A table name of this test, dropped at its end.
    std::string Table(const std::string& stem) {
        dropLast_.push_back(UniqueName(stem));
        return dropLast_.back();
    }
    void Run(const std::string& sql) { conn_->Execute(sql, nullptr, ado::adCmdUnspecified); }
    ado::RecordsetPtr Query(const std::string& sql) {
        return conn_->Execute(sql, nullptr, ado::adCmdUnspecified);
    }
    std::string Scalar(const std::string& sql) {
        auto rs = Query(sql);
        EXPECT_FALSE(rs->IsEOF()) << sql;
        return rs->GetFields().Item(0L).Value().ToText();
    }
    void ExpectUsable() { EXPECT_EQ(Scalar("SELECT 40 + 2"), "42"); }

    ado::ConnectionPtr conn_;
    std::vector<std::string> dropLast_;
};

// ---- Types and values -------------------------------------------------------------------

struct TypeCase {
    const char* declared;
    const char* sample;  // SQL literal stored in the column
    int type;
    long size;
    const char* text;
    ado::Variant::Kind kind;
};

using K = ado::Variant::Kind;
constexpr long kLong = ado::kLongDefinedSize;

const TypeCase kTypeCases[] = {
    {"integer", "42", ado::adInteger, 4, "42", K::Integer},
    {"integer", "-2147483648", ado::adInteger, 4, "-2147483648", K::Integer},
    {"bigint", "9007199254740993", ado::adBigInt, 8, "9007199254740993", K::Integer},
    {"smallint", "-7", ado::adSmallInt, 2, "-7", K::Integer},
    {"real", "0.1", ado::adSingle, 4, "0.1", K::Real},
    {"double precision", "0.1", ado::adDouble, 8, "0.1", K::Real},
    {"double precision", "1e300", ado::adDouble, 8, "1e+300", K::Real},
    {"double precision", "'-Infinity'", ado::adDouble, 8, "-Infinity", K::Real},
    {"numeric(10,2)", "12.5", ado::adNumeric, 10, "12.50", K::Text},
    {"numeric", "3.14159", ado::adNumeric, 18, "3.14159", K::Text},
    {"varchar(30)", "'h\xC3\xA9llo, w\xC3\xB6rld'", ado::adVarChar, 30,
     "h\xC3\xA9llo, w\xC3\xB6rld", K::Text},
    {"varchar", "'x'", ado::adVarChar, kLong, "x", K::Text},
    {"char(5)", "'ab'", ado::adChar, 5, "ab   ", K::Text},
    {"text", "'two\nlines'", ado::adLongVarChar, kLong, "two\nlines", K::Text},
    {"date", "'2026-12-21'", ado::adDBDate, 6, "2026-12-21", K::Text},
    {"time", "'23:20:17'", ado::adDBTime, 6, "23:20:17", K::Text},
    {"timestamp", "'2026-12-21 23:20:17'", ado::adDBTimeStamp, 16, "2026-12-21 23:20:17", K::Text},
    {"boolean", "true", ado::adBoolean, 2, "True", K::Boolean},
    {"boolean", "false", ado::adBoolean, 2, "False", K::Boolean},
    {"bytea", "'\\x00ff1a'", ado::adLongVarBinary, kLong, "0x00FF1A", K::Binary},
    {"bytea", "''", ado::adLongVarBinary, kLong, "0x", K::Binary},
    {"uuid", "'A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11'", ado::adGUID, 16,
     "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11", K::Text},
    {"integer", "NULL", ado::adInteger, 4, "NULL", K::Null},
    {"text", "NULL", ado::adLongVarChar, kLong, "NULL", K::Null},
    {"interval", "'1 day 02:00'", ado::adVarChar, kLong, "1 day 02:00:00", K::Text},
};

TEST_F(PostgresProvider, ColumnsOfEachDeclaredTypeGiveTheirTypeSizeAndText) {
    const std::string table = Table("types");
    std::string columns, values;
    for (std::size_t i = 0; i < std::size(kTypeCases); ++i) {
        columns += (i ? ", c" : "c") + std::to_string(i) + " " + kTypeCases[i].declared;
        values += (i ? ", " : "") + std::string(kTypeCases[i].sample);
    }
    Run("CREATE TABLE " + Quoted(table) + " (" + columns + ")");
    Run("INSERT INTO " + Quoted(table) + " VALUES (" + values + ")");

    auto rs = Query("SELECT * FROM " + Quoted(table));
    ASSERT_FALSE(rs->IsEOF());
    auto fields = rs->GetFields();
    ASSERT_EQ(fields.Count(), static_cast<long>(std::size(kTypeCases)));
    for (std::size_t i = 0; i < std::size(kTypeCases); ++i) {
        const auto& c = kTypeCases[i];
        SCOPED_TRACE(std::string(c.declared) + " " + c.sample);
        auto field = fields.Item(static_cast<long>(i));
        EXPECT_EQ(field.Name(), "c" + std::to_string(i));
        EXPECT_EQ(field.Type(), c.type);
        EXPECT_EQ(field.DefinedSize(), c.size);
        auto value = field.Value();
        EXPECT_EQ(value.GetKind(), c.kind);
        EXPECT_EQ(value.ToText(), c.text);
        std::string appended = "<";
        field.AppendText(appended);
        EXPECT_EQ(appended, std::string("<") + c.text);
    }
    rs->MoveNext();
    EXPECT_TRUE(rs->IsEOF());

    // A table opened by name describes the same columns.
    auto byName = conn_->Execute(table, nullptr, ado::adCmdTable);
    auto described = byName->GetFields();
    ASSERT_EQ(described.Count(), fields.Count());
    for (long i = 0; i < described.Count(); ++i) {
        EXPECT_EQ(described.Item(i).Type(), kTypeCases[i].type) << kTypeCases[i].declared;
        EXPECT_EQ(described.Item(i).DefinedSize(), kTypeCases[i].size) << kTypeCases[i].declared;
    }
}

TEST_F(PostgresProvider, ComputedColumnsTakeTheTypeOfTheirExpression) {
    auto rs = Query(
        "SELECT 1 + 1, count(*), 'abc', 2.50, 1.5::float8 / 3, x'0F'::int, now() > '2000-01-01', "
        "'2026-12-21'::date + 1 FROM (VALUES (1), (2)) v(n)");
    ASSERT_FALSE(rs->IsEOF());
    struct Expected {
        int type;
        long size;
        const char* text;
    };
    const Expected expected[] = {
        {ado::adInteger, 4, "2"},           {ado::adBigInt, 8, "2"},
        {ado::adLongVarChar, kLong, "abc"}, {ado::adNumeric, 18, "2.50"},
        {ado::adDouble, 8, "0.5"},          {ado::adInteger, 4, "15"},
        {ado::adBoolean, 2, "True"},        {ado::adDBDate, 6, "2026-12-22"},
    };
    auto fields = rs->GetFields();
    ASSERT_EQ(fields.Count(), static_cast<long>(std::size(expected)));
    for (long i = 0; i < fields.Count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(fields.Item(i).Type(), expected[i].type);
        EXPECT_EQ(fields.Item(i).DefinedSize(), expected[i].size);
        EXPECT_EQ(fields.Item(i).Value().ToText(), expected[i].text);
    }
    EXPECT_EQ(fields.Item(0L).Name(), "?column?");
    EXPECT_EQ(fields.Item(1L).Name(), "count");
}

TEST_F(PostgresProvider, FloatTextsAreTheSharedShortestFormOfTheirValue) {
    // Edge values, then values of every magnitude: round ones, random digits, float4 too.
    auto rs = Query(
        "SELECT x, x::text, f, f::text FROM (SELECT x, CASE WHEN abs(x) < 1e38 AND (x = 0 OR "
        "abs(x) > 1e-37) THEN x::float4 END AS f FROM (SELECT unnest(ARRAY[0, -0, 0.1, "
        "-0.5, 1e300, 1e-300, 100000, 123456, 1e15, 1e16, 123456789012345, 1234567890123456, "
        "0.0001, 0.00012, 0.001, 1e-5, 5e-324, 1.7976931348623157e308, 2.5, -1e22, "
        "'Infinity', '-Infinity', 'NaN']::float8[]) UNION ALL "
        "SELECT (random() - 0.5) * 10 ^ (random() * 40 - 20) FROM generate_series(1, 3000) "
        "UNION ALL SELECT round(random() * 1e4) * 10 ^ (g % 40 - 20) "
        "FROM generate_series(1, 3000) g) v(x)) w");
    int rows = 0;
    for (; !rs->IsEOF(); rs->MoveNext(), ++rows) {
        auto fields = rs->GetFields();
        for (long column : {0L, 2L}) {
            const std::string server = fields.Item(column + 1).Value().ToText();
            if (server == "NULL") continue;  // out of float4's range
            std::string expected;
            ado::AppendReal(expected, std::strtod(server.c_str(), nullptr));
            std::string appended;
            fields.Item(column).AppendText(appended);
            ASSERT_EQ(appended, expected) << "server text " << server;
            ASSERT_EQ(fields.Item(column).Value().ToText(), expected) << "server text " << server;
        }
    }
    EXPECT_EQ(rows, 6023);
}

TEST_F(PostgresProvider, TextInAnotherClientEncodingIsMadeValidUtf8) {
    // A statement may switch the client encoding: bytes that are no UTF-8 must not pass.
    Run("SET client_encoding = 'LATIN1'");
    auto rs = Query("SELECT 'caf' || chr(233) || ' ok' AS t");
    ASSERT_FALSE(rs->IsEOF());
    std::string appended;
    rs->GetFields().Item(0L).AppendText(appended);
    EXPECT_EQ(appended, "caf\xEF\xBF\xBD ok");
    EXPECT_EQ(rs->Collect("t").ToText(), "caf\xEF\xBF\xBD ok");
    rs->Close();
    Run("SET client_encoding = 'UTF8'");
    EXPECT_EQ(Scalar("SELECT 'caf' || chr(233)"), "caf\xC3\xA9");
}

TEST_F(PostgresProvider, ValuesReadBackByNameAndAcrossManyRows) {
    auto rs = Query(
        "SELECT g AS n, g * 0.5::float8 AS half, 'r' || g AS label "
        "FROM generate_series(1, 1000) g");
    long rows = 0;
    for (; !rs->IsEOF(); rs->MoveNext()) {
        ++rows;
        ASSERT_EQ(rs->Collect("N").AsInteger(), rows);
        ASSERT_EQ(rs->Collect("label").AsText(), "r" + std::to_string(rows));
    }
    EXPECT_EQ(rows, 1000);
}

// ---- Results and no results -------------------------------------------------------------

TEST_F(PostgresProvider, AStatementWithoutResultSetGivesAClosedRecordset) {
    const std::string table = Table("plain");
    for (const std::string& sql :
         {"CREATE TABLE " + Quoted(table) + " (id integer PRIMARY KEY, name text)",
          "INSERT INTO " + Quoted(table) + " VALUES (1, 'a'), (2, 'b')",
          "UPDATE " + Quoted(table) + " SET name = 'c' WHERE id = 2", std::string("  "),
          std::string("-- only a comment")}) {
        SCOPED_TRACE(sql);
        auto rs = Query(sql);
        EXPECT_FALSE(rs->IsOpen());
        EXPECT_EQ(CodeOf([&] { rs->IsEOF(); }), ado::kErrObjectClosed);
    }
    EXPECT_EQ(Scalar("SELECT name FROM " + Quoted(table) + " WHERE id = 2"), "c");
}

TEST_F(PostgresProvider, ASelectWithoutRowsIsAtEofWithItsColumnsKnown) {
    auto rs = Query("SELECT 1::integer AS a, 'x'::varchar(12) AS b WHERE false");
    EXPECT_TRUE(rs->IsOpen());
    EXPECT_TRUE(rs->IsEOF());
    auto fields = rs->GetFields();
    ASSERT_EQ(fields.Count(), 2);
    EXPECT_EQ(fields.Item(1L).Name(), "b");
    EXPECT_EQ(fields.Item(1L).Type(), ado::adVarChar);
    EXPECT_EQ(fields.Item(1L).DefinedSize(), 12);
    EXPECT_EQ(CodeOf([&] { fields.Item(0L).Value(); }), ado::kErrNoCurrentRecord);
    ExpectUsable();
}

TEST_F(PostgresProvider, ATextOfSeveralStatementsRunsThemAllAndShowsTheFirstResultSet) {
    const std::string t = Quoted(Table("several"));
    auto rs = Query("CREATE TABLE " + t + " (n integer); INSERT INTO " + t +
                    " VALUES (7), (8); SELECT n FROM " + t + " ORDER BY n; INSERT INTO " + t +
                    " VALUES (9)");
    ASSERT_FALSE(rs->IsEOF());
    EXPECT_EQ(rs->Collect("n").ToText(), "7");
    rs->MoveNext();
    EXPECT_EQ(rs->Collect("n").ToText(), "8");
    rs->MoveNext();
    EXPECT_TRUE(rs->IsEOF());
    EXPECT_EQ(Scalar("SELECT string_agg(n::text, ',' ORDER BY n) FROM " + t), "7,8,9");

    // Inside a transaction block as well.
    Run("BEGIN");
    Run("INSERT INTO " + t + " VALUES (10); INSERT INTO " + t + " VALUES (11)");
    Run("COMMIT");
    EXPECT_EQ(Scalar("SELECT count(*) FROM " + t), "5");
}

// ---- Tables by name and the table list --------------------------------------------------

TEST_F(PostgresProvider, ATableOpensByAnyNameAsOneQuotedIdentifier) {
    const std::string table = Table("we\"ird name");
    Run("CREATE TABLE " + Quoted(table) + " (\"Id\" integer, \"first name\" varchar(40))");
    Run("INSERT INTO " + Quoted(table) + " VALUES (5, 'Ann')");

    auto rs = conn_->Execute(table, nullptr, ado::adCmdTable);
    auto fields = rs->GetFields();
    ASSERT_EQ(fields.Count(), 2);
    EXPECT_EQ(fields.Item(0L).Name(), "Id");
    EXPECT_EQ(fields.Item(1L).Name(), "first name");
    EXPECT_EQ(fields.Item(1L).Type(), ado::adVarChar);
    EXPECT_EQ(fields.Item(1L).DefinedSize(), 40);
    // Asked for rows, it reads the whole table.
    ASSERT_FALSE(rs->IsEOF());
    EXPECT_EQ(rs->Collect("first name").ToText(), "Ann");
    rs->MoveNext();
    EXPECT_TRUE(rs->IsEOF());
    rs->Close();

    const std::string victim = Table("victim");
    Run("CREATE TABLE " + Quoted(victim) + " (n integer)");
    for (const std::string& name :
         {victim + "; DROP TABLE " + victim, "x\"; DROP TABLE \"" + victim + "\"; --"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(CodeOf([&] { conn_->Execute(name, nullptr, ado::adCmdTable); }),
                  ado::kErrNoSuchTable);
    }
    // An empty name is no identifier at all.
    EXPECT_EQ(CodeOf([&] { conn_->Execute("", nullptr, ado::adCmdTable); }), ado::kErrInCommand);
    EXPECT_EQ(Scalar("SELECT count(*) FROM " + Quoted(victim)), "0");
}

TEST_F(PostgresProvider, OpeningATableForItsColumnsReadsNoRow) {
    // Any row of this view fails: describing it must not run it.
    const std::string view = Table("failing_view");
    Run("CREATE VIEW " + Quoted(view) +
        " AS SELECT n, 1 / (n - n) AS broken FROM "
        "generate_series(1, 3) n");
    auto rs = conn_->Execute(view, nullptr, ado::adCmdTable);
    auto fields = rs->GetFields();
    ASSERT_EQ(fields.Count(), 2);
    EXPECT_EQ(fields.Item(1L).Name(), "broken");
    EXPECT_EQ(fields.Item(1L).Type(), ado::adInteger);
    rs->Close();
    ExpectUsable();
    Run("DROP VIEW " + Quoted(view));
}

TEST_F(PostgresProvider, TheTableListTypesTablesViewsAndSystemTablesInNameOrder) {
    const std::string table = Table("listed");
    const std::string parted = Table("listed_parted");
    const std::string view = Table("listed_view");
    Run("CREATE TABLE " + Quoted(table) + " (n integer)");
    Run("CREATE TABLE " + Quoted(parted) + " (n integer) PARTITION BY RANGE (n)");
    Run("CREATE VIEW " + Quoted(view) + " AS SELECT 1 AS one");

    auto rs = conn_->OpenSchema(ado::adSchemaTables);
    std::vector<std::pair<std::string, std::string>> rows;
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
    EXPECT_EQ(typeOf("pg_class"), "SYSTEM TABLE");
    EXPECT_EQ(typeOf("sql_features"), "SYSTEM TABLE");
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(),
                               [](const auto& a, const auto& b) { return a.first < b.first; }));
    Run("DROP VIEW " + Quoted(view));
}

TEST_F(PostgresProvider, TheTableListShowsOnlyTablesTheUserMayUse) {
    const std::string hidden = Table("hidden");
    const std::string granted = Table("granted");
    Run("CREATE TABLE " + Quoted(hidden) + " (n integer)");
    Run("CREATE TABLE " + Quoted(granted) + " (n integer)");
    Run("GRANT SELECT ON " + Quoted(granted) + " TO " + Env("TARVOLENT_PG_USER"));

    auto login = OpenPg(Env("TARVOLENT_PG_TCP_CONNINFO"), Env("TARVOLENT_PG_USER"),
                        Env("TARVOLENT_PG_PASSWORD"));
    std::vector<std::string> names;
    for (auto rs = login->OpenSchema(ado::adSchemaTables); !rs->IsEOF(); rs->MoveNext()) {
        names.push_back(rs->Collect("TABLE_NAME").ToText());
    }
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
    struct Case {
        std::string sql;
        std::uint32_t code;
        std::string description;
    };
    const Case cases[] = {
        {"SELEC 1", ado::kErrInCommand, "syntax error at or near \"SELEC\""},
        {"SELECT * FROM no_such_table_here", ado::kErrNoSuchTable,
         "relation \"no_such_table_here\" does not exist"},
        {"INSERT INTO " + t + " VALUES (1, 2)", ado::kErrIntegrityViolation, ""},
        {"INSERT INTO " + t + " VALUES (2, NULL)", ado::kErrIntegrityViolation, ""},
        {"SELECT no_such_column FROM " + t, ado::kErrInCommand,
         "column \"no_such_column\" does not exist"},
        {"SELECT 1; SELEC 2", ado::kErrInCommand, "syntax error at or near \"SELEC\""},
        {"COPY " + t + " FROM STDIN", ado::kErrInCommand, ""},
        {"COPY " + t + " TO STDOUT", ado::kErrInCommand, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        std::string description, message;
        EXPECT_EQ(CodeOf([&] { Query(c.sql)->IsEOF(); }, &description, &message), c.code);
        if (!c.description.empty()) {
            EXPECT_EQ(description, c.description);
        }
        EXPECT_FALSE(description.empty());
        EXPECT_NE(description.back(), '\n');
        ExpectUsable();
    }
    std::string message;
    CodeOf([&] { Query("SELEC 1"); }, nullptr, &message);
    // The code less 0x80040200.
    EXPECT_EQ(message, "IDispatch error #3092");
    EXPECT_EQ(Scalar("SELECT count(*) FROM " + t), "1");
}

TEST_F(PostgresProvider, AFaultWhileRowsArriveIsRaisedAndLeavesTheConnectionUsable) {
    std::uint32_t code = CodeOf([&] {
        for (auto rs = Query("SELECT 10 / (3 - g) FROM generate_series(1, 5) g"); !rs->IsEOF();
             rs->MoveNext()) {
            rs->GetFields().Item(0L).Value();
        }
    });
    EXPECT_EQ(code, ado::kErrInCommand);
    ExpectUsable();
}

TEST_F(PostgresProvider, AnAbortedTransactionRefusesUntilRolledBack) {
    Run("BEGIN");
    EXPECT_EQ(CodeOf([&] { Query("SELECT * FROM no_such_table_here"); }), ado::kErrNoSuchTable);
    std::string description;
    EXPECT_EQ(CodeOf([&] { Query("SELECT 1"); }, &description), ado::kErrInCommand);
    EXPECT_NE(description.find("aborted"), std::string::npos) << description;
    Run("ROLLBACK");
    ExpectUsable();
}

TEST_F(PostgresProvider, ALostConnectionIsAConnectionFailure) {
    const std::string pid = Scalar("SELECT pg_backend_pid()");
    auto other = OpenPg(Env("TARVOLENT_PG_CONNINFO"));
    ASSERT_EQ(other->Execute("SELECT pg_terminate_backend(" + pid + ", 10000)", nullptr, -1)
                  ->Collect("pg_terminate_backend")
                  .ToText(),
              "True");
    std::string description;
    EXPECT_EQ(CodeOf([&] { Query("SELECT 1"); }, &description), ado::kErrUnspecified);
    EXPECT_FALSE(description.empty());
    EXPECT_EQ(CodeOf([&] { Query("SELECT 1"); }), ado::kErrUnspecified);
    conn_->Close();
}

// ---- Stopping early ---------------------------------------------------------------------

TEST_F(PostgresProvider, ClosingInTheMiddleOfALargeResultLeavesTheConnectionReady) {
    for (bool closeIt : {true, false}) {
        SCOPED_TRACE(closeIt ? "closed" : "released");
        // Rows made one by one, two thousand million of them: only a cancel ends this soon.
        auto rs = Query(
            "SELECT g, repeat('x', 20) FROM (SELECT generate_series(1, 2000000000) "
            "AS g) endless");
        for (int i = 0; i < 70; ++i) {
            ASSERT_FALSE(rs->IsEOF());
            rs->MoveNext();
        }
        EXPECT_EQ(rs->Collect("g").ToText(), "71");
        if (closeIt) {
            rs->Close();
        } else {
            rs.Release();
        }
        ExpectUsable();
    }
}

TEST_F(PostgresProvider, StoppingEarlyNeverUndoesTheChangesOfTheStatementOrItsTransaction) {
    const std::string t = Quoted(Table("kept"));
    Run("CREATE TABLE " + t + " (n integer)");
    Run("INSERT INTO " + t + " SELECT generate_series(1, 20000)");
    auto readSome = [&](const std::string& sql) {
        auto rs = Query(sql);
        for (int i = 0; i < 5 && !rs->IsEOF(); ++i) rs->MoveNext();
        rs->Close();
    };

    // A change that returns rows is complete once its reader stops.
    readSome("DELETE FROM " + t + " WHERE n > 1000 RETURNING n, repeat('x', 100)");
    EXPECT_EQ(Scalar("SELECT count(*) FROM " + t), "1000");
    readSome("WITH gone AS (DELETE FROM " + t +
             " WHERE n > 900 RETURNING n) SELECT n, repeat('x', 10000) FROM gone");
    EXPECT_EQ(Scalar("SELECT count(*) FROM " + t), "900");

    // The statements around a result set in one text all run. (The result sets here are
    // larger than the socket holds, so that a cancel would find them running.)
    readSome("INSERT INTO " + t + " VALUES (-1); SELECT generate_series(1, 100000)");
    readSome("SELECT generate_series(1, 100000); INSERT INTO " + t + " VALUES (-2)");
    EXPECT_EQ(Scalar("SELECT count(*) FROM " + t + " WHERE n < 0"), "2");

    // Inside a transaction block a stopped query does not abort the transaction.
    Run("BEGIN");
    Run("INSERT INTO " + t + " VALUES (-3)");
    readSome("SELECT generate_series(1, 100000)");
    Run("COMMIT");
    EXPECT_EQ(Scalar("SELECT count(*) FROM " + t + " WHERE n = -3"), "1");
}

TEST_F(PostgresProvider, AnotherCommandStopsAnUnfinishedRecordset) {
    auto first = Query("SELECT generate_series(1, 1000000) AS g");
    ASSERT_FALSE(first->IsEOF());
    EXPECT_EQ(first->Collect("g").ToText(), "1");
    auto second = Query("SELECT 'second' AS s");
    EXPECT_EQ(second->Collect("s").ToText(), "second");
    // The row it was on stays; the rows after it are gone, which is not their end.
    EXPECT_EQ(first->Collect("g").ToText(), "1");
    EXPECT_EQ(CodeOf([&] { first->MoveNext(); }), ado::kErrObjectClosed);
    second->Close();
    ExpectUsable();
}

// ---- Opening and closing ----------------------------------------------------------------

TEST_F(PostgresProvider, AfterCloseEveryOperationIsRefused) {
    auto rs = Query("SELECT generate_series(1, 100000) AS g");
    ASSERT_FALSE(rs->IsEOF());
    conn_->Close();
    EXPECT_EQ(CodeOf([&] { rs->MoveNext(); }), ado::kErrObjectClosed);
    EXPECT_EQ(CodeOf([&] { Query("SELECT 1"); }), ado::kErrObjectClosed);
    EXPECT_EQ(CodeOf([&] { conn_->OpenSchema(ado::adSchemaTables); }), ado::kErrObjectClosed);
    EXPECT_EQ(CodeOf([&] { conn_->Execute("t", nullptr, ado::adCmdTable); }),
              ado::kErrObjectClosed);
    EXPECT_EQ(CodeOf([&] { conn_->Close(); }), ado::kErrObjectClosed);
}

class PostgresOpen : public ::testing::Test {
  protected:
    void SetUp() override { REQUIRE_TEST_SERVERS(); }
    static std::string CurrentUser(const ado::ConnectionPtr& conn) {
        auto rs = conn->Execute("SELECT current_user", nullptr, -1);
        return rs->GetFields().Item(0L).Value().ToText();
    }
};

TEST_F(PostgresOpen, TheUserIdAndPasswordGivenWinOverThoseOfTheConninfo) {
    const std::string tcp = Env("TARVOLENT_PG_TCP_CONNINFO");
    const std::string user = Env("TARVOLENT_PG_USER");
    const std::string password = Env("TARVOLENT_PG_PASSWORD");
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
        EXPECT_FALSE(conn->IsOpen());
    }
}

}  // namespace

namespace {

// A PostgreSQL server of the test's own in a temporary directory, so that it can be stopped
// the hard way without touching the shared test server.
class PrivateServer {
  public:
    PrivateServer() {
        const std::string bin = Env("TARVOLENT_PG_BIN");
        if (bin.empty()) return;
        const bool root = geteuid() == 0;
        const std::string as = root ? "runuser -u postgres -- " : "";
        if (root && std::system(("chown postgres: " + dir_.path().string()).c_str()) != 0) return;
        data_ = dir_.File("data");
        const std::string user = root ? "postgres" : Env("USER");
        if (Shell(as + bin + "/initdb -D " + data_ + " -A trust -U " + user + " > " +
                  dir_.File("initdb.log") + " 2>&1") != 0) {
            return;
        }
        if (Shell(as + bin + "/pg_ctl -D " + data_ + " -l " + dir_.File("pg.log") +
                  " -w -t 60 -o \"-k " + dir_.path().string() +
                  " -c listen_addresses= -c fsync=off\" start > /dev/null") != 0) {
            return;
        }
        stop_ = as + bin + "/pg_ctl -D " + data_ + " -m immediate stop > /dev/null 2>&1";
        conninfo_ = "host=" + dir_.path().string() + " dbname=postgres user=" + user;
    }
    ~PrivateServer() { Stop(); }
    const std::string& Conninfo() const { return conninfo_; }
    // Stops the server at once: its sessions end without a word to their clients.
    void Stop() {
        if (!stop_.empty()) Shell(stop_);
        stop_.clear();
    }

  private:
    static int Shell(const std::string& command) { return std::system(command.c_str()); }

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
    EXPECT_EQ(conn->Execute("SELECT 1 AS v", nullptr, -1)->Collect("v").ToText(), "1");
    server.Stop();
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        std::string description;
        EXPECT_EQ(CodeOf([&] { conn->Execute("SELECT 1", nullptr, -1); }, &description),
                  ado::kErrUnspecified);
        EXPECT_FALSE(description.empty());
        // No line of the text appears twice.
        std::vector<std::string> lines;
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
            start = end + 1;
        }
    }
    conn->Close();
}

}  // namespace
