// PostgreSQL schemas in the real window: the tree tells tables of one name apart, a click on a
// table lists that table's columns, and a statement typed with the tree's name reaches it; a
// table that cannot be read empties the column list and says why.
#include <wx/listctrl.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gui_test_support.h"
#include "resources/command_table.h"
#include "view/result_list.h"

using namespace gui_test;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Doubles each embedded quote, so a"b becomes "a""b". In PostgreSQL the quotes also keep
// upper-case letters, which an unquoted name would lose to folding.
std::string Quoted(const std::string& name) {
    std::string out = "\"";
    for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

class SchemasWindow : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // A fatal failure in the base SetUp only returns from that call, so it has to be asked for
        // here before the window is used.
        if (HasFatalFailure()) return;
        REQUIRE_TEST_SERVERS();
        Connect("Provider=PostgreSQL;Data Source={" + test_support::Env("TARVOLENT_PG_CONNINFO") +
                "};");
        table_ = test_support::UniqueName("items");
        a_ = test_support::UniqueName("a");
        b_ = test_support::UniqueName("b");
        // The capital M makes this the one schema whose name works only in quotes.
        mixed_ = test_support::UniqueName("Mixed");
        for (const std::string& schema : {a_, b_, mixed_}) {
            RunOnConnection("CREATE SCHEMA " + Quoted(schema));
        }
        // The same table name is created four times, each time with different columns, so the
        // column list alone tells which table was reached.
        RunOnConnection("CREATE TABLE " + Quoted(table_) + " (in_public integer)");
        RunOnConnection("CREATE TABLE " + Quoted(a_) + "." + Quoted(table_) +
                        " (in_a integer, a2 varchar(3))");
        RunOnConnection("CREATE TABLE " + Quoted(b_) + "." + Quoted(table_) + " (in_b bigint)");
        RunOnConnection("CREATE TABLE " + Quoted(mixed_) + "." + Quoted(table_) +
                        " (in_mixed integer)");
        // Different values, 22 and 33, let a query's result show which schema it read.
        RunOnConnection("INSERT INTO " + Quoted(b_) + "." + Quoted(table_) + " VALUES (22)");
        RunOnConnection("INSERT INTO " + Quoted(mixed_) + "." + Quoted(table_) + " VALUES (33)");
        // The tables were created after connecting, so the tree is filled again to hold them.
        frame_->FillTableTree();
    }
    // Drops the objects while the connection is still there, hence before the base TearDown. IF
    // EXISTS covers a SetUp that stopped halfway; CASCADE takes the tables inside the schemas
    // along.
    void TearDown() override {
        if (doc_ && doc_->m_bConnected == 1) {
            RunOnConnection("DROP TABLE IF EXISTS " + Quoted(table_));
            for (const std::string& schema : {a_, b_, mixed_}) {
                RunOnConnection("DROP SCHEMA IF EXISTS " + Quoted(schema) + " CASCADE");
            }
        }
        MainWindowTest::TearDown();
    }

    // Looks only at the root's direct children and returns an invalid id when no text matches.
    wxTreeItemId Item(const std::string& text) const {
        wxTreeCtrl* tree = frame_->TableTree();
        wxTreeItemIdValue cookie;
        for (wxTreeItemId item = tree->GetFirstChild(tree->GetRootItem(), cookie); item.IsOk();
             item = tree->GetNextChild(tree->GetRootItem(), cookie)) {
            if (tree->GetItemText(item).utf8_string() == text) return item;
        }
        return wxTreeItemId();
    }
    // A click of the mouse on the tree's entry `text`.
    void ClickEntry(const std::string& text) {
        wxTreeCtrl* tree = frame_->TableTree();
        const wxTreeItemId item = Item(text);
        // A fatal failure here ends only this method; the calling test goes on with its next line.
        ASSERT_TRUE(item.IsOk()) << text;
        tree->EnsureVisible(item);
        // Scrolling may take effect only after events are handled, so this waits until the label
        // has a rectangle and its corner lies inside the visible area.
        ASSERT_TRUE(PumpUntil([&] {
            wxRect rect;
            return tree->GetBoundingRect(item, rect, true) &&
                   tree->GetClientRect().Contains(rect.GetLeftTop() + wxPoint(3, 3));
        }));
        wxRect rect;
        tree->GetBoundingRect(item, rect, true);
        wxUIActionSimulator sim;
        // Aims 4 pixels into the label at half its height, converted to the screen coordinates
        // that the simulator takes.
        sim.MouseMove(tree->ClientToScreen(rect.GetLeftTop() + wxPoint(4, rect.height / 2)));
        sim.MouseClick();
        // The simulated click arrives as an event; the changed current table shows that it was
        // handled.
        ASSERT_TRUE(PumpUntil([&] { return frame_->currentTable == text; }))
            << "clicked " << text << ", current table " << frame_->currentTable;
    }

    std::string table_, a_, b_, mixed_;
};

