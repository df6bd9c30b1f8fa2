// The ODBC provider against the real drivers: the SQLite3 ODBC driver and psqlODBC, through
// the DSNs of the test configuration and through driver strings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "ado/ado.h"
#include "ado/providers/odbc_connect.h"
#include "ado/providers/providers.h"
#include "support/test_support.h"

namespace {

using ado::Connection;
using ado::ConnectionPtr;
using ado::DataAccessError;
using ado::RecordsetPtr;
using test_support::Env;
using test_support::UniqueName;

enum class Driver { SQLite, PostgreSQL };

std::string DriverName(Driver driver) { return driver == Driver::SQLite ? "SQLite" : "PostgreSQL"; }

std::string DsnString(Driver driver) {
    return "DSN=" +
           Env(driver == Driver::SQLite ? "TARVOLENT_ODBC_SQLITE_DSN" : "TARVOLENT_ODBC_PG_DSN");
}

ConnectionPtr Open(const std::string& connectionString, const std::string& user = "",
                   const std::string& password = "") {
    auto connection = Connection::Create();
    connection->Open(connectionString, user, password);
    return connection;
}

RecordsetPtr Exec(const ConnectionPtr& connection, const std::string& sql) {
    return connection->Execute(sql, nullptr, ado::adCmdUnspecified);
}

std::string Text(const RecordsetPtr& rs, long column) {
    std::string out;
    rs->GetFields().Item(column).AppendText(out);
    return out;
}

// The error a statement raises; fails the test when it raises none.
DataAccessError ErrorOf(const ConnectionPtr& connection, const std::string& sql) {
    try {
        auto rs = Exec(connection, sql);
        if (rs->IsOpen()) rs->IsEOF();
    } catch (const DataAccessError& e) {
        return e;
    }
    ADD_FAILURE() << "no error from: " << sql;
    return DataAccessError(0, "");
}

// A table on the shared server, dropped at the end of the test.
class ScratchTable {
  public:
    ScratchTable(ConnectionPtr connection, const std::string& stem)
        : connection_(std::move(connection)), name_(UniqueName(stem)) {}
    ~ScratchTable() {
        try {
            Exec(connection_, "DROP TABLE \"" + name_ + "\"");
        } catch (const DataAccessError&) {
            // The test may not have created it.
        }
    }
    const std::string& name() const { return name_; }

