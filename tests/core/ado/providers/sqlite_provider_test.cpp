// The data access layer over real SQLite files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ado/ado.h"
#include "support/test_support.h"

namespace {

using test_support::TempDir;

class SqliteProvider : public ::testing::Test {
  protected:
    void SetUp() override {
        connection = ado::Connection::Create();
        connection->Open(ConnectionStringFor(dir.File("test.db")), "", "");
    }
    static std::string ConnectionStringFor(const std::string& path) {
        return "Provider=SQLite;Data Source=" + path + ";";
    }
    void Run(const std::string& sql) { connection->Execute(sql, nullptr, ado::adCmdUnspecified); }
    ado::RecordsetPtr Query(const std::string& sql) {
        return connection->Execute(sql, nullptr, ado::adCmdUnspecified);
    }
    static std::uint32_t CodeOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const ado::DataAccessError& error) {
            return error.Code();
        }
        return 0;
    }

    TempDir dir;
    ado::ConnectionPtr connection;
};

struct TypeCase {
    const char* declared;
    const char* literal;
    int type;
    long size;
    const char* text;
};

TEST_F(SqliteProvider, TypeNumbersSizesAndTextsFollowTheDeclaredType) {
    const TypeCase cases[] = {
        {"integer", "42", ado::adInteger, 4, "42"},
        {"bigint", "9000000000", ado::adBigInt, 8, "9000000000"},
        {"smallint", "-7", ado::adSmallInt, 2, "-7"},
        {"real", "0.1", ado::adDouble, 8, "0.1"},
        {"double precision", "1e300", ado::adDouble, 8, "1e+300"},
        {"numeric(10,2)", "12.5", ado::adNumeric, 10, "12.5"},
        {"varchar(30)", "'abc'", ado::adVarChar, 30, "abc"},
        {"char(5)", "'ab'", ado::adChar, 5, "ab"},
        {"text", "'tab\there\r\nline'", ado::adLongVarChar, ado::kLongDefinedSize,
         "tab\there\r\nline"},
        {"date", "'2026-12-21'", ado::adDBDate, 6, "2026-12-21"},
        {"time", "'23:20:17'", ado::adDBTime, 6, "23:20:17"},
        {"timestamp", "'2026-12-21 23:20:17'", ado::adDBTimeStamp, 16, "2026-12-21 23:20:17"},
        {"boolean", "1", ado::adBoolean, 2, "True"},
        {"boolean", "0", ado::adBoolean, 2, "False"},
        {"blob", "x'00FF10'", ado::adLongVarBinary, ado::kLongDefinedSize, "0x00FF10"},
        {"integer", "NULL", ado::adInteger, 4, "NULL"},
        {"blob", "x''", ado::adLongVarBinary, ado::kLongDefinedSize, "0x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.declared) + " " + c.literal);
        Run("DROP TABLE IF EXISTS t");
        Run(std::string("CREATE TABLE t (c ") + c.declared + ")");
        Run(std::string("INSERT INTO t VALUES (") + c.literal + ")");
        auto rs = Query("SELECT c FROM t");
        ASSERT_FALSE(rs->IsEOF());
        auto field = rs->GetFields().Item(0L);
        EXPECT_EQ(field.Name(), "c");
        EXPECT_EQ(field.Type(), c.type);
        EXPECT_EQ(field.DefinedSize(), c.size);
        EXPECT_EQ(field.Value().ToText(), c.text);
        std::string fast;
        field.AppendText(fast);
        EXPECT_EQ(fast, c.text);
    }
}

TEST_F(SqliteProvider, ComputedColumnsTakeTheTypeOfTheirValue) {
    Run("CREATE TABLE t (a integer)");
    Run("INSERT INTO t VALUES (1), (2), (3)");
    auto rs = Query("SELECT 1+1 AS two, count(*), 0.5 * 3, 'x' || 'y' FROM t");
    auto fields = rs->GetFields();
    ASSERT_EQ(fields.Count(), 4);
    EXPECT_EQ(fields.Item(0L).Name(), "two");
    EXPECT_EQ(fields.Item(0L).Type(), ado::adBigInt);
    EXPECT_EQ(fields.Item(0L).Value().ToText(), "2");
    EXPECT_EQ(fields.Item(1L).Name(), "count(*)");
    EXPECT_EQ(fields.Item(1L).Type(), ado::adBigInt);
    EXPECT_EQ(fields.Item(1L).DefinedSize(), 8);
    EXPECT_EQ(fields.Item(1L).Value().ToText(), "3");
    EXPECT_EQ(fields.Item(2L).Type(), ado::adDouble);
    EXPECT_EQ(fields.Item(2L).Value().ToText(), "1.5");
    EXPECT_EQ(fields.Item(3L).Value().ToText(), "xy");
}

TEST_F(SqliteProvider, RowsComeForwardOnlyAndCollectReadsByName) {
    Run("CREATE TABLE t (id integer, name text)");
    Run("INSERT INTO t VALUES (1, 'one'), (2, 'two')");
    auto rs = Query("SELECT id, name FROM t ORDER BY id");
    std::vector<std::string> seen;
    while (!rs->IsEOF()) {
        seen.push_back(rs->Collect("ID").ToText() + "=" + rs->Collect("name").ToText());
        rs->MoveNext();
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"1=one", "2=two"}));
    EXPECT_EQ(CodeOf([&] { rs->MoveNext(); }), ado::kErrNoCurrentRecord);
    EXPECT_EQ(CodeOf([&] { rs->Collect("id"); }), ado::kErrNoCurrentRecord);
    EXPECT_EQ(CodeOf([&] { rs->Collect("nope"); }), ado::kErrItemNotFound);
    rs->Close();
    EXPECT_EQ(CodeOf([&] { rs->IsEOF(); }), ado::kErrObjectClosed);
}

