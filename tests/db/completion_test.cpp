// Completion against real catalogs: the names offered come from the tree's read, each offered
// name works in a statement as it is written, and the columns of a table are read with one
// query until the catalog is read again.
#include "session/completion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ado/ado.h"
#include "support/test_support.h"

namespace {

using Names = std::vector<std::string>;
using test_support::Env;
using test_support::UniqueName;

// The completion of one session on a real connection, as the window drives it: the catalog
// from the tree's read, the columns through ReadTableColumns, every read counted.
class Completing {
  public:
    Completing(ado::Connection& connection, NameRules rules)
        : connection_(connection), rules_(rules) {
        Refresh();
    }
    void Refresh() { completion_.SetCatalog(ReadTableNames(connection_).entries, rules_); }
    Names Offer(const std::string& text) {
        return completion_
            .OfferAt(text, text.size(), CompletionAsk::Asked,
                     [&](const std::string& table) -> std::optional<TableColumns> {
                         reads_.push_back(table);
                         return ReadTableColumns(connection_, table);
                     })
            .names;
    }
    const Names& Reads() const { return reads_; }
    // Runs `select <column> from <table>` with the names as they were offered.
    void Select(const std::string& column, const std::string& table) {
        ado::RecordsetPtr rs = connection_.Execute("select " + column + " from " + table, nullptr,
                                                   ado::adCmdUnspecified);
        rs->Close();
    }

  private:
    ado::Connection& connection_;
    NameRules rules_;
    CNameCompletion completion_;
    Names reads_;
};

bool Holds(const Names& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(CompletionSqlite, NamesOfTheTreeAndColumnsReadOnceUntilTheRefresh) {
    test_support::TempDir dir;
    ado::Connection connection;
    connection.Open("Provider=SQLite;Data Source=" + dir.File("c.db") + ";", "", "");
    auto run = [&](const std::string& sql) {
        connection.Execute(sql, nullptr, ado::adCmdUnspecified);
    };
    run("create table Items (id integer, \"Name\" text, \"order\" integer, \"two words\" text)");
    run("create table \"Order Lines\" (line integer)");
    run("create view item_view as select id from Items");
    Completing completing(connection, NameRules::Other);

    EXPECT_EQ(completing.Offer("select * from "), (Names{"item_view", "Items", "\"Order Lines\""}));
    EXPECT_EQ(completing.Offer("select * from it"), (Names{"item_view", "Items"}));
    EXPECT_EQ(completing.Offer("select * from or"), (Names{"\"Order Lines\""}));
    EXPECT_TRUE(completing.Reads().empty());  // the tables come from the tree's read

    const Names columns{"id", "Name", "\"order\"", "\"two words\""};
    EXPECT_EQ(completing.Offer("select items."), columns);
    EXPECT_EQ(completing.Offer("select ITEMS.n"), Names{"Name"});
    EXPECT_EQ(completing.Offer("select \"Order Lines\"."), Names{"line"});
    EXPECT_EQ(completing.Offer("select item_view."), Names{"id"});
    EXPECT_EQ(completing.Offer("select Items."), columns);
    EXPECT_EQ(completing.Reads(), (Names{"Items", "Order Lines", "item_view"}));
    for (const std::string& column : columns) completing.Select(column, "Items");
    completing.Select("line", "\"Order Lines\"");

    // A column added meanwhile shows after the refresh, which reads the table once again.
    run("alter table Items add column added integer");
    EXPECT_FALSE(Holds(completing.Offer("select items."), "added"));
    completing.Refresh();
    EXPECT_TRUE(Holds(completing.Offer("select items."), "added"));
    EXPECT_TRUE(Holds(completing.Offer("select items."), "added"));
    EXPECT_EQ(completing.Reads().size(), 4u);

    // A table dropped since the tree's read offers no columns.
    run("drop table \"Order Lines\"");
    completing.Refresh();
    EXPECT_EQ(completing.Offer("select \"Order Lines\"."), Names{});
}

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

TEST(CompletionPostgres, SchemaQualifiedNamesAndColumnsReadOnceUntilTheRefresh) {
    REQUIRE_TEST_SERVERS();
    ado::Connection connection;
    connection.Open("Provider=PostgreSQL;Data Source={" + Env("TARVOLENT_PG_CONNINFO") + "};", "",
                    "");
    auto run = [&](const std::string& sql) {
        connection.Execute(sql, nullptr, ado::adCmdUnspecified);
    };
    // A table on the search path, one of the same name in a schema off it, and a mixed-case
    // schema with a mixed-case table.
    const std::string table = UniqueName("completion_items");
    const std::string other = UniqueName("completion_b");
    const std::string mixed = UniqueName("Completion_Sales");
    run("create schema " + other);
    run("create schema " + Quoted(mixed));
    run("create table " + table + " (id integer, \"Name\" text, \"select\" integer)");
    run("create table " + other + "." + table + " (b_id integer)");
    run("create table " + Quoted(mixed) + ".\"Orders\" (total integer)");
    run("create view " + table + "_view as select id from " + table);
    struct Drop {
        std::function<void()> f;
        ~Drop() { f(); }
    } drop{[&] {
        run("drop view if exists " + table + "_view");
        run("drop table if exists " + table);
        run("drop schema if exists " + other + " cascade");
        run("drop schema if exists " + Quoted(mixed) + " cascade");
    }};
    Completing completing(connection, NameRules::PostgreSql);

    EXPECT_EQ(completing.Offer("select * from " + table), (Names{table, table + "_view"}));
    EXPECT_EQ(completing.Offer("select * from " + other), (Names{other + "." + table}));
    EXPECT_EQ(completing.Offer("select * from " + other + "."), (Names{table}));
    // The schema's own letters: unquoted it would fold.
    const std::string lowerMixed = [&] {
        std::string s = mixed;
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }();
    EXPECT_EQ(completing.Offer("select * from " + lowerMixed),
              (Names{Quoted(mixed) + ".\"Orders\""}));
    EXPECT_EQ(completing.Offer("select * from " + Quoted(mixed) + "."), Names{"\"Orders\""});
    EXPECT_EQ(completing.Offer("select * from " + lowerMixed + "."), Names{});
    EXPECT_TRUE(completing.Reads().empty());

    const Names columns{"id", "\"Name\"", "\"select\""};
    EXPECT_EQ(completing.Offer("select " + table + "."), columns);
    EXPECT_EQ(completing.Offer("select public." + table + "."), columns);
    EXPECT_EQ(completing.Offer("select " + other + "." + table + "."), Names{"b_id"});
    EXPECT_EQ(completing.Offer("select " + Quoted(mixed) + ".\"Orders\".t"), Names{"total"});
    EXPECT_EQ(completing.Offer("select " + table + ".n"), Names{"\"Name\""});
    EXPECT_EQ(completing.Reads(),
              (Names{table, other + "." + table, Quoted(mixed) + ".\"Orders\""}));
    // Each name works as it was offered.
    for (const std::string& column : columns) completing.Select(column, table);
    completing.Select("b_id", other + "." + table);
    completing.Select("total", Quoted(mixed) + ".\"Orders\"");

    run("alter table " + table + " add column added integer");
    EXPECT_FALSE(Holds(completing.Offer("select " + table + "."), "added"));
    completing.Refresh();
    EXPECT_TRUE(Holds(completing.Offer("select " + table + "."), "added"));
    EXPECT_TRUE(Holds(completing.Offer("select " + table + ".a"), "added"));
    EXPECT_EQ(completing.Reads().size(), 4u);
}

}  // namespace