  private:
    ConnectionPtr connection_;
    std::string name_;
};

class OdbcDriverTest : public testing::TestWithParam<Driver> {
  protected:
    void SetUp() override {
        REQUIRE_TEST_SERVERS();
        connection_ = Open(DsnString(GetParam()));
    }
    ConnectionPtr connection_;
};

std::string ParamName(const testing::TestParamInfo<Driver>& info) { return DriverName(info.param); }

// --- Types and values ----------------------------------------------------------------------

struct TypeCase {
    Driver driver;
    const char* declared;  // empty: `value` is an expression selected on its own
    const char* value;     // SQL literal
    int type;
    long definedSize;
    const char* text;
    ado::Variant::Kind kind;
};

using K = ado::Variant::Kind;
constexpr Driver S = Driver::SQLite;
constexpr Driver P = Driver::PostgreSQL;

const TypeCase kTypeCases[] = {
    {S, "integer", "42", ado::adInteger, 4, "42", K::Integer},
    {S, "bigint", "9000000000", ado::adBigInt, 8, "9000000000", K::Integer},
    {S, "smallint", "-7", ado::adSmallInt, 2, "-7", K::Integer},
    // The SQLite3 driver calls every floating type SQL_DOUBLE, numeric(10,2) included.
    {S, "real", "0.1", ado::adDouble, 8, "0.1", K::Real},
    {S, "double", "2.5e-300", ado::adDouble, 8, "2.5e-300", K::Real},
    {S, "numeric(10,2)", "12.5", ado::adDouble, 8, "12.5", K::Real},
    {S, "varchar(30)", "'h\xC3\xA9llo \xF0\x9F\x98\x80'", ado::adVarChar, 30,
     "h\xC3\xA9llo \xF0\x9F\x98\x80", K::Text},
    {S, "char(5)", "'ab'", ado::adVarChar, 5, "ab", K::Text},
    {S, "text", "'long text'", ado::adLongVarChar, 65536, "long text", K::Text},
    {S, "date", "'2026-12-21'", ado::adDBDate, 6, "2026-12-21", K::Text},
    {S, "time", "'23:20:17'", ado::adDBTime, 6, "23:20:17", K::Text},
    {S, "timestamp", "'2026-12-21 23:20:17'", ado::adDBTimeStamp, 16, "2026-12-21 23:20:17",
     K::Text},
    {S, "boolean", "1", ado::adBoolean, 2, "True", K::Boolean},
    {S, "boolean", "0", ado::adBoolean, 2, "False", K::Boolean},
    {S, "blob", "x'DEADBEEF00'", ado::adBinary, 255, "0xDEADBEEF00", K::Binary},
    {S, "integer", "NULL", ado::adInteger, 4, "NULL", K::Null},
    {S, "text", "NULL", ado::adLongVarChar, 65536, "NULL", K::Null},
    {S, "", "1+1", ado::adVarChar, 255, "2", K::Text},
    {S, "", "count(*)", ado::adVarChar, 255, "1", K::Text},

    {P, "integer", "42", ado::adInteger, 4, "42", K::Integer},
    {P, "bigint", "-9000000000", ado::adBigInt, 8, "-9000000000", K::Integer},
    {P, "smallint", "-7", ado::adSmallInt, 2, "-7", K::Integer},
    {P, "real", "0.1", ado::adSingle, 4, "0.1", K::Real},
    {P, "double precision", "0.1", ado::adDouble, 8, "0.1", K::Real},
    {P, "double precision", "1e300", ado::adDouble, 8, "1e+300", K::Real},
    {P, "numeric(10,2)", "12.5", ado::adNumeric, 10, "12.50", K::Text},
    {P, "varchar(30)", "'h\xC3\xA9llo \xF0\x9F\x98\x80'", ado::adVarWChar, 30,
     "h\xC3\xA9llo \xF0\x9F\x98\x80", K::Text},
    {P, "char(5)", "'ab'", ado::adWChar, 5, "ab   ", K::Text},
    {P, "text", "'long text'", ado::adLongVarWChar, 8190, "long text", K::Text},
    {P, "date", "'2026-12-21'", ado::adDBDate, 6, "2026-12-21", K::Text},
    {P, "time", "'23:20:17'", ado::adDBTime, 6, "23:20:17", K::Text},
    {P, "timestamp", "'2026-12-21 23:20:17'", ado::adDBTimeStamp, 16, "2026-12-21 23:20:17",
     K::Text},
    {P, "timestamp", "'2026-12-21 23:20:17.25'", ado::adDBTimeStamp, 16, "2026-12-21 23:20:17.25",
     K::Text},
    // psqlODBC hands booleans out as text unless the string says BoolsAsChar=0, which the
    // provider adds.
    {P, "boolean", "true", ado::adBoolean, 2, "True", K::Boolean},
    {P, "boolean", "false", ado::adBoolean, 2, "False", K::Boolean},
    {P, "bytea", "'\\xDEADBEEF00'", ado::adLongVarBinary, ado::kLongDefinedSize, "0xDEADBEEF00",
     K::Binary},
    // The driver's text of a GUID.
    {P, "uuid", "'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11'", ado::adGUID, 16,
     "A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11", K::Text},
    {P, "integer", "NULL", ado::adInteger, 4, "NULL", K::Null},
    {P, "", "1+1", ado::adInteger, 4, "2", K::Integer},
    {P, "", "count(*)", ado::adBigInt, 8, "1", K::Integer},
};

class OdbcTypeTest : public testing::TestWithParam<TypeCase> {};

TEST_P(OdbcTypeTest, ColumnTypeSizeAndText) {
    REQUIRE_TEST_SERVERS();
    const TypeCase& c = GetParam();
    auto connection = Open(DsnString(c.driver));
    ScratchTable table(connection, "odbc_type");
    std::string select;
    if (*c.declared) {
        Exec(connection, "CREATE TABLE " + table.name() + " (c " + c.declared + ")");
        Exec(connection, "INSERT INTO " + table.name() + " VALUES (" + c.value + ")");
        select = "SELECT c FROM " + table.name();
    } else {
        Exec(connection, "CREATE TABLE " + table.name() + " (c integer)");
        Exec(connection, "INSERT INTO " + table.name() + " VALUES (1)");
        select = std::string("SELECT ") + c.value + " FROM " + table.name();
    }
    auto rs = Exec(connection, select);
    ASSERT_FALSE(rs->IsEOF());
    auto field = rs->GetFields().Item(0L);
    EXPECT_EQ(field.Type(), c.type);
    EXPECT_EQ(field.DefinedSize(), c.definedSize);
    EXPECT_EQ(Text(rs, 0), c.text);
    ado::Variant value = field.Value();
    EXPECT_EQ(value.GetKind(), c.kind);
    EXPECT_EQ(value.ToText(), c.text);
    rs->MoveNext();
    EXPECT_TRUE(rs->IsEOF());
}

std::string TypeCaseName(const testing::TestParamInfo<TypeCase>& info) {
    std::string name = DriverName(info.param.driver) + "_" + std::to_string(info.index);
    return name;
}

INSTANTIATE_TEST_SUITE_P(Drivers, OdbcTypeTest, testing::ValuesIn(kTypeCases), TypeCaseName);

// Values read in any order and more than once are the same: the driver hands each cell out
// once, in column order.
TEST_P(OdbcDriverTest, CellsReadInAnyOrderAndTwice) {
    auto rs = Exec(connection_, "SELECT 'first' AS a, 2 AS b, 'third' AS c");
    ASSERT_FALSE(rs->IsEOF());
    EXPECT_EQ(Text(rs, 2), "third");
    EXPECT_EQ(Text(rs, 0), "first");
    EXPECT_EQ(rs->Collect("C").ToText(), "third");
    EXPECT_EQ(rs->Collect("b").ToText(), "2");
    EXPECT_THROW(rs->GetFields().Item(3L), DataAccessError);
}

// Long values come whole, across the pieces the driver hands out; characters outside the
// basic plane (surrogate pairs in UTF-16) survive piece boundaries.
TEST_P(OdbcDriverTest, LongValuesComeWhole) {
    const bool sqlite = GetParam() == Driver::SQLite;
    const int n = 300000;
    std::string textSql = sqlite ? "SELECT replace(hex(zeroblob(" + std::to_string(n) +
                                       ")), '00', '\xF0\x9F\x98\x80"
                                       "a')"
                                 : "SELECT repeat('\xF0\x9F\x98\x80"
                                   "a', " +
                                       std::to_string(n) + ")";
    auto rs = Exec(connection_, textSql);
    ASSERT_FALSE(rs->IsEOF());
    std::string text = Text(rs, 0);
    ASSERT_EQ(text.size(), static_cast<std::size_t>(n) * 5);
    EXPECT_EQ(text.find_first_not_of("\xF0\x9F\x98\x80"
                                     "a"),
              std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 10),
              "\xF0\x9F\x98\x80"
              "a\xF0\x9F\x98\x80"
              "a");