TEST_F(SqliteProvider, AStatementWithoutResultSetGivesAClosedRecordset) {
    Run("CREATE TABLE t (a integer)");
    auto rs = Query("INSERT INTO t VALUES (5)");
    EXPECT_FALSE(rs->IsOpen());
    EXPECT_EQ(CodeOf([&] { rs->IsEOF(); }), ado::kErrObjectClosed);
    // The insert did run, once.
    EXPECT_EQ(Query("SELECT count(*) FROM t")->Collect("count(*)").ToText(), "1");
}

TEST_F(SqliteProvider, AResultWithoutRowsIsOpenAtEofWithItsFields) {
    Run("CREATE TABLE t (a integer, b text)");
    auto rs = Query("SELECT a, b FROM t WHERE a > 0");
    EXPECT_TRUE(rs->IsEOF());
    ASSERT_EQ(rs->GetFields().Count(), 2);
    EXPECT_EQ(rs->GetFields().Item(1L).Name(), "b");
}

TEST_F(SqliteProvider, SeveralStatementsRunInTurnAndTheLastGivesTheResult) {
    auto rs = Query("CREATE TABLE t (a integer); INSERT INTO t VALUES (7); SELECT a FROM t;");
    ASSERT_FALSE(rs->IsEOF());
    EXPECT_EQ(rs->Collect("a").ToText(), "7");
    EXPECT_FALSE(Query("  -- only a comment\n")->IsOpen());
}

TEST_F(SqliteProvider, StatementErrorsCarryProviderCodesAndTheConnectionStaysUsable) {
    Run("CREATE TABLE t (id integer PRIMARY KEY)");
    Run("INSERT INTO t VALUES (1)");
    struct ErrorCase {
        const char* sql;
        std::uint32_t code;
        const char* words;
    };
    const ErrorCase cases[] = {
        {"SELEC 1", ado::kErrInCommand, "syntax error"},
        {"SELECT * FROM missing_table", ado::kErrNoSuchTable, "no such table"},
        {"INSERT INTO t VALUES (1)", ado::kErrIntegrityViolation, "UNIQUE"},
        {"SELECT nope FROM t", ado::kErrInCommand, "no such column"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            Run(c.sql);
            ADD_FAILURE() << "no error";
        } catch (const ado::DataAccessError& error) {
            EXPECT_EQ(error.Code(), c.code);
            EXPECT_NE(error.Description().find(c.words), std::string::npos) << error.Description();
            EXPECT_EQ(error.Message(), ado::ErrorMessageForCode(c.code));
        }
        EXPECT_EQ(Query("SELECT count(*) FROM t")->Collect("count(*)").ToText(), "1");
    }
}

TEST_F(SqliteProvider, OpenSchemaListsTablesAndViewsWithTheirTypes) {
    Run("CREATE TABLE b_table (a integer)");
    Run("CREATE TABLE a_table (a integer)");
    Run("CREATE VIEW c_view AS SELECT a FROM a_table");
    auto rs = connection->OpenSchema(ado::adSchemaTables);
    std::vector<std::string> rows;
    for (; !rs->IsEOF(); rs->MoveNext()) {
        rows.push_back(rs->Collect("TABLE_NAME").ToText() + ":" +
                       rs->Collect("TABLE_TYPE").ToText());
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"a_table:TABLE", "b_table:TABLE", "c_view:VIEW"}));
}

