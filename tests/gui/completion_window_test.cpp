// Completion in the real SQL editor, with real keys: Ctrl+Space offers the tables and views of
// the tree that the typed start completes, a dot behind a table's name offers its columns, and
// the chosen name is written into the statement as SQL reads it; on PostgreSQL, a schema's name
// and a dot offer that schema's tables.
#include <wx/stc/stc.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <string>
#include <vector>

#include "gui_test_support.h"
#include "resources/command_table.h"

using namespace gui_test;
using namespace resources;

namespace {

using Names = std::vector<std::string>;

class CompletionWindow : public MainWindowTest {
  protected:
    // Clicks into the editor so that the keys reach it, with `text` in it and the caret at
    // its end.
    void FocusEditor(const std::string& text) {
        wxStyledTextCtrl* editor = view_->SqlEditor();
        editor->SetText(wxString::FromUTF8(text));
        sim_.MouseMove(editor->GetScreenPosition() + wxPoint(editor->GetSize().x - 10, 10));
        sim_.MouseClick();
        ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == editor; }));
        editor->GotoPos(editor->GetLength());
    }
    // Real keys through the X server, as xdotool sends them: `key` names keys, `type` types text.
    void Xdo(const char* command, const std::string& what) {
        ASSERT_EQ(RunProgram({"xdotool", command, "--delay", "20", what}), 0)
            << command << " " << what;
    }
    void Key(const std::string& keys) { Xdo("key", keys); }
    // Types `text` as keys and waits until the editor holds `expected`.
    void Type(const std::string& text, const std::string& expected) {
        Xdo("type", text);
        ASSERT_TRUE(PumpUntil([&] { return Text() == expected; })) << Text();
    }
    std::string Text() const { return view_->SqlEditor()->GetText().utf8_string(); }
    // The names the shown list holds, read from the control by moving through it with keys.
    Names ShownList() {
        wxStyledTextCtrl* editor = view_->SqlEditor();
        Names names;
        if (!PumpUntil([&] { return editor->AutoCompActive(); })) return names;
        Key("Home");
        if (!PumpUntil([&] { return editor->AutoCompGetCurrent() == 0; })) return names;
        for (;;) {
            names.push_back(editor->AutoCompGetCurrentText().utf8_string());
            const int before = editor->AutoCompGetCurrent();
            Key("Down");
            // The key has been handled once the toolkit has caught up; on the last item it
            // moves nothing.
            Pump();
            if (editor->AutoCompGetCurrent() == before) break;
        }
        // Back to the first, as the list was shown.
        Key("Home");
        EXPECT_TRUE(PumpUntil([&] { return editor->AutoCompGetCurrent() == 0; }));
        return names;
    }

    wxUIActionSimulator sim_;
};

TEST_F(CompletionWindow, CtrlSpaceOffersTablesAndADotTheColumns) {
    ConnectSqlite();
    RunOnConnection("create table items (id integer, \"two words\" text)");
    RunOnConnection("create table \"Item Notes\" (note text)");
    RunOnConnection("create view item_view as select id from items");
    RunOnConnection("create table t (a integer, \"b c\" text)");
    SendCommand(ID_REFRESH_TABLES);
    wxStyledTextCtrl* editor = view_->SqlEditor();

    FocusEditor("select * from it");
    Key("ctrl+space");
    EXPECT_EQ(ShownList(), (Names{"\"Item Notes\"", "item_view", "items"}));
    // Typing narrows the list; Return writes the chosen name in place of the typed start.
    Type("em", "select * from item");
    EXPECT_EQ(ShownList(), (Names{"\"Item Notes\"", "item_view", "items"}));
    Type("s", "select * from items");
    EXPECT_EQ(ShownList(), Names{"items"});
    Key("Return");
    ASSERT_TRUE(PumpUntil([&] { return !editor->AutoCompActive(); }));
    EXPECT_EQ(Text(), "select * from items");

    // A dot behind a table's name offers its columns by itself.
    Type(" where t.", "select * from items where t.");
    EXPECT_EQ(ShownList(), (Names{"a", "\"b c\""}));
    Key("Down");
    Key("Return");
    ASSERT_TRUE(PumpUntil([&] { return Text() == "select * from items where t.\"b c\""; }))
        << Text();
    // Behind a quoted table name, and a space ends the list.
    Type(" and \"Item Notes\".", "select * from items where t.\"b c\" and \"Item Notes\".");
    EXPECT_EQ(ShownList(), Names{"note"});
    Type(" ", "select * from items where t.\"b c\" and \"Item Notes\". ");
    EXPECT_TRUE(PumpUntil([&] { return !editor->AutoCompActive(); }));

    // A dot behind what is no table's name offers nothing; nor after the disconnect.
    Type("x.", "select * from items where t.\"b c\" and \"Item Notes\". x.");
    Pump();
    EXPECT_FALSE(editor->AutoCompActive());
    SendCommand(ID_DISCONNECT);
    FocusEditor("select * from it");
    Key("ctrl+space");
    Pump();
    EXPECT_FALSE(editor->AutoCompActive());
}

TEST_F(CompletionWindow, APostgresSchemasNameAndADotOfferItsTables) {
    REQUIRE_TEST_SERVERS();
    Connect("Provider=PostgreSQL;Data Source={" + test_support::Env("TARVOLENT_PG_CONNINFO") +
            "};");
    const std::string schema = test_support::UniqueName("completion_s");
    const std::string table = test_support::UniqueName("completion_t");
    RunOnConnection("create schema " + schema);
    RunOnConnection("create table " + schema + "." + table + " (\"Total\" integer, n integer)");
    RunOnConnection("create table " + schema + ".\"Mixed\" (x integer)");
    SendCommand(ID_REFRESH_TABLES);

    FocusEditor("select * from " + schema);
    Key("ctrl+space");
    EXPECT_EQ(ShownList(), (Names{schema + "." + table, schema + ".\"Mixed\""}));
    Key("Return");
    ASSERT_TRUE(PumpUntil([&] { return Text() == "select * from " + schema + "." + table; }))
        << Text();
    Type(" where " + schema + ".",
         "select * from " + schema + "." + table + " where " + schema + ".");
    EXPECT_EQ(ShownList(), (Names{table, "\"Mixed\""}));
    Key("Return");
    ASSERT_TRUE(PumpUntil([&] { return !view_->SqlEditor()->AutoCompActive(); }));
    Type(".", "select * from " + schema + "." + table + " where " + schema + "." + table + ".");
    EXPECT_EQ(ShownList(), (Names{"n", "\"Total\""}));
    // Last: the screenshot's wait takes the keyboard from the editor.
    WriteScreenshot("completion-columns.png");
    RunOnConnection("drop schema " + schema + " cascade");
}

}  // namespace