    const int bytes = 1 << 20;
    std::string binarySql =
        sqlite ? "SELECT zeroblob(" + std::to_string(bytes) + ")"
               : "SELECT decode(repeat('ab', " + std::to_string(bytes) + "), 'hex')";
    rs = Exec(connection_, binarySql);
    ASSERT_FALSE(rs->IsEOF());
    ado::Variant value = rs->GetFields().Item(0L).Value();
    ASSERT_EQ(value.GetKind(), ado::Variant::Kind::Binary);
    std::string hex = value.ToText();
    ASSERT_EQ(hex.size(), 2u + 2u * bytes);
    EXPECT_EQ(hex.substr(0, 6), sqlite ? "0x0000" : "0xABAB");
    EXPECT_EQ(hex.find_first_not_of(sqlite ? "0" : "AB", 2), std::string::npos);
}

// --- Results -------------------------------------------------------------------------------

TEST_P(OdbcDriverTest, EmptyResultHasColumnsAndNoRow) {
    ScratchTable table(connection_, "odbc_empty");
    Exec(connection_, "CREATE TABLE " + table.name() + " (id integer, label varchar(12))");
    auto rs = Exec(connection_, "SELECT id, label FROM " + table.name() + " WHERE id > 0");
    ASSERT_TRUE(rs->IsOpen());
    EXPECT_TRUE(rs->IsEOF());
    auto fields = rs->GetFields();
    ASSERT_EQ(fields.Count(), 2);
    EXPECT_EQ(fields.Item(1L).Name(), "label");
    EXPECT_EQ(fields.Item(1L).DefinedSize(), 12);
}

