// The run keys with real key presses, as the X server delivers them: F5 runs Execute with its
// report and history, and Escape stops a running statement, also when it is pressed before
// the "Running..." indicator shows.
#include <wx/msgdlg.h>
#include <wx/stc/stc.h>
#include <wx/testing.h>
#include <wx/uiaction.h>

#include <string>
#include <vector>

#include "dialog_answers.h"
#include "gui_test_support.h"
#include "platform/clock.h"
#include "view/result_list.h"

using namespace gui_test;

namespace {

class RunKeysWindow : public MainWindowTest {
  protected:
    // Puts `text` into the editor and gives it the keyboard through a click.
    void FocusEditorWith(const std::string& text) {
        wxStyledTextCtrl* editor = view_->SqlEditor();
        editor->SetText(wxString::FromUTF8(text));
        sim_.MouseMove(editor->GetScreenPosition() + wxPoint(20, 10));
        sim_.MouseClick();
        ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == editor; }));
    }
    wxUIActionSimulator sim_;
};

TEST_F(RunKeysWindow, F5RunsExecute) {
    ConnectSqlite();
    RunOnConnection("create table t (a)");
    RunOnConnection("insert into t values (5)");
    // The report's whole seconds come from the clock, which a second may turn under any run.
    platform::SetFixedClock(1000);
    FocusEditorWith("select a from t");
    sim_.Char(WXK_F5);
    ASSERT_TRUE(PumpUntil([&] { return StatusText() == "Query completed"; })) << StatusText();
    EXPECT_EQ(LastInfoLine(), "Query completed in 0 seconds, 1 records returned");
    EXPECT_EQ(frame_->HistoryEntries(), (std::vector<std::string>{"select a from t"}));
    EXPECT_EQ(view_->SqlEditor()->GetText(), "select a from t");
}

// Ctrl+Return runs the one statement under the caret of several, or the selection, through
// Execute's steps: report line, history, the editor's text kept whole.
TEST_F(RunKeysWindow, CtrlReturnRunsTheStatementUnderTheCaretOrTheSelection) {
    ConnectSqlite();
    RunOnConnection("create table t (a)");
    RunOnConnection("insert into t values (1), (2), (3)");
    // The report's whole seconds come from the clock, which a second may turn under any run.
    platform::SetFixedClock(1000);
    const std::string text =
        "select a from t where a = 1;\nselect 'x;y', a from t where a >= 2;\nselect a from t;";
    FocusEditorWith(text);
    wxStyledTextCtrl* editor = view_->SqlEditor();
    // The click that gave the editor the keyboard has been handled: it moves the caret no more.
    Pump();
    // The caret in the second statement, behind the ";" that its literal holds.
    editor->GotoPos(static_cast<int>(text.find("y'") + 1));
    ASSERT_EQ(editor->GetCurrentPos(), static_cast<int>(text.find("y'") + 1));
    sim_.Char(WXK_RETURN, wxMOD_CONTROL);
    ASSERT_TRUE(PumpUntil([&] { return LastInfoLine().starts_with("Query completed"); }));
    EXPECT_EQ(LastInfoLine(), "Query completed in 0 seconds, 2 records returned");
    EXPECT_EQ(view_->ResultList()->GetItemCount(), 2);
    EXPECT_EQ(frame_->HistoryEntries(),
              (std::vector<std::string>{"select 'x;y', a from t where a >= 2"}));
    EXPECT_EQ(editor->GetText().utf8_string(), text);

    // A selection runs as it is, wherever the caret is.
    editor->SetSelection(static_cast<int>(text.rfind("select")), static_cast<int>(text.size() - 1));
    sim_.Char(WXK_RETURN, wxMOD_CONTROL);
    ASSERT_TRUE(PumpUntil([&] { return view_->ResultList()->GetItemCount() == 3; }));
    EXPECT_EQ(LastInfoLine(), "Query completed in 0 seconds, 3 records returned");
    EXPECT_EQ(editor->GetText().utf8_string(), text);
}

// Escape pressed at once after F5, while the window still waits for the statement's first
// moment: the statement stops as Stop stops it, and the window is told so.
TEST_F(RunKeysWindow, EscapeStopsTheRunningStatement) {
    REQUIRE_TEST_SERVERS();
    Connect("Provider=PostgreSQL;Data Source={" + test_support::Env("TARVOLENT_PG_CONNINFO") +
            "};");
    FocusEditorWith("select pg_sleep(60)");
    std::string shown;
    const auto start = std::chrono::steady_clock::now();
    wxTEST_DIALOG(
        {
            // Both keys reach the window's queue before F5 runs the statement.
            sim_.Char(WXK_F5);
            sim_.Char(WXK_ESCAPE);
            ASSERT_TRUE(PumpUntil([&] { return LastInfoLine() == "Query stopped by the user"; }));
        },
        ExpectDialog<wxMessageDialogBase>([&](wxMessageDialogBase* box) {
            shown = box->GetMessage().utf8_string();
            return static_cast<int>(wxID_OK);
        }));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_FALSE(shown.empty());
    EXPECT_EQ(StatusText(), "malformed query, there was an error while executing the query");
    // The next statement runs as usual.
    FocusEditorWith("select 1");
    sim_.Char(WXK_F5);
    ASSERT_TRUE(PumpUntil([&] { return LastInfoLine().starts_with("Query completed"); }));
}

}  // namespace