TEST_F(SchemasWindow, AClickOnEachTableListsItsOwnColumns) {
    const std::string inA = a_ + "." + table_;
    const std::string inB = b_ + "." + table_;
    // The tree quotes only the part that needs it: the mixed-case schema, not the lower-case
    // table.
    const std::string inMixed = Quoted(mixed_) + "." + table_;
    const std::vector<std::string> tables = TreeTables();
    for (const std::string& name : {table_, inA, inB, inMixed}) {
        EXPECT_EQ(std::count(tables.begin(), tables.end(), name), 1) << name;
    }
    struct Case {
        std::string entry;
        Rows columns;
    };
    // Neighbouring cases differ in their columns, so rows left over from the previous click cannot
    // pass for the new ones. The third value is 4 or 8 for the integer types and the declared
    // length, 3, for varchar(3).
    const std::vector<Case> cases = {
        {inA, {{"in_a", "integer", "4"}, {"a2", "varchar", "3"}}},
        {inB, {{"in_b", "big integer", "8"}}},
        {table_, {{"in_public", "integer", "4"}}},
        {inMixed, {{"in_mixed", "integer", "4"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        ClickEntry(c.entry);
        EXPECT_TRUE(PumpUntil([&] { return TableInfoRows() == c.columns; }));
        // Repeats the comparison so that a timeout also prints the rows actually listed.
        EXPECT_EQ(TableInfoRows(), c.columns);
    }

    // A statement typed with the tree's name reaches the same table.
    for (const auto& [entry, value] :
         std::vector<std::pair<std::string, std::string>>{{inB, "22"}, {inMixed, "33"}}) {
        SCOPED_TRACE(entry);
        // The entry is used exactly as the tree shows it, without Quoted, since inMixed already
        // carries its quotes.
        ExecuteInEditor("select * from " + entry);
        EXPECT_EQ(StatusText(), "Query completed");
        // Fatal, because the cell read next needs a row.
        ASSERT_EQ(view_->ResultList()->RowCount(), 1);
        EXPECT_EQ(std::string(view_->ResultList()->CellText(0, 0)), value);
    }
}

TEST_F(SchemasWindow, ATableThatCannotBeReadEmptiesTheListAndSaysWhy) {
    const std::string inA = a_ + "." + table_;
    ClickEntry(inA);
    // Two rows must be listed first, or the empty list checked later would prove nothing.
    ASSERT_TRUE(PumpUntil([&] { return TableInfoRows().size() == 2; }));
    // The table goes behind the tree's back: a click on it shows no columns, none of the
    // table before either, and the server's reason.
    const std::string inB = b_ + "." + table_;
    RunOnConnection("DROP TABLE " + Quoted(b_) + "." + Quoted(table_));
    ClickEntry(inB);
    EXPECT_TRUE(TableInfoRows().empty());
    const std::string line = LastInfoLine();
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(line.rfind("The columns of " + inB + " could not be read: ", 0), 0u) << line;
    EXPECT_NE(line.find("does not exist"), std::string::npos) << line;
}

}  // namespace
