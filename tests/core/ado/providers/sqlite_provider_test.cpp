// The SQLite provider's own behaviour over real SQLite files; what every provider does is in
// the provider contract (tests/contract).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ado/ado.h"
#include "support/test_support.h"

namespace {

using test_support::TempDir;

// Each test gets its own directory and a connection already open on a new file there, so no test
// sees another's tables.
class SqliteProvider : public ::testing::Test {
  protected:
    void SetUp() override {
        connection = ado::Connection::Create();
        connection->Open(ConnectionStringFor(dir.File("test.db")), "", "");
    }
    static std::string ConnectionStringFor(const std::string& path) {
        return "Provider=SQLite;Data Source=" + path + ";";
    }
    // Drops the result and the record count. Execute throws when a statement fails, so a broken
    // setup ends the test at that point.
    void Run(const std::string& sql) { connection->Execute(sql, nullptr, ado::adCmdUnspecified); }

    // Declared before the connection: members go in reverse order, so the connection pointer is
    // released while the directory object still exists.
    TempDir dir;
    ado::ConnectionPtr connection;
};

// The table list of a file holds exactly its tables and views, in name order.
TEST_F(SqliteProvider, OpenSchemaListsTablesAndViewsWithTheirTypes) {
    // b_table is made before a_table so that creation order and name order differ; a list in
    // creation order would fail the comparison.
    Run("CREATE TABLE b_table (a integer)");
    Run("CREATE TABLE a_table (a integer)");
    Run("CREATE VIEW c_view AS SELECT a FROM a_table");
    auto rs = connection->OpenSchema(ado::adSchemaTables);
    std::vector<std::string> rows;
    for (; !rs->IsEOF(); rs->MoveNext()) {
        rows.push_back(rs->Collect("TABLE_NAME").ToText() + ":" +
                       rs->Collect("TABLE_TYPE").ToText());
    }
    // Whole vectors are compared, so an extra row, such as an internal table, fails as surely as a
    // missing or misplaced one.
    EXPECT_EQ(rows, (std::vector<std::string>{"a_table:TABLE", "b_table:TABLE", "c_view:VIEW"}));
}

TEST(SqliteOpen, FaultsOfTheDataSourceNameTheirCause) {
    TempDir dir;
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the provider opens the file.
    std::ofstream(dir.File("notes.txt")) << "these are not the pages of a database, just text\n";
    struct OpenCase {
        std::string connection;
        std::uint32_t code;
        const char* words;
    };
    // An empty Data Source and an absent one must give the same fault. The last case leaves its
    // brace open, so the connection string itself cannot be read.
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
            // Reached only when Open did not throw. It records a failure without leaving the loop,
            // so the remaining cases still run.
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
    // The provider name is in lower case and the closing semicolon is left out; both must be
    // accepted.
    const std::string cs = "Provider=sqlite;Data Source=" + dir.File("new.db");
    connection->Open(cs, "", "");
    EXPECT_TRUE(std::filesystem::exists(dir.File("new.db")));
    try {
        connection->Open(cs, "", "");
        ADD_FAILURE() << "opened twice";
    } catch (const ado::DataAccessError& error) {
        EXPECT_EQ(error.Code(), 0x800A0E79u);
    }
    // The refused second Open must leave the first session open.
    EXPECT_TRUE(connection->IsOpen());
}

}  // namespace
