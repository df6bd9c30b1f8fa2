// Table definition files from a real SQLite database.
#include "files/table_structure.h"

#include <gtest/gtest.h>

#include <fstream>

#include "ado/ado.h"
#include "support/test_support.h"

namespace {

// Checks the table definition files written from a SQLite database that SetUp creates anew for
// each test. The tests pass the open connection, one or several table names and a path to the
// writers, then compare the file byte for byte with the returned result. Failures are covered too:
// tables that do not exist, an empty name, a missing folder and a connection that was not opened.
class TableStructureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        connection_.Open("Provider=SQLite;Data Source=" + dir_.File("t.db") + ";", "", "");
        // The second and third names need quoting in SQL. A doubled quote stands for one, so the
        // third table is called we"ird.
        for (const char* sql : {
                 "create table T (ID integer, NAME varchar(50))",
                 "create table \"my table\" (\"a b\" double)",
                 "create table \"we\"\"ird\" (x bigint)",
                 "insert into T values (1, 'one')",
             }) {
            connection_.Execute(sql, nullptr, ado::adCmdUnspecified);
        }
    }

    // Declared before connection_, so that it is destroyed after it and the database is closed
    // while its folder still exists.
    test_support::TempDir dir_;
    ado::Connection connection_;
};

TEST_F(TableStructureTest, CurrentTableFileHoldsOneBlock) {
    const std::string path = dir_.File("T.TBL");
    ASSERT_TRUE(WriteTableStructureFile(connection_, "T", path));
    // A column line is name, type and size with two tabs between them; varchar(50) gives 50 and
    // integer gives 4.
    EXPECT_EQ(test_support::ReadFile(path),
              "Table name : T\r\nID\t\tinteger\t\t4\r\nNAME\t\tvarchar\t\t50\r\n");
    // Names that need quoting open as they are.
    ASSERT_TRUE(WriteTableStructureFile(connection_, "we\"ird", path));
    EXPECT_EQ(test_support::ReadFile(path), "Table name : we\"ird\r\nx\t\tbig integer\t\t8\r\n");
}

TEST_F(TableStructureTest, AllTablesEachFollowedByTwoEmptyLines) {
    const std::string path = dir_.File("all.TBL");
    // The blocks follow the order of this list, not the order in which the tables were created.
    ASSERT_TRUE(WriteAllTableStructuresFile(connection_, {"my table", "T"}, path));
    EXPECT_EQ(test_support::ReadFile(path),
              "Table name : my table\r\na b\t\tdouble\t\t8\r\n\r\n\r\n"
              "Table name : T\r\nID\t\tinteger\t\t4\r\nNAME\t\tvarchar\t\t50\r\n\r\n\r\n");
    // An empty list is a success and still replaces the earlier content, leaving an empty file.
    ASSERT_TRUE(WriteAllTableStructuresFile(connection_, {}, path));
    EXPECT_EQ(test_support::ReadFile(path), "");
}

TEST_F(TableStructureTest, FailingTablesKeepTheirNameLineAndTheOthersAreWritten) {
    const std::string path = dir_.File("all.TBL");
    std::vector<TableNotSaved> notSaved;
    // The missing tables stand between and after good ones, so the test sees that a failure does
    // not end the run. The result is false although the file is written.
    EXPECT_FALSE(WriteAllTableStructuresFile(
        connection_, {"T", "my table", "gone", "we\"ird", "also gone"}, path, &notSaved));
    EXPECT_EQ(test_support::ReadFile(path),
              "Table name : T\r\nID\t\tinteger\t\t4\r\nNAME\t\tvarchar\t\t50\r\n\r\n\r\n"
              "Table name : my table\r\na b\t\tdouble\t\t8\r\n\r\n\r\n"
              "Table name : gone\r\n\r\n\r\n"
              "Table name : we\"ird\r\nx\t\tbig integer\t\t8\r\n\r\n\r\n"
              "Table name : also gone\r\n\r\n\r\n");
    // Each table left out is named with the provider's reason.
    ASSERT_EQ(notSaved.size(), 2u);
    EXPECT_EQ(notSaved[0].table, "gone");
    EXPECT_EQ(notSaved[0].failure, "no such table: gone");
    EXPECT_EQ(notSaved[1].table, "also gone");
    EXPECT_EQ(TableNotSavedText(notSaved[0]),
              "The structure of gone was not saved: no such table: gone");
    // No table chosen yet: the name line alone.
    EXPECT_FALSE(WriteTableStructureFile(connection_, "", path));
    EXPECT_EQ(test_support::ReadFile(path), "Table name : \r\n");
}

TEST_F(TableStructureTest, UnwritableFileKeepsTheOldOne) {
    // The folder does not exist, so the file cannot be created.
    EXPECT_FALSE(WriteTableStructureFile(connection_, "T", dir_.File("none/T.TBL")));
    const std::string path = dir_.File("keep.TBL");
    std::ofstream(path, std::ios::binary) << "old";
    ado::Connection closed;
    // Without an open connection nothing can be read: the name line only, and false.
    EXPECT_FALSE(WriteTableStructureFile(closed, "T", path));
    // The path itself is writable, so the name line has replaced "old" even though the result was
    // false.
    EXPECT_EQ(test_support::ReadFile(path), "Table name : T\r\n");
}

}  // namespace