TEST_P(OdbcDriverTest, StatementsWithoutResultSetGiveClosedRecordset) {
    ScratchTable table(connection_, "odbc_dml");
    for (const std::string& sql :
         {"CREATE TABLE " + table.name() + " (id integer)",
          "INSERT INTO " + table.name() + " VALUES (1)",
          // Touches no row: the driver answers SQL_NO_DATA, which is no failure.
          "UPDATE " + table.name() + " SET id = 2 WHERE id = 99",
          "DELETE FROM " + table.name() + " WHERE id = 99"}) {
        auto rs = Exec(connection_, sql);
        EXPECT_FALSE(rs->IsOpen()) << sql;
        try {
            rs->IsEOF();
            ADD_FAILURE() << "EOF of a closed recordset raised nothing: " << sql;
        } catch (const DataAccessError& e) {
            EXPECT_EQ(e.Code(), ado::kErrObjectClosed);
        }
    }
    auto rs = Exec(connection_, "SELECT id FROM " + table.name());
    ASSERT_FALSE(rs->IsEOF());
    EXPECT_EQ(Text(rs, 0), "1");
}

// A large result is read as far as the caller goes: the streaming option makes the first rows
// come without the rest, and closing early leaves the connection usable.
TEST_P(OdbcDriverTest, LargeResultReadPartlyAndClosed) {
    std::string sql =
        GetParam() == Driver::SQLite
            ? "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2000000) "
              "SELECT x FROM c"
            : "SELECT g FROM generate_series(1, 2000000) AS g";
    auto rs = Exec(connection_, sql);
    for (int row = 1; row <= 70; ++row) {
        ASSERT_FALSE(rs->IsEOF());
        ASSERT_EQ(Text(rs, 0), std::to_string(row));
        rs->MoveNext();
    }
    rs->Close();
    auto after = Exec(connection_, "SELECT 7");
    ASSERT_FALSE(after->IsEOF());
    EXPECT_EQ(Text(after, 0), "7");
}

// Rows come a row array at a time into bound buffers (psqlODBC), or one row at a time into
// them (the SQLite3 driver, which allows no SQLGetData within a row array). Whatever the
// buffers hold, every value reads as when the driver hands it out value by value:
// values longer than their buffer (a declared size SQLite does not keep, long text, binary),
// NULL in every bound column, and rows across several row arrays.
TEST_P(OdbcDriverTest, BlockFetchReadsAsValueByValue) {
    const bool sqlite = GetParam() == Driver::SQLite;
    ScratchTable table(connection_, "odbc_block");
    Exec(connection_, "CREATE TABLE " + table.name() +
                          " (id integer, short varchar(5), note text, amount numeric(12,2), "
                          "real_value double precision, bytes " +
                          (sqlite ? "blob" : "bytea") + ", day date)");
    const int rows = 700;  // more than two row arrays
    const std::string longText = sqlite ? "printf('%.*c', 300 + id, 'L')" : "repeat('L', 300 + id)";
    const std::string blob =
        sqlite ? "zeroblob(200 + id)" : "decode(repeat('ab', 200 + id), 'hex')";
    const std::string series =
        sqlite ? "WITH RECURSIVE c(id) AS (SELECT 1 UNION ALL SELECT id + 1 FROM c WHERE id < " +
                     std::to_string(rows) + ") SELECT "
               : "SELECT ";
    const std::string from =
        sqlite ? " FROM c" : " FROM generate_series(1, " + std::to_string(rows) + ") AS id";
    // Every seventh row is NULL throughout; every fifth has values longer than the buffers.
    const std::string pick = [&] {
        std::string p;
        auto col = [&](const std::string& value, const std::string& longer) {
            p += ", CASE WHEN id % 7 = 0 THEN NULL WHEN id % 5 = 0 THEN " + longer + " ELSE " +
                 value + " END";
        };
        p = "id";
        col(sqlite ? "'s' || id" : "'s' || id",
            sqlite ? "'much longer than five ' || id" : "'short'");
        col("'note ' || id", longText);
        col("id * 1.25", "id * 1.25");
        col("id / 8.0", "id / 8.0");
        col(sqlite ? "x'00ff'" : "decode('00ff', 'hex')", blob);
        col(sqlite ? "'2024-01-02'" : "date '2024-01-02'",
            sqlite ? "'2024-12-31'" : "date '2024-12-31'");
        return p;
    }();
    Exec(connection_, "INSERT INTO " + table.name() + " " + series + pick + from);

    auto readAll = [&] {
        std::vector<std::string> out;
        auto rs = Exec(connection_, "SELECT * FROM " + table.name() + " ORDER BY id");
        auto fields = rs->GetFields();
        while (!rs->IsEOF()) {
            std::string line;
            for (long i = 0; i < fields.Count(); ++i) {
                fields.Item(i).AppendText(line);
                line += '|';
            }
            line += rs->GetFields().Item(2L).Value().ToText();  // a value read a second time
            out.push_back(line);
            rs->MoveNext();
        }
        return out;
    };
    const std::vector<std::string> block = readAll();
    ado::detail::SetOdbcRowArraySize(1);  // bound buffers, one row a fetch
    const std::vector<std::string> oneRow = readAll();
    ado::detail::SetOdbcRowArraySize(0);  // value by value
    const std::vector<std::string> single = readAll();
    ado::detail::SetOdbcRowArraySize(ado::detail::kOdbcRowArraySize);
    ASSERT_EQ(block.size(), static_cast<std::size_t>(rows));
    EXPECT_EQ(block, single);
    EXPECT_EQ(oneRow, single);
    EXPECT_EQ(block[6].substr(0, 2), "7|");
    EXPECT_NE(block[6].find("|NULL|NULL|"), std::string::npos) << block[6];
    EXPECT_NE(block[4].find(std::string(305, 'L')), std::string::npos);
    if (sqlite) {
        EXPECT_NE(block[4].find("|much longer than five 5|"), std::string::npos);
    }
}

