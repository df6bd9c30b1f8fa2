// The table designer's statement, byte for byte.
#include "authoring/create_table.h"

#include <gtest/gtest.h>

namespace {

using authoring::BuildCreateTableStatement;
using authoring::ColumnDefinition;

// One row of the table: `rows` holds name, type, size and constraint for each column, in that
// order, and `expected` is the whole statement.
struct Case {
    const char* name;
    std::string table;
    std::vector<ColumnDefinition> rows;
    std::string expected;
};

// Adds no state of its own; a test reads just its parameter.
class CreateTableStatement : public ::testing::TestWithParam<Case> {};

TEST_P(CreateTableStatement, IsBuiltExactly) {
    EXPECT_EQ(BuildCreateTableStatement(GetParam().table, GetParam().rows), GetParam().expected);
}

// Each column line is four blanks, name, blank, type, the size in parentheses if not empty, blank,
// constraint. So {"name", "varchar", "30", ""} gives "name varchar(30) " with its last blank kept.
// Lines are joined by a comma and CR LF. The lambda turns the case name into the test's name, so
// names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, CreateTableStatement,
    ::testing::Values(
        Case{"Example",
             "emp",
             {{"id", "int", "", "not null"}, {"name", "varchar", "30", ""}},
             "create table emp\r\n(\r\n    id int not null,\r\n    name varchar(30) \r\n)"},
        Case{"NoRows", "emp", {}, "create table emp\r\n(\r\n\r\n)"},
        Case{"EmptyName", "", {{"a", "int", "", ""}}, "create table \r\n(\r\n    a int \r\n)"},
        Case{"SingleRowHasNoSeparator",
             "t",
             {{"a", "text", "", "primary key"}},
             "create table t\r\n(\r\n    a text primary key\r\n)"},
        Case{"SizeWithEmptyConstraintEndsWithParenthesisAndSpace",
             "t",
             {{"c", "char", "10", ""}},
             "create table t\r\n(\r\n    c char(10) \r\n)"},
        Case{"SizeOfBlanksIsASize",
             "t",
             {{"c", "char", "  ", "x"}},
             "create table t\r\n(\r\n    c char(  ) x\r\n)"},
        Case{"NothingIsTrimmedOrChecked",
             " t ",
             {{"", "", "", ""}, {" a ", "numeric", "10,2", "default 0"}},
             "create table  t \r\n(\r\n      ,\r\n     a  numeric(10,2) default 0\r\n)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
