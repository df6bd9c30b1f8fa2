// Which schema rows the table tree shows, and how the catalog reader reads a real SQLite file.
#include "session/catalog.h"

#include <gtest/gtest.h>

#include "ado/ado.h"
#include "session/brindlex_doc.h"
#include "session/completion.h"
#include "support/test_support.h"

TEST(TableFilter, OnlyTablesInAnyCase) {
    struct Case {
        const char* type;
        bool table;
    };
    for (const Case& c : {Case{"TABLE", true}, Case{"table", true}, Case{"Table", true},
                          Case{"VIEW", false}, Case{"SYSTEM TABLE", false}, Case{"", false},
                          Case{"TABLES", false}, Case{"SYNONYM", false}}) {
        EXPECT_EQ(IsTableType(c.type), c.table) << c.type;
    }
}

namespace {

// Names as the source gives them, and a column read that fails says why.

class CatalogSqlite : public ::testing::Test {
  protected:
    void SetUp() override {
        connection_.Open("Provider=SQLite;Data Source=" + dir_.File("c.db") + ";", "", "");
    }
    void Run(const std::string& sql) { connection_.Execute(sql, nullptr, ado::adCmdUnspecified); }

    test_support::TempDir dir_;
    ado::Connection connection_;
};

TEST_F(CatalogSqlite, NamesStandAsTheSourceGivesThem) {
    Run("create table \"a.items\" (x integer)");
    Run("create table \"Order Lines\" (y text)");
    Run("create view v as select 1");
    const TableNames tables = ReadTableNames(connection_);
    EXPECT_EQ(tables.failure, "");
    EXPECT_EQ(tables.names, (std::vector<std::string>{"Order Lines", "a.items"}));
    const TableColumns columns = ReadTableColumns(connection_, "a.items");
    EXPECT_TRUE(columns.ok);
    ASSERT_EQ(columns.columns.size(), 1u);
    EXPECT_EQ(columns.columns[0].name, "x");
}

TEST_F(CatalogSqlite, AFailedColumnReadSaysWhy) {
    // A name that is not UTF-8 reaches the tree with U+FFFD in place of its byte, and that
    // name opens no table.
    Run("create table \"t\xff\" (x integer)");
    const TableNames tables = ReadTableNames(connection_);
    ASSERT_EQ(tables.names, (std::vector<std::string>{"t\xef\xbf\xbd"}));
    struct Case {
        const char* table;
        const char* failure;
    };
    for (const Case& c : {Case{"t\xef\xbf\xbd", "no such table: t\xef\xbf\xbd"},
                          Case{"gone", "no such table: gone"}, Case{"", "no such table: "}}) {
        SCOPED_TRACE(c.table);
        const TableColumns columns = ReadTableColumns(connection_, c.table);
        EXPECT_FALSE(columns.ok);
        EXPECT_FALSE(columns.counted);
        EXPECT_TRUE(columns.columns.empty());
        EXPECT_EQ(columns.failure, c.failure);
        EXPECT_EQ(ColumnsNotReadText(c.table, columns.failure),
                  std::string("The columns of ") + c.table + " could not be read: " + c.failure);
    }
    ado::Connection closed;
    EXPECT_FALSE(ReadTableColumns(closed, "t").failure.empty());
}

}  // namespace

namespace {

// The session's reads, run on the calling thread as without a window: the tree's names feed
// the editor's completion, and a session without a connection object reads as a closed one.
CompletionOffer OfferOfWord(CBrindlexDoc& doc, const std::string& word) {
    return doc.Completion().OfferAt(word, word.size(), CompletionAsk::Asked,
                                    [](const std::string&) { return std::nullopt; });
}

TEST(SessionCatalog, TheTreesNamesBecomeWhatTheEditorCompletes) {
    test_support::TempDir dir;
    CBrindlexDoc doc;
    ASSERT_EQ(doc.OpenSession("Provider=SQLite;Data Source=" + dir.File("s.db") + ";", "", ""), 1);
    doc.m_pConnection->Execute("create table orders (id integer, note text)", nullptr, -1);

    const TableNames tables = ReadSessionTableNames(doc, nullptr);
    EXPECT_EQ(tables.failure, "");
    EXPECT_EQ(tables.names, std::vector<std::string>{"orders"});
    EXPECT_EQ(OfferOfWord(doc, "ord").names, std::vector<std::string>{"orders"});

    const TableColumns columns = ReadSessionTableColumns(doc, nullptr, "orders");
    EXPECT_TRUE(columns.ok);
    ASSERT_EQ(columns.columns.size(), 2u);
    EXPECT_EQ(columns.columns[1].name, "note");
}

TEST(SessionCatalog, NoConnectionObjectReadsNothingAndEmptiesTheCompletion) {
    CBrindlexDoc doc;
    ASSERT_FALSE(doc.m_pConnection);
    const TableNames tables = ReadSessionTableNames(doc, nullptr);
    EXPECT_TRUE(tables.names.empty());
    EXPECT_TRUE(OfferOfWord(doc, "o").names.empty());
    const TableColumns columns = ReadSessionTableColumns(doc, nullptr, "orders");
    EXPECT_FALSE(columns.ok);
    EXPECT_FALSE(columns.failure.empty());
}

TEST(SessionCatalog, AConnectionLentToARunIsNotUsedBeside) {
    test_support::TempDir dir;
    CBrindlexDoc doc;
    int runs = 0;
    auto work = [&](ado::Connection& connection) {
        ++runs;
        return connection.IsOpen();
    };
    // No connection object: the work runs on a closed one.
    EXPECT_FALSE(WithSessionConnection(doc, work));
    EXPECT_EQ(runs, 1);
    ASSERT_EQ(doc.OpenSession("Provider=SQLite;Data Source=" + dir.File("l.db") + ";", "", ""), 1);
    EXPECT_TRUE(WithSessionConnection(doc, work));
    EXPECT_EQ(runs, 2);
    {
        const ado::ConnectionLease lease = doc.LeaseConnection();
        EXPECT_FALSE(WithSessionConnection(doc, work));
        EXPECT_EQ(runs, 2);
    }
    EXPECT_TRUE(WithSessionConnection(doc, work));
    EXPECT_EQ(runs, 3);
}

}  // namespace