// A recordset that outlives its connection reads no further and does not crash.
TEST_P(OdbcDriverTest, RecordsetOutlivingConnection) {
    auto rs = Exec(connection_, "SELECT 1 UNION ALL SELECT 2");
    ASSERT_FALSE(rs->IsEOF());
    EXPECT_EQ(Text(rs, 0), "1");
    connection_->Close();
    rs->MoveNext();
    EXPECT_TRUE(rs->IsEOF());
    EXPECT_THROW(Exec(connection_, "SELECT 1"), DataAccessError);
}

// --- Catalog -------------------------------------------------------------------------------

TEST_P(OdbcDriverTest, OpenSchemaListsTablesAndViews) {
    ScratchTable table(connection_, "odbc_schema");
    std::string view = UniqueName("odbc_schema_view");
    Exec(connection_, "CREATE TABLE " + table.name() + " (id integer)");
    Exec(connection_, "CREATE VIEW " + view + " AS SELECT id FROM " + table.name());
    auto rs = connection_->OpenSchema(ado::adSchemaTables);
    std::string tableType, viewType;
    for (; !rs->IsEOF(); rs->MoveNext()) {
        std::string name = rs->Collect("TABLE_NAME").ToText();
        if (name == table.name()) tableType = rs->Collect("TABLE_TYPE").ToText();
        if (name == view) viewType = rs->Collect("TABLE_TYPE").ToText();
    }
    Exec(connection_, "DROP VIEW " + view);
    EXPECT_EQ(tableType, "TABLE");
    EXPECT_EQ(viewType, "VIEW");
}

TEST_P(OdbcDriverTest, OpenTableQuotesTheName) {
    const std::string name = UniqueName("odbc we\"ird; n\xC3\xA4me \xF0\x9F\x98\x80");
    const std::string quoted = ado::detail::QuoteIdentifier(name);
    Exec(connection_, "CREATE TABLE " + quoted + " (id integer, \"Label\" varchar(20))");
    Exec(connection_, "INSERT INTO " + quoted + " VALUES (5, 'five')");
    {
        auto rs = connection_->Execute(name, nullptr, ado::adCmdTable);
        auto fields = rs->GetFields();
        ASSERT_EQ(fields.Count(), 2);
        EXPECT_EQ(fields.Item(0L).Name(), "id");
        EXPECT_EQ(fields.Item(1L).Name(), "Label");
        EXPECT_EQ(fields.Item(1L).DefinedSize(), 20);
        // Asked for rows, the table gives them.
        ASSERT_FALSE(rs->IsEOF());
        EXPECT_EQ(Text(rs, 1), "five");
    }
    // A name is never SQL: this one names no table, and the table survives.
    try {
        connection_->Execute(name + "\"; DROP TABLE \"" + name, nullptr, ado::adCmdTable);
        ADD_FAILURE() << "a table that does not exist opened";
    } catch (const DataAccessError& e) {
        EXPECT_EQ(e.Code(), ado::kErrNoSuchTable) << e.Description();
    }
    auto rs = connection_->Execute(name, nullptr, ado::adCmdTable);
    EXPECT_EQ(rs->GetFields().Count(), 2);
    rs->Close();
    Exec(connection_, "DROP TABLE " + quoted);
}