TEST_F(SqliteProvider, OpeningATableQuotesItsNameAsOneIdentifier) {
    Run("CREATE TABLE \"we\"\"ird name\" (x integer, \"y z\" text)");
    Run("CREATE TABLE victim (a integer)");
    auto rs = connection->Execute("we\"ird name", nullptr, ado::adCmdTable);
    ASSERT_EQ(rs->GetFields().Count(), 2);
    EXPECT_EQ(rs->GetFields().Item(1L).Name(), "y z");
    // A name that reads as SQL opens nothing and runs nothing.
    EXPECT_EQ(
        CodeOf([&] { connection->Execute("victim; DROP TABLE victim", nullptr, ado::adCmdTable); }),
        ado::kErrNoSuchTable);
    EXPECT_EQ(Query("SELECT count(*) FROM victim")->Collect("count(*)").ToText(), "0");
}

TEST_F(SqliteProvider, ClosingInTheMiddleOfAHugeResultStopsReading) {
    auto rs =
        Query("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT i FROM n");
    for (int i = 0; i < 70; ++i) {
        ASSERT_FALSE(rs->IsEOF());
        rs->MoveNext();
    }
    EXPECT_EQ(rs->Collect("i").ToText(), "71");
    rs->Close();  // an endless result: only stopping early can return
    EXPECT_EQ(Query("SELECT 3")->Collect("3").ToText(), "3");
}

TEST_F(SqliteProvider, InvalidUtf8FromTheFileIsReplacedNotPassedOn) {
    auto rs = Query("SELECT CAST(x'41C328FF42' AS TEXT) AS t");
    EXPECT_EQ(rs->Collect("t").ToText(),
              "A\xEF\xBF\xBD(\xEF\xBF\xBD"
              "B");
}

TEST_F(SqliteProvider, OperationsOnClosedOrMissingObjectsRaiseTheirCodes) {
    connection->Close();
    EXPECT_EQ(CodeOf([&] { Query("SELECT 1"); }), ado::kErrObjectClosed);
    EXPECT_EQ(CodeOf([&] { connection->OpenSchema(ado::adSchemaTables); }), ado::kErrObjectClosed);
    EXPECT_EQ(CodeOf([&] { connection->Close(); }), ado::kErrObjectClosed);
    ado::ConnectionPtr missing;
    EXPECT_EQ(CodeOf([&] { missing->Close(); }), ado::kErrInvalidPointer);
    ado::RecordsetPtr none;
    EXPECT_EQ(CodeOf([&] { none->IsEOF(); }), ado::kErrInvalidPointer);
    // A closed connection opens again.
    connection->Open(ConnectionStringFor(dir.File("test.db")), "", "");
    EXPECT_EQ(Query("SELECT 1")->Collect("1").ToText(), "1");
}

TEST(SqliteOpen, FaultsOfTheDataSourceNameTheirCause) {
    TempDir dir;
    std::ofstream(dir.File("notes.txt")) << "these are not the pages of a database, just text\n";
    struct OpenCase {
        std::string connection;
        std::uint32_t code;
        const char* words;
    };
    const OpenCase cases[] = {
        {"Provider=SQLite;Data Source=;", ado::kErrUnspecified, "empty"},
        {"Provider=SQLite;", ado::kErrUnspecified, "empty"},
        {"Provider=SQLite;Data Source=" + dir.path().string() + ";", ado::kErrUnspecified,
         "directory"},
        {"Provider=SQLite;Data Source=" + dir.File("notes.txt") + ";", ado::kErrUnspecified,
         "not a database"},
        {"Provider=SQLite;Data Source=" + dir.File("no/such/dir/x.db") + ";", ado::kErrUnspecified,
         "unable to open"},
        {"Provider=Nonesuch;Data Source=x;", ado::kErrProviderNotFound,
         "Provider cannot be found. It may not be properly installed."},
        {"Provider=SQLite;Data Source={x", ado::kErrUnspecified, "Format"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.connection);
        auto connection = ado::Connection::Create();
        try {
            connection->Open(c.connection, "", "");
            ADD_FAILURE() << "opened";
        } catch (const ado::DataAccessError& error) {
            EXPECT_EQ(error.Code(), c.code);
            EXPECT_NE(error.Description().find(c.words), std::string::npos) << error.Description();
        }
        EXPECT_FALSE(connection->IsOpen());
    }
    // The text file is left as it was.
    EXPECT_EQ(test_support::ReadFile(dir.File("notes.txt")),
              "these are not the pages of a database, just text\n");
}

TEST(SqliteOpen, CreatesAMissingFileAndRefusesASecondOpen) {
    TempDir dir;
    auto connection = ado::Connection::Create();
    const std::string cs = "Provider=sqlite;Data Source=" + dir.File("new.db");
    connection->Open(cs, "", "");
    EXPECT_TRUE(std::filesystem::exists(dir.File("new.db")));
    try {
        connection->Open(cs, "", "");
        ADD_FAILURE() << "opened twice";
    } catch (const ado::DataAccessError& error) {
        EXPECT_EQ(error.Code(), 0x800A0E79u);
    }
    EXPECT_TRUE(connection->IsOpen());
}

}  // namespace
