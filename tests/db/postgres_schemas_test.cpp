// PostgreSQL schemas in the table tree: tables of one name in several schemas, a table outside
// the search path and a mixed-case schema are told apart, and each name opens its own table,
// for the column list, the table definition file and a statement typed with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ado/ado.h"
#include "files/table_structure.h"
#include "session/catalog.h"
#include "support/test_support.h"

namespace {

using test_support::Env;
using test_support::UniqueName;

std::string Quoted(const std::string& name) {
    std::string out = "\"";
    for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

class PostgresSchemas : public ::testing::Test {
  protected:
    void SetUp() override {
        REQUIRE_TEST_SERVERS();
        conn_ = ado::Connection::Create();
        conn_->Open("Provider=PostgreSQL;Data Source={" + Env("TARVOLENT_PG_CONNINFO") + "};", "",
                    "");
        // Two schemas with a table of one name, a mixed-case schema, one outside the search
        // path with a table of its own, and the same name on the search path (public). Each
        // table has one column that names it.
        table_ = UniqueName("items");
        a_ = UniqueName("a");
        b_ = UniqueName("b");
        mixed_ = UniqueName("Mixed");
        outside_ = UniqueName("outside");
        for (const std::string& schema : {a_, b_, mixed_, outside_}) {
            Run("CREATE SCHEMA " + Quoted(schema));
        }
        Run("CREATE TABLE " + Quoted(table_) + " (in_public integer)");
        Run("CREATE TABLE " + Quoted(a_) + "." + Quoted(table_) + " (in_a integer)");
        Run("CREATE TABLE " + Quoted(b_) + "." + Quoted(table_) + " (in_b varchar(7))");
        Run("CREATE TABLE " + Quoted(mixed_) + ".\"Items\" (in_mixed bigint)");
        Run("CREATE TABLE " + Quoted(outside_) + ".lonely (in_outside text)");
        Run("CREATE TABLE " + Quoted(a_) + ".\"we\"\"ird\" (in_weird integer)");
        Run("INSERT INTO " + Quoted(table_) + " VALUES (0)");
        Run("INSERT INTO " + Quoted(a_) + "." + Quoted(table_) + " VALUES (1)");
        Run("INSERT INTO " + Quoted(b_) + "." + Quoted(table_) + " VALUES ('2')");
        Run("INSERT INTO " + Quoted(mixed_) + ".\"Items\" VALUES (3)");
        Run("INSERT INTO " + Quoted(outside_) + ".lonely VALUES ('4')");
    }
    void TearDown() override {
        if (!conn_ || !conn_->IsOpen()) return;
        Run("DROP TABLE IF EXISTS " + Quoted(table_));
        for (const std::string& schema : {a_, b_, mixed_, outside_}) {
            Run("DROP SCHEMA IF EXISTS " + Quoted(schema) + " CASCADE");
        }
    }
    void Run(const std::string& sql) { conn_->Execute(sql, nullptr, ado::adCmdUnspecified); }
    std::vector<std::string> Tree() { return ReadTableNames(*conn_).names; }
    bool InTree(const std::string& name) {
        const std::vector<std::string> names = Tree();
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    // The one column of the table `name` opens, as the column list reads it.
    std::string ColumnOf(const std::string& name) {
        const TableColumns columns = ReadTableColumns(*conn_, name);
        EXPECT_TRUE(columns.ok) << name << ": " << columns.failure;
        return columns.columns.size() == 1 ? columns.columns[0].name : "(columns: none or many)";
    }
    // The first value of a statement typed with the tree's name.
    std::string SelectFrom(const std::string& name) {
        auto rs = conn_->Execute("select * from " + name, nullptr, ado::adCmdUnspecified);
        return rs->IsEOF() ? "(no row)" : rs->GetFields().Item(0L).Value().ToText();
    }

    ado::ConnectionPtr conn_;
    std::string table_, a_, b_, mixed_, outside_;
};

TEST_F(PostgresSchemas, TheCatalogGivesEachTablesSchemaAndWhetherItsNameReachesIt) {
    struct Row {
        std::string schema, name, visible;
    };
    std::vector<Row> rows;
    for (auto rs = conn_->OpenSchema(ado::adSchemaTables); !rs->IsEOF(); rs->MoveNext()) {
        rows.push_back({rs->Collect("TABLE_SCHEMA").ToText(), rs->Collect("TABLE_NAME").ToText(),
                        rs->Collect("TABLE_VISIBLE").ToText()});
    }
    auto visible = [&](const std::string& schema, const std::string& name) {
        for (const Row& row : rows)
            if (row.schema == schema && row.name == name) return row.visible;
        return std::string("(missing)");
    };
    EXPECT_EQ(visible("public", table_), "True");
    EXPECT_EQ(visible(a_, table_), "False");
    EXPECT_EQ(visible(b_, table_), "False");
    EXPECT_EQ(visible(mixed_, "Items"), "False");
    EXPECT_EQ(visible(outside_, "lonely"), "False");
}

TEST_F(PostgresSchemas, EachTreeNameReachesItsOwnTable) {
    struct Case {
        std::string tree;    // the name the tree shows
        std::string column;  // the column of that table
        std::string value;   // its one row
    };
    const std::vector<Case> cases = {
        {table_, "in_public", "0"},
        {a_ + "." + table_, "in_a", "1"},
        {b_ + "." + table_, "in_b", "2"},
        {Quoted(mixed_) + ".\"Items\"", "in_mixed", "3"},
        {outside_ + ".lonely", "in_outside", "4"},
    };
    const std::vector<std::string> tree = Tree();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tree);
        EXPECT_EQ(std::count(tree.begin(), tree.end(), c.tree), 1);
        EXPECT_EQ(ColumnOf(c.tree), c.column);
        EXPECT_EQ(SelectFrom(c.tree), c.value);
    }
    EXPECT_TRUE(InTree(a_ + ".\"we\"\"ird\""));
    EXPECT_EQ(ColumnOf(a_ + ".\"we\"\"ird\""), "in_weird");

    // The table definition file names each table as the tree does and holds its columns.
    std::vector<std::string> names;
    for (const Case& c : cases) names.push_back(c.tree);
    test_support::TempDir dir;
    std::vector<TableNotSaved> notSaved;
    ASSERT_TRUE(WriteAllTableStructuresFile(*conn_, names, dir.File("all.tbl"), &notSaved));
    EXPECT_TRUE(notSaved.empty());
    EXPECT_EQ(test_support::ReadFile(dir.File("all.tbl")),
              "Table name : " + table_ + "\r\nin_public\t\tinteger\t\t4\r\n\r\n\r\n" +
                  "Table name : " + a_ + "." + table_ + "\r\nin_a\t\tinteger\t\t4\r\n\r\n\r\n" +
                  "Table name : " + b_ + "." + table_ + "\r\nin_b\t\tvarchar\t\t7\r\n\r\n\r\n" +
                  "Table name : " + Quoted(mixed_) +
                  ".\"Items\"\r\nin_mixed\t\tbig integer\t\t8\r\n\r\n\r\n" +
                  "Table name : " + outside_ + ".lonely\r\nin_outside\t\tlong varchar\t\t" +
                  std::to_string(ado::kLongDefinedSize) + "\r\n\r\n\r\n");
}

TEST_F(PostgresSchemas, TheSearchPathDecidesWhichTablesArePlain) {
    Run("SET search_path = " + Quoted(a_) + ", public");
    EXPECT_TRUE(InTree(table_));
    EXPECT_TRUE(InTree("public." + table_));
    EXPECT_TRUE(InTree(b_ + "." + table_));
    EXPECT_FALSE(InTree(a_ + "." + table_));
    EXPECT_EQ(ColumnOf(table_), "in_a");
    EXPECT_EQ(ColumnOf("public." + table_), "in_public");
    EXPECT_EQ(SelectFrom("public." + table_), "0");
    // A table of the search path whose name reads as a qualified one is quoted whole.
    Run("CREATE TABLE " + Quoted(a_) + ".\"x.y\" (in_dotted integer)");
    EXPECT_TRUE(InTree("\"x.y\""));
    EXPECT_EQ(ColumnOf("\"x.y\""), "in_dotted");
}

TEST_F(PostgresSchemas, ANameThatReachesNoTableFailsWithTheServersReason) {
    // A table outside the search path by its plain name, and names that try to inject.
    for (const std::string& name :
         {std::string("lonely"), outside_ + ".lonely; DROP TABLE " + Quoted(table_),
          outside_ + ".\"lonely\"\"; DROP TABLE " + Quoted(table_) + "; --\""}) {
        SCOPED_TRACE(name);
        const TableColumns columns = ReadTableColumns(*conn_, name);
        EXPECT_FALSE(columns.ok);
        EXPECT_TRUE(columns.columns.empty());
        EXPECT_NE(columns.failure.find("does not exist"), std::string::npos) << columns.failure;
    }
    EXPECT_EQ(SelectFrom(Quoted(table_)), "0");
}

}  // namespace