// A table's columns come without running its query: a view whose every row fails still
// opens for its fields, and the failure comes with the first row.
TEST_P(OdbcDriverTest, OpenTableReadsNoRow) {
    const std::string view = UniqueName("odbc_failing_view");
    Exec(connection_, "CREATE VIEW " + view +
                          (GetParam() == Driver::SQLite
                               ? " AS SELECT 1 AS id, abs(-9223372036854775807 - 1) AS boom"
                               : " AS SELECT 1 AS id, 1 / (g - g) AS boom FROM "
                                 "generate_series(1, 3) AS g"));
    {
        auto rs = connection_->Execute(view, nullptr, ado::adCmdTable);
        auto fields = rs->GetFields();
        ASSERT_EQ(fields.Count(), 2);
        EXPECT_EQ(fields.Item(1L).Name(), "boom");
        try {
            rs->IsEOF();
            ADD_FAILURE() << "the failing row came without error";
        } catch (const DataAccessError& e) {
            EXPECT_EQ(e.Code(), ado::kErrInCommand) << e.Description();
            EXPECT_FALSE(e.Description().empty());
        }
    }
    Exec(connection_, "DROP VIEW " + view);
}

// --- Errors --------------------------------------------------------------------------------

TEST_P(OdbcDriverTest, StatementErrorsCarryCodeAndDriverText) {
    const bool sqlite = GetParam() == Driver::SQLite;
    ScratchTable table(connection_, "odbc_errors");
    Exec(connection_, "CREATE TABLE " + table.name() + " (id integer PRIMARY KEY)");
    Exec(connection_, "INSERT INTO " + table.name() + " VALUES (1)");
    struct ErrorCase {
        std::string sql;
        std::uint32_t code;
        std::string text;
    };
    const ErrorCase cases[] = {
        {"SELEC 1", ado::kErrInCommand, "syntax error"},
        {"SELECT * FROM " + table.name() + "_missing", ado::kErrNoSuchTable,
         sqlite ? "no such table" : "does not exist"},
        {"INSERT INTO " + table.name() + " VALUES (1)", ado::kErrIntegrityViolation,
         sqlite ? "UNIQUE constraint failed" : "duplicate key"},
    };
    for (const auto& c : cases) {
        DataAccessError e = ErrorOf(connection_, c.sql);
        EXPECT_EQ(e.Code(), c.code) << c.sql << ": " << e.Description();
        EXPECT_NE(e.Description().find(c.text), std::string::npos) << e.Description();
        EXPECT_TRUE(ado::IsProviderRange(e.Code()));
        // The connection goes on.
        auto rs = Exec(connection_, "SELECT count(*) FROM " + table.name());
        ASSERT_FALSE(rs->IsEOF());
        EXPECT_EQ(Text(rs, 0), "1");
    }
}

// A connection the server ended is a connection failure, not an error of the command.
TEST(OdbcLostConnectionTest, ServerEndsTheSession) {
    REQUIRE_TEST_SERVERS();
    auto victim = Open(DsnString(Driver::PostgreSQL));
    auto pid = Exec(victim, "SELECT pg_backend_pid()");
    ASSERT_FALSE(pid->IsEOF());
    const std::string backend = Text(pid, 0);
    pid->Close();
    auto killer = Open(DsnString(Driver::PostgreSQL));
    Exec(killer, "SELECT pg_terminate_backend(" + backend + ")")->Close();
    for (int attempt = 0; attempt < 2; ++attempt) {
        DataAccessError e = ErrorOf(victim, "SELECT 1");
        EXPECT_EQ(e.Code(), ado::kErrUnspecified) << e.Description();
        EXPECT_FALSE(e.Description().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, OdbcDriverTest,
                         testing::Values(Driver::SQLite, Driver::PostgreSQL), ParamName);

// --- Connecting ----------------------------------------------------------------------------

TEST(OdbcConnectTest, FailuresRaiseUnspecifiedWithDriverText) {
    REQUIRE_TEST_SERVERS();
    struct FailureCase {
        std::string connectionString;
        std::string text;
    };
    const FailureCase cases[] = {
        {"DSN=" + UniqueName("NoSuchDsn"), "Data source name not found"},
        {"Provider=ODBC;Data Source=" + UniqueName("NoSuchDsn") + ";",
         "Data source name not found"},
        {"Driver={" + UniqueName("NoSuchDriver") + "};Database=x.db", "Can't open lib"},
        // Nothing listens there.
        {"Driver={PostgreSQL Unicode};Servername=127.0.0.1;Port=1;Database=tarvolent_test",
         "connect"},
    };
    for (const auto& c : cases) {
        try {
            Open(c.connectionString);
            ADD_FAILURE() << "opened: " << c.connectionString;
        } catch (const DataAccessError& e) {
            EXPECT_EQ(e.Code(), ado::kErrUnspecified) << c.connectionString;
            EXPECT_NE(e.Description().find(c.text), std::string::npos) << e.Description();
        }
    }
}

TEST(OdbcConnectTest, PasswordOfOpenIsUsed) {
    REQUIRE_TEST_SERVERS();
    const std::string string =
        "Driver={PostgreSQL Unicode};Servername=127.0.0.1;Port=" + Env("TARVOLENT_PG_PORT") +
        ";Database=tarvolent_test";
    const std::string user = Env("TARVOLENT_PG_USER");
    try {
        Open(string, user, Env("TARVOLENT_PG_PASSWORD") + "-wrong");
        ADD_FAILURE() << "a wrong password connected";
    } catch (const DataAccessError& e) {
        EXPECT_EQ(e.Code(), ado::kErrUnspecified);
        EXPECT_NE(e.Description().find("password authentication failed"), std::string::npos)
            << e.Description();
    }
    // The right one, given to Open, replaces what the string says.
    auto connection = Open(string + ";UID=nobody;PWD=nothing", user, Env("TARVOLENT_PG_PASSWORD"));
    auto rs = Exec(connection, "SELECT current_user");
    ASSERT_FALSE(rs->IsEOF());
    EXPECT_EQ(Text(rs, 0), user);
}

TEST(OdbcConnectTest, ConnectionStringForms) {
    REQUIRE_TEST_SERVERS();
    test_support::TempDir dir;
    const std::string dsn = Env("TARVOLENT_ODBC_SQLITE_DSN");
    const std::string forms[] = {
        "Provider=MSDASQL;Data Source=" + dsn + ";",
        "Provider=ODBC;Data Source=" + dsn + ";",
        "DSN=" + dsn,
        "Driver={SQLite3};Database=" + dir.File("driver string.db"),
    };
    for (const auto& form : forms) {
        auto connection = Open(form);
        auto rs = Exec(connection, "SELECT 'hi'");
        ASSERT_FALSE(rs->IsEOF()) << form;
        EXPECT_EQ(Text(rs, 0), "hi") << form;
        connection->Close();
    }
}

// The string handed to the driver manager carries the driver's streaming option, unless the
// string already decides it.
TEST(OdbcConnectTest, StreamingOptionAdded) {
    REQUIRE_TEST_SERVERS();
    struct StringCase {
        std::string given;
        std::vector<std::string> has;
        std::vector<std::string> hasNot;
    };
    const std::string pgDsn = "DSN=" + Env("TARVOLENT_ODBC_PG_DSN");
    const std::string sqliteDsn = "DSN=" + Env("TARVOLENT_ODBC_SQLITE_DSN");
    const StringCase cases[] = {
        {pgDsn, {"UseDeclareFetch=1", "Fetch=2000", "BoolsAsChar=0"}, {}},
        {pgDsn + ";BoolsAsChar=1", {"BoolsAsChar=1"}, {"BoolsAsChar=0"}},
        {sqliteDsn, {"StepAPI=1"}, {"UseDeclareFetch"}},
        {"Driver={SQLite3};Database=/tmp/x.db", {"StepAPI=1"}, {}},
        {"Driver={PostgreSQL Unicode};Servername=127.0.0.1;Fetch=500",
         {"UseDeclareFetch=1", "Fetch=500"},
         {"Fetch=2000"}},
        {pgDsn + ";UseDeclareFetch=0", {"UseDeclareFetch=0"}, {"UseDeclareFetch=1"}},
        {"driver={SQLite3};stepapi=0", {"stepapi=0"}, {"StepAPI=1"}},
        // Driver named by its library path.
        {"Driver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so;Database=/tmp/x.db",
         {"StepAPI=1"},
         {}},
        {"Driver={SomeOtherDriver};Database=x", {}, {"StepAPI", "UseDeclareFetch"}},
    };
    for (const auto& c : cases) {
        std::string built = ado::detail::OdbcConnectionString(c.given, "", "");
        for (const auto& part : c.has) {
            EXPECT_NE(built.find(part), std::string::npos) << c.given << " -> " << built;
        }
        for (const auto& part : c.hasNot) {
            EXPECT_EQ(built.find(part), std::string::npos) << c.given << " -> " << built;
        }
    }
}

// A DSN that decides the option itself keeps its choice; the driver is found through the DSN
// whatever the driver's name in the configuration.
TEST(OdbcConnectTest, StreamingOptionOfTheDsnWins) {
    REQUIRE_TEST_SERVERS();
    test_support::TempDir dir;
    const std::string ini = dir.File("odbc.ini");
    {
        std::ofstream out(ini);
        out << "[Decided]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n"
               "Database=/tmp/x.db\nStepAPI=0\n\n"
               "[Undecided]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n"
               "Database=/tmp/x.db\n";
    }
    const std::string saved = Env("ODBCINI");
    ::setenv("ODBCINI", ini.c_str(), 1);
    const std::string decided = ado::detail::OdbcConnectionString("DSN=Decided", "", "");
    const std::string undecided = ado::detail::OdbcConnectionString("DSN=Undecided", "", "");
    ::setenv("ODBCINI", saved.c_str(), 1);
    EXPECT_EQ(decided, "DSN=Decided");
    EXPECT_EQ(undecided, "DSN=Undecided;StepAPI=1");
}

TEST(OdbcConnectTest, UserAndPasswordReplacePairs) {
    REQUIRE_TEST_SERVERS();
    std::string built =
        ado::detail::OdbcConnectionString("DSN=Sales;UID=scott;PWD=tiger", "alice", "se;cr}et");
    EXPECT_EQ(built.find("scott"), std::string::npos) << built;
    EXPECT_EQ(built.find("tiger"), std::string::npos) << built;
    EXPECT_NE(built.find("UID=alice"), std::string::npos) << built;
    // Braced, so a password cannot add pairs of its own.
    EXPECT_NE(built.find("PWD={se;cr}}et}"), std::string::npos) << built;
    // Nothing given: the string's own pairs stay.
    built = ado::detail::OdbcConnectionString("DSN=Sales;UID=scott;PWD=tiger", "", "");
    EXPECT_NE(built.find("UID=scott"), std::string::npos) << built;
    EXPECT_NE(built.find("PWD=tiger"), std::string::npos) << built;
}

TEST(OdbcConnectTest, DriverLibraryOfDsnAndDriverString) {
    REQUIRE_TEST_SERVERS();
    using ado::detail::OdbcDriverFamily;
    using ado::detail::OdbcDriverFamilyOfLibrary;
    using ado::detail::OdbcDriverLibrary;
    EXPECT_EQ(OdbcDriverFamilyOfLibrary(OdbcDriverLibrary("DSN=" + Env("TARVOLENT_ODBC_PG_DSN"))),
              OdbcDriverFamily::PostgreSQL);
    EXPECT_EQ(OdbcDriverFamilyOfLibrary(OdbcDriverLibrary("Driver={SQLite3}")),
              OdbcDriverFamily::SQLite3);
    EXPECT_EQ(OdbcDriverLibrary("DSN=" + UniqueName("NoSuchDsn")), "");
    EXPECT_EQ(OdbcDriverFamilyOfLibrary("/usr/lib/odbc/psqlodbca.so"),
              OdbcDriverFamily::PostgreSQL);
    EXPECT_EQ(OdbcDriverFamilyOfLibrary("libsqlite3odbc-0.9998.so"), OdbcDriverFamily::SQLite3);
    EXPECT_EQ(OdbcDriverFamilyOfLibrary("/opt/libsqliteodbc.so"), OdbcDriverFamily::Other);
    EXPECT_EQ(OdbcDriverFamilyOfLibrary("/opt/psqlodbc-notes.txt"), OdbcDriverFamily::Other);
}

}  // namespace
