// The Execute SQL road through the window, the history list, the table tree and list, the
// edit and clipboard commands and the help commands, against real SQLite files and the
// PostgreSQL server.
#include <wx/clipbrd.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpwnd.h>
#include <wx/html/htmlwin.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/stc/stc.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/vlbox.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "dialog_answers.h"
#include "dialogs/settings_dlg.h"
#include "frame/history_list.h"
#include "gui_test_support.h"
#include "platform/clock.h"
#include "resources/command_table.h"
#include "view/result_list.h"

using namespace gui_test;
using gui_test::ExpectDialog;
using namespace resources;

namespace {

std::string ClipboardText() {
    std::string text;
    if (wxTheClipboard->Open()) {
        wxTextDataObject data;
        if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT) && wxTheClipboard->GetData(data)) {
            text = data.GetText().utf8_string();
        }
        wxTheClipboard->Close();
    }
    return text;
}

void PutOnClipboard(const std::string& text) {
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text)));
    wxTheClipboard->Close();
}

std::vector<std::string> ChoiceEntries(const CHistoryList* choice) {
    std::vector<std::string> out;
    for (unsigned i = 0; i < choice->GetCount(); ++i)
        out.push_back(choice->GetString(i).utf8_string());
    return out;
}

class ExecuteTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        platform::SetFixedClock(1000);  // every run takes 0 seconds
        ConnectSqlite();
        RunOnConnection("create table people (id integer, name varchar(30), score double)");
        RunOnConnection("insert into people values (7, 'Smith', 12.5)");
        RunOnConnection("insert into people values (8, 'Okafor', 3)");
        RunOnConnection("insert into people values (9, 'Lindqvist', NULL)");
    }
    // Picks history entry `index` as the user does.
    void PickHistory(int index) {
        frame_->HistoryList()->SetSelection(index);
        wxCommandEvent event(wxEVT_COMBOBOX, IDC_HISTORY);
        event.SetEventObject(frame_->HistoryList());
        event.SetInt(index);
        frame_->HistoryList()->ProcessWindowEvent(event);
    }
};

}  // namespace

TEST_F(ExecuteTest, SelectReportsHistoryColumnsAndRows) {
    ExecuteInEditor("  select *\r\n\r\nfrom\n   people  order by id \n");
    EXPECT_EQ(StatusText(), "Query completed");
    EXPECT_EQ(LastInfoLine(), "Query completed in 0 seconds, 3 records returned");
    EXPECT_EQ(frame_->lastQuery, "select * from people order by id");
    EXPECT_EQ(frame_->historyChanged, 1);
    EXPECT_EQ(frame_->HistoryEntries(),
              (std::vector<std::string>{"select * from people order by id"}));
    EXPECT_EQ(ChoiceEntries(frame_->HistoryList()), frame_->HistoryEntries());
    // The editor keeps the text as typed.
    EXPECT_EQ(view_->SqlEditor()->GetText().utf8_string(),
              "  select *\r\n\r\nfrom\n   people  order by id \n");

    EXPECT_EQ(TableInfoRows(),
              (std::vector<std::vector<std::string>>{
                  {"id", "integer", "4"}, {"name", "varchar", "30"}, {"score", "double", "8"}}));
    CResultList* list = view_->ResultList();
    ASSERT_EQ(list->GetColumnCount(), 3);
    ASSERT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->GetItemText(0, 1), "Smith");
    EXPECT_EQ(list->GetItemText(2, 0), "9");
    EXPECT_EQ(list->GetItemText(2, 2), "NULL");
    wxListItem heading;
    heading.SetMask(wxLIST_MASK_TEXT);
    list->GetColumn(1, heading);
    EXPECT_EQ(heading.GetText(), "name");
    EXPECT_EQ(list->GetColumnWidth(1), 100);

    const std::string shot = WriteScreenshot("main_window_after_query.png");
    EXPECT_FALSE(shot.empty());
}

TEST_F(ExecuteTest, HistoryKeepsOneEntryPerExactStatementInCaseFreeOrder) {
    const char* statements[] = {"select name from people", "SELECT name from people",
                                "select id from people", "select name from people",
                                "select   name\nfrom people"};
    for (const char* s : statements) ExecuteInEditor(s);
    EXPECT_EQ(frame_->HistoryEntries(),
              (std::vector<std::string>{"select id from people", "select name from people",
                                        "SELECT name from people"}));
    EXPECT_EQ(ChoiceEntries(frame_->HistoryList()), frame_->HistoryEntries());
    EXPECT_EQ(frame_->lastQuery, "select name from people");
}

TEST_F(ExecuteTest, StatementWithoutResultSetAndEmptyEditor) {
    ExecuteInEditor("select id, name from people");
    ExecuteInEditor("insert into people values (10, 'Moreau', 1)");
    EXPECT_EQ(StatusText(), "Query completed");
    EXPECT_EQ(LastInfoLine(), "Query completed in 0 seconds no records returned");
    // The column list shows what the previous result left.
    EXPECT_EQ(TableInfoRows().size(), 2u);
    EXPECT_EQ(view_->ResultList()->GetItemCount(), 0);

    ExecuteInEditor(" \r\n  \n");
    EXPECT_EQ(LastInfoLine(), "Query completed in 0 seconds no records returned");
    EXPECT_EQ(frame_->HistoryEntries().front(), "");
    EXPECT_EQ(frame_->lastQuery, "");
}

TEST_F(ExecuteTest, FailingStatementIsReportedAndNotKept) {
    ExecuteInEditor("select id from people");
    std::string shownText, shownCaption;
    wxTEST_DIALOG(ExecuteInEditor("selec id from people"),
                  ExpectDialog<wxMessageDialogBase>([&](wxMessageDialogBase* box) {
                      EXPECT_TRUE(box->GetMessageDialogStyle() & wxICON_INFORMATION);
                      shownText = box->GetMessage().utf8_string();
                      shownCaption = box->GetTitle().utf8_string();
                      // The clock moves while the box is up: the run's time includes it.
                      platform::SetFixedClock(1003);
                      return static_cast<int>(wxID_OK);
                  }));
    EXPECT_NE(shownText.find("syntax error"), std::string::npos) << shownText;
    EXPECT_FALSE(shownCaption.empty());
    // SQLite names the token it stopped at: the status bar tells where it is.
    EXPECT_EQ(StatusText(),
              "Line 1, column 1: malformed query, there was an error while executing the query");
    EXPECT_EQ(LastInfoLine(), "malformed query, there was an error while executing the query");
    EXPECT_EQ(frame_->HistoryEntries(), (std::vector<std::string>{"select id from people"}));
    EXPECT_EQ(frame_->lastQuery, "select id from people");
    EXPECT_TRUE(TableInfoRows().empty());

    // With errors not displayed, no box appears.
    frame_->displayErrors = 0;
    ExecuteInEditor("selec 1");
    EXPECT_EQ(StatusText(),
              "Line 1, column 1: malformed query, there was an error while executing the query");

    // A later good run measures from its own start.
    ExecuteInEditor("select name from people where id = 8");
    EXPECT_EQ(LastInfoLine(), "Query completed in 0 seconds, 1 records returned");
}

TEST_F(ExecuteTest, WithoutSessionNothingRunsAndBothListsAreEmptied) {
    ExecuteInEditor("select * from people");
    ASSERT_GT(view_->ResultList()->GetItemCount(), 0);
    doc_->Disconnect();
    ExecuteInEditor("select * from people");
    EXPECT_EQ(StatusText(), "You must connect to a datasource first !");
    EXPECT_NE(
        view_->m_strInfo.find("records returned\r\n\r\nYou must connect to a datasource first !"),
        std::string::npos);
    EXPECT_EQ(view_->ResultList()->GetItemCount(), 0);
    EXPECT_TRUE(TableInfoRows().empty());
    EXPECT_EQ(frame_->HistoryEntries().size(), 1u);
}

TEST_F(ExecuteTest, TreeRefreshesOnLowerCaseCreateAndDrop) {
    frame_->FillTableTree();
    EXPECT_EQ(TreeTables(), (std::vector<std::string>{"people"}));
    ExecuteInEditor("CREATE TABLE upper_made (a integer)");
    EXPECT_EQ(TreeTables(), (std::vector<std::string>{"people"}));
    ExecuteInEditor("create table lower_made (a integer)");
    EXPECT_EQ(TreeTables(), (std::vector<std::string>{"upper_made", "people", "lower_made"}));
    ExecuteInEditor("DROP TABLE upper_made");
    EXPECT_EQ(TreeTables().size(), 3u);
    ExecuteInEditor("select 1 as created");
    EXPECT_EQ(TreeTables(), (std::vector<std::string>{"people", "lower_made"}));
    EXPECT_TRUE(frame_->TableTree()->IsExpanded(frame_->TableTree()->GetRootItem()));
}

TEST_F(ExecuteTest, PickingAHistoryEntry) {
    ExecuteInEditor("select name from people where id = 7");
    ExecuteInEditor("select id from people");
    ASSERT_EQ(frame_->HistoryEntries().size(), 2u);

    frame_->autoExecute = 0;
    view_->SqlEditor()->SetText("something typed");
    const std::string before = view_->m_strInfo;
    PickHistory(1);
    EXPECT_EQ(view_->SqlEditor()->GetText().utf8_string(), "select name from people where id = 7");
    EXPECT_EQ(view_->m_strInfo, before);

    frame_->autoExecute = 1;
    PickHistory(0);
    EXPECT_EQ(view_->SqlEditor()->GetText().utf8_string(), "select id from people");
    EXPECT_EQ(LastInfoLine(), "Query completed in 0 seconds, 3 records returned");
    EXPECT_EQ(frame_->lastQuery, "select id from people");

    // An entry of any length reaches the editor whole.
    std::string longStatement = "select id from people where name <> '";
    longStatement += std::string(600, 'x') + "'";
    frame_->autoExecute = 0;
    frame_->AddToHistory(longStatement);
    const auto& entries = frame_->HistoryEntries();
    const int at = static_cast<int>(std::find(entries.begin(), entries.end(), longStatement) -
                                    entries.begin());
    PickHistory(at);
    EXPECT_EQ(view_->SqlEditor()->GetText().utf8_string(), longStatement);
}

// The history list under the real mouse and keys, with AUTO_EXECUTE on: the statements it
// holds, one of which empties the table, and the user's own text in the editor.
class HistoryPickTest : public ExecuteTest {
  protected:
    void SetUp() override {
        ExecuteTest::SetUp();
        ExecuteInEditor(kSeveral);
        ExecuteInEditor(kOne);
        frame_->AddToHistory(kWipe);
        ASSERT_EQ(frame_->HistoryEntries(), (std::vector<std::string>{kWipe, kSeveral, kOne}));
        frame_->autoExecute = 1;
        history_ = frame_->HistoryList();
        history_->SetSelection(1);
        view_->SqlEditor()->SetText("typed by the user");
        info_ = InfoText();
        closed_ = history_->GetScreenRect();
    }
    std::string People() {
        auto rs = doc_->m_pConnection->Execute("select count(*) from people", nullptr,
                                               ado::adCmdUnspecified);
        return rs->GetFields().Item(0L).Value().ToText();
    }
    std::string Editor() const { return view_->SqlEditor()->GetText().utf8_string(); }
    // Opens the list with a click on its button.
    void ClickOpen() {
        sim_.MouseMove(
            closed_.GetPosition() +
            wxPoint(closed_.width - history_->GetButtonSize().x / 2, closed_.height / 2));
        sim_.MouseClick();
        ASSERT_TRUE(PumpUntil([&] { return history_->IsPopupShown(); }));
    }
    wxVListBox* OpenList() const {
        return dynamic_cast<wxVListBox*>(history_->GetPopupControl()->GetControl());
    }

    static constexpr const char* kWipe = "delete from people";
    static constexpr const char* kSeveral = "select id from people where id > 7";
    static constexpr const char* kOne = "select name from people where id = 9";
    CHistoryList* history_ = nullptr;
    std::string info_;
    wxRect closed_;
    wxUIActionSimulator sim_;
};

// The wheel over the closed list and the arrows in the open list run nothing; a click on an
// entry of the open list runs that entry.
TEST_F(HistoryPickTest, TheWheelAndTheArrowsRunNothingAndAClickRunsTheEntry) {
    // The pointer over the closed list, once the window is on the screen to take it; then the
    // wheel, turned there.
    auto entered = std::make_shared<bool>(false);
    history_->Bind(wxEVT_ENTER_WINDOW, [entered](wxMouseEvent& e) {
        *entered = true;
        e.Skip();
    });
    const wxPoint over = closed_.GetPosition() + wxPoint(closed_.width / 3, closed_.height / 2);
    // From outside the list: the pointer may be over it already, left there by the case before
    // under the window made in the same place, and a move within it brings no entry.
    sim_.MouseMove(view_->SqlEditor()->GetScreenPosition() + wxPoint(20, 10));
    sim_.MouseMove(over);
    ASSERT_TRUE(PumpUntil([&] { return *entered; }));
    // Run outside the toolkit: its own way to run a program disables the windows meanwhile,
    // and a disabled window drops the wheel.
    const std::string wheel = "xdotool mousemove " + std::to_string(over.x) + " " +
                              std::to_string(over.y) + " click --repeat 3 4 click --repeat 3 5";
    ASSERT_EQ(std::system(wheel.c_str()), 0);
    // The click that opens the list reaches the window after the wheel's events.
    ClickOpen();
    EXPECT_EQ(Editor(), "typed by the user");
    EXPECT_EQ(InfoText(), info_);
    EXPECT_EQ(history_->GetSelection(), 1);
    EXPECT_EQ(People(), "3");

    wxVListBox* list = OpenList();
    ASSERT_NE(list, nullptr);
    sim_.Char(WXK_UP);
    ASSERT_TRUE(PumpUntil([&] { return list->GetSelection() == 0; }));
    sim_.Char(WXK_DOWN);
    sim_.Char(WXK_DOWN);
    ASSERT_TRUE(PumpUntil([&] { return list->GetSelection() == 2; }));
    EXPECT_FALSE(WriteScreenshot("history_list_open.png").empty());
    EXPECT_EQ(InfoText(), info_);
    EXPECT_EQ(Editor(), "typed by the user");

    const wxRect row = list->GetItemRect(2);
    sim_.MouseMove(list->ClientToScreen(row.GetPosition() + wxPoint(10, row.height / 2)));
    sim_.MouseClick();
    ASSERT_TRUE(PumpUntil([&] { return InfoText() != info_; }));
    EXPECT_EQ(InfoText(), info_ + "\nQuery completed in 0 seconds, 1 records returned");
    EXPECT_EQ(Editor(), kOne);
    EXPECT_EQ(People(), "3");
    EXPECT_TRUE(PumpUntil([&] { return !history_->IsPopupShown(); }));
}

// Up and Down over the closed list move to the next entry, which reaches the editor and does
// not run; in the open list they move and run nothing; Enter there runs the entry, once.
TEST_F(HistoryPickTest, TheArrowsRunNothingAndEnterInTheOpenListRunsTheEntry) {
    // A click opens the list and gives the window the keys; Escape closes it again.
    ClickOpen();
    sim_.Char(WXK_ESCAPE);
    ASSERT_TRUE(PumpUntil([&] { return !history_->IsPopupShown(); }));
    sim_.Char(WXK_DOWN);
    ASSERT_TRUE(PumpUntil([&] { return history_->GetSelection() == 2; }));
    EXPECT_EQ(Editor(), kOne);
    sim_.Char(WXK_UP);
    sim_.Char(WXK_UP);
    ASSERT_TRUE(PumpUntil([&] { return history_->GetSelection() == 0; }));
    EXPECT_EQ(Editor(), kWipe);
    EXPECT_EQ(InfoText(), info_);
    EXPECT_EQ(People(), "3");

    sim_.Char(WXK_F4);
    ASSERT_TRUE(PumpUntil([&] { return history_->IsPopupShown(); }));
    sim_.Char(WXK_DOWN);
    ASSERT_TRUE(PumpUntil([&] { return OpenList()->GetSelection() == 1; }));
    EXPECT_EQ(InfoText(), info_);
    sim_.Char(WXK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return InfoText() != info_; }));
    EXPECT_EQ(InfoText(), info_ + "\nQuery completed in 0 seconds, 2 records returned");
    EXPECT_EQ(Editor(), kSeveral);
    EXPECT_EQ(People(), "3");
}

// What the database stores and returns is what was typed, over several lines, with blanks,
// tabs and line breaks inside literals and a -- comment at the end of a line.
TEST_F(ExecuteTest, LiteralsReachTheDatabaseAsTyped) {
    RunOnConnection("create table notes (k integer, v text)");
    ExecuteInEditor(
        "insert into notes values (1, 'Rossi    S.p.A.'),  -- the first one\n"
        "  (2, 'a\tb\n   c\r\n')");
    EXPECT_EQ(frame_->lastQuery,
              "insert into notes values (1, 'Rossi    S.p.A.'), /* the first one */ (2, "
              "'a\tb\n   c\r\n')");
    ExecuteInEditor("insert into notes select k + 2, v || '  ' -- the rest;\nfrom notes");
    EXPECT_EQ(frame_->lastQuery,
              "insert into notes select k + 2, v || '  ' /* the rest; */ from notes");
    ExecuteInEditor("select length('a    b')");
    EXPECT_EQ(view_->ResultList()->GetItemText(0, 0).utf8_string(), "6");

    std::vector<std::string> stored;
    auto rs = doc_->m_pConnection->Execute("select v from notes order by k", nullptr,
                                           ado::adCmdUnspecified);
    for (; !rs->IsEOF(); rs->MoveNext())
        stored.push_back(rs->GetFields().Item(0L).Value().ToText());
    EXPECT_EQ(stored, (std::vector<std::string>{"Rossi    S.p.A.", "a\tb\n   c\r\n",
                                                "Rossi    S.p.A.  ", "a\tb\n   c\r\n  "}));
}

TEST_F(ExecuteTest, HistoryFocusMakesItTheCopyTarget) {
    view_->m_nLastFocus = 0;
    frame_->barsCreated = 0;
    frame_->OnHistorySetFocus();
    EXPECT_EQ(view_->m_nLastFocus, 0);
    frame_->barsCreated = 1;
    frame_->OnHistorySetFocus();
    EXPECT_EQ(view_->m_nLastFocus, 3);

    ExecuteInEditor("select id from people");
    frame_->HistoryList()->SetSelection(0);
    PutOnClipboard("unchanged");
    SendCommand(ID_EDIT_COPY);
    EXPECT_EQ(ClipboardText(), "select id from people");
}

// A column name of a megabyte (a generated view's): the list's header and the table information
// list show its first 4096 characters and an ellipsis; a cell over 4096 characters too; the
// text output and Copy Record keep them whole. (One of 20 MB cost the list 2.3 GB.)
TEST_F(ExecuteTest, AHugeNameOrValueIsCutInTheListsOnly) {
    const std::string name(1 << 20, 'n');
    const std::string value(5000, 'v');
    RunOnConnection("create view huge as select '" + value + "' as \"" + name + "\"");
    frame_->maxDataLength = 9999;
    view_->SetMaxDataLength(9999);
    ExecuteInEditor("select * from huge");
    ASSERT_EQ(LastInfoLine(), "Query completed in 0 seconds, 1 records returned");
    const std::string ellipsis = "\xE2\x80\xA6";
    CResultList* list = view_->ResultList();
    wxListItem heading;
    heading.SetMask(wxLIST_MASK_TEXT);
    list->GetColumn(0, heading);
    EXPECT_EQ(heading.GetText().utf8_string(), std::string(4096, 'n') + ellipsis);
    EXPECT_EQ(list->GetItemText(0, 0).utf8_string(), std::string(4096, 'v') + ellipsis);
    ASSERT_EQ(TableInfoRows().size(), 1u);
    EXPECT_EQ(TableInfoRows()[0][0], std::string(4096, 'n') + ellipsis);
    // Copy Record takes the cell whole.
    list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    SendCommand(ID_COPY_RECORD);
    EXPECT_EQ(ClipboardText().find(value), 0u);
    // The text output holds the name and the value whole.
    frame_->outputDevice = 2;
    view_->ShowOutputDevice(2);
    ExecuteInEditor("select * from huge");
    EXPECT_EQ(view_->ResultString().rfind(name + "\t\r\n", 0), 0u);
    EXPECT_NE(view_->ResultString().find(value), std::string::npos);
}

TEST_F(ExecuteTest, TextOutputShowsTheTextBox) {
    frame_->outputDevice = 2;
    view_->ShowOutputDevice(2);
    EXPECT_TRUE(view_->ResultText()->IsShown());
    EXPECT_FALSE(view_->ResultList()->IsShown());
    ExecuteInEditor("select id, name from people where id = 7");
    EXPECT_EQ(LastInfoLine(), "Query completed in 0 seconds, 1 records returned");
    const std::string expected = "id\tname\t\r\n" + std::string(146, '-') + "\r\n7\tSmith\r\n";
    EXPECT_EQ(view_->ResultString(), expected);
    wxString shown = view_->ResultText()->GetValue();
    EXPECT_EQ(shown.utf8_string(), "id\tname\t\n" + std::string(146, '-') + "\n7\tSmith\n");
    EXPECT_EQ(view_->ResultList()->GetItemCount(), 0);
    WriteScreenshot("main_window_text_output.png");
}

// The result text box is made only when TEXT output first needs it: a LIST session never has
// one, and a box made late is shown with the result, in the list's rectangle and tab place,
// and follows the layout rule from then on.
TEST_F(ExecuteTest, TheResultTextBoxIsMadeWhenTextOutputFirstNeedsIt) {
    EXPECT_EQ(view_->ResultTextIfMade(), nullptr);
    EXPECT_EQ(view_->FindWindow(IDC_RESULT_TEXT), nullptr);
    ExecuteInEditor("select id from people where id = 7");
    EXPECT_EQ(view_->ResultList()->GetItemCount(), 1);
    EXPECT_EQ(view_->ResultTextIfMade(), nullptr);

    wxTEST_DIALOG(SendCommand(ID_SETTINGS), PressOk<CSettingsDlg>([](CSettingsDlg& d) {
                      d.ControlAs<wxRadioButton>(1050)->SetValue(true);
                  }));
    EXPECT_EQ(frame_->outputDevice, 2);
    wxStyledTextCtrl* box = view_->ResultTextIfMade();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(view_->FindWindow(IDC_RESULT_TEXT), box);
    EXPECT_TRUE(box->IsShown());
    EXPECT_FALSE(view_->ResultList()->IsShown());
    EXPECT_EQ(box->GetRect(), view_->ResultList()->GetRect());
    EXPECT_EQ(view_->ResultList()->GetNextSibling(), box);
    EXPECT_EQ(box->GetMarginWidth(0), 0);

    ExecuteInEditor("select name from people where id = 8");
    EXPECT_EQ(std::string(box->GetTextRaw().data()),
              "name\t\n" + std::string(146, '-') + "\nOkafor\n");
    EXPECT_EQ(view_->ResultTextIfMade(), box);

    frame_->SetSize(wxSize(800, 650));
    Pump();
    const wxSize client = view_->GetClientSize();
    EXPECT_EQ(box->GetRect(), wxRect(5, 140, client.x - 10, std::max(0, client.y - 240)));
    EXPECT_EQ(box->GetRect(), view_->ResultList()->GetRect());

    // Back to LIST hides the box it made and shows the list again.
    wxTEST_DIALOG(SendCommand(ID_SETTINGS), PressOk<CSettingsDlg>([](CSettingsDlg& d) {
                      d.ControlAs<wxRadioButton>(1049)->SetValue(true);
                  }));
    EXPECT_FALSE(box->IsShown());
    EXPECT_TRUE(view_->ResultList()->IsShown());
}

// TEXT output set in the settings file shows the text box from the start.
class TextOutputAtStartTest : public ExecuteTest {
  protected:
    CMainFrame* MakeFrame(CBrindlexDoc& doc, const std::string& dir,
                          const std::string& help) override {
        std::ofstream(dir + "/TARVOLENT.INI", std::ios::binary)
            << "[SETTINGS]\r\nOUTPUT_DEVICE=TEXT\r\n";
        return ExecuteTest::MakeFrame(doc, dir, help);
    }
};

TEST_F(TextOutputAtStartTest, ShowsTheTextBoxInTheListsPlace) {
    EXPECT_EQ(frame_->outputDevice, 2);
    wxStyledTextCtrl* box = view_->ResultTextIfMade();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsShown());
    EXPECT_FALSE(view_->ResultList()->IsShown());
    const wxSize client = view_->GetClientSize();
    EXPECT_EQ(box->GetRect(), wxRect(5, 140, client.x - 10, std::max(0, client.y - 240)));
    EXPECT_EQ(view_->ResultString(), "");

    ExecuteInEditor("select id, name from people where id = 9");
    EXPECT_EQ(std::string(box->GetTextRaw().data()),
              "id\tname\t\n" + std::string(146, '-') + "\n9\tLindqvist\n");
    EXPECT_EQ(view_->ResultList()->GetItemCount(), 0);
}

// Once pushed, the box holds the result's one copy: reading the texts back and pushing them
// again leaves it as it is, an edit in the box becomes the result, and the next run replaces
// it whole.
TEST_F(ExecuteTest, TheResultBoxHoldsTheOneCopyOfTheResult) {
    frame_->outputDevice = 2;
    view_->ShowOutputDevice(2);
    ExecuteInEditor("select id from people where id = 7");
    const std::string expected = "id\t\r\n" + std::string(146, '-') + "\r\n7\r\n";
    EXPECT_TRUE(view_->m_strResult.empty());
    EXPECT_FALSE(view_->m_strResult.Changed());
    view_->UpdateData(true);
    view_->UpdateData(false);
    EXPECT_EQ(view_->ResultString(), expected);
    EXPECT_EQ(std::string(view_->ResultText()->GetTextRaw().data()),
              "id\t\n" + std::string(146, '-') + "\n7\n");

    view_->ResultText()->AppendText("typed\n");
    view_->UpdateData(true);
    view_->UpdateData(false);
    EXPECT_EQ(view_->ResultString(), expected + "typed\r\n");

    ExecuteInEditor("select name from people where id = 7");
    EXPECT_EQ(view_->ResultString(), "name\t\r\n" + std::string(146, '-') + "\r\nSmith\r\n");
}

// The text reaches the box in blocks: CR LF reads as LF wherever it falls, also across the
// end of a block; a CR on its own stays; and a new text of the same length replaces the old.
TEST_F(ExecuteTest, TextBoxLineEndsAcrossBlocks) {
    frame_->outputDevice = 2;
    view_->ShowOutputDevice(2);
    std::string text = "a\rb\r\n";
    text += std::string((1 << 20) - text.size() - 1, 'x');
    text += "\r\n";  // the CR is the last byte of the first block
    text += std::string(1 << 20, 'y') + "\r\r\n\t\r";
    std::string expected;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        expected += text[i];
    }
    view_->m_strResult = text;
    view_->UpdateData(false);
    EXPECT_EQ(std::string(view_->ResultText()->GetTextRaw().data()), expected);

    std::string same = text;
    same[1] = 'Z';  // the same length, another text
    view_->m_strResult = same;
    view_->UpdateData(false);
    expected[1] = 'Z';
    EXPECT_EQ(std::string(view_->ResultText()->GetTextRaw().data()), expected);
}

TEST_F(ExecuteTest, CopyRecordPutsTheFirstSelectedRowOnTheClipboard) {
    ExecuteInEditor("select id, name, score from people order by id");
    PutOnClipboard("before");
    SendCommand(ID_COPY_RECORD);  // no row selected
    EXPECT_EQ(ClipboardText(), "before");

    CResultList* list = view_->ResultList();
    list->SetItemState(2, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    SendCommand(ID_COPY_RECORD);
    EXPECT_EQ(ClipboardText(), "7\tSmith\t12.5\t");

    // Text output leaves the list without rows: nothing is copied.
    frame_->outputDevice = 2;
    view_->ShowOutputDevice(2);
    ExecuteInEditor("select id from people");
    PutOnClipboard("kept");
    SendCommand(ID_COPY_RECORD);
    EXPECT_EQ(ClipboardText(), "kept");
}

// Real key presses, as the X server delivers them: the SQL editor has the focus and sees the
// keys first, and the frame's accelerators still act. Ctrl+E runs what the editor holds, and
// Ctrl+H copies the selected row, a NUL of a value shown as the symbol for null.
TEST_F(ExecuteTest, RealKeysReachTheAcceleratorsFromTheEditor) {
    RunOnConnection("insert into people values (10, cast(x'6e00756c' as text), 1)");
    wxStyledTextCtrl* editor = view_->SqlEditor();
    editor->SetText("select name, id from people where id = 10");
    wxUIActionSimulator sim;
    sim.MouseMove(editor->GetScreenPosition() + wxPoint(20, 10));
    sim.MouseClick();
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == editor; }));
    sim.Char('e', wxMOD_CONTROL);
    ASSERT_TRUE(PumpUntil([&] { return StatusText() == "Query completed"; })) << StatusText();
    EXPECT_EQ(LastInfoLine(), "Query completed in 0 seconds, 1 records returned");
    EXPECT_EQ(editor->GetText(), "select name, id from people where id = 10");
    CResultList* list = view_->ResultList();
    ASSERT_EQ(list->GetItemCount(), 1);
    EXPECT_EQ(list->GetItemText(0, 0).utf8_string(), "n\xE2\x90\x80ul");

    list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    PutOnClipboard("before");
    ASSERT_EQ(wxWindow::FindFocus(), editor);
    sim.Char('h', wxMOD_CONTROL);
    EXPECT_TRUE(PumpUntil([&] { return ClipboardText() != "before"; }));
    EXPECT_EQ(ClipboardText(), "n\xE2\x90\x80ul\t10\t");
    // The keys did not reach the editor as text.
    EXPECT_EQ(editor->GetText(), "select name, id from people where id = 10");
}

TEST_F(ExecuteTest, EditCommandsGoToTheFieldFocusedLast) {
    wxStyledTextCtrl* editor = view_->SqlEditor();
    editor->SetText("select 42");
    editor->SetSelection(7, 9);
    const std::string info = InfoText();

    // Before any field had the focus, nothing happens.
    view_->m_nLastFocus = 0;
    PutOnClipboard("none");
    for (int command : {ID_EDIT_COPY, ID_EDIT_CUT, ID_EDIT_PASTE, ID_EDIT_UNDO})
        SendCommand(command);
    EXPECT_EQ(ClipboardText(), "none");
    EXPECT_EQ(editor->GetText(), "select 42");

    // The editor, after it had the focus.
    view_->InfoBox()->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == view_->InfoBox(); }));
    editor->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return view_->m_nLastFocus == 1; }));
    editor->SetSelection(7, 9);
    SendCommand(ID_EDIT_COPY);
    EXPECT_EQ(ClipboardText(), "42");
    SendCommand(ID_EDIT_CUT);
    EXPECT_EQ(editor->GetText(), "select ");
    SendCommand(ID_EDIT_PASTE);
    SendCommand(ID_EDIT_PASTE);
    EXPECT_EQ(editor->GetText(), "select 4242");
    SendCommand(ID_EDIT_UNDO);
    EXPECT_EQ(editor->GetText(), "select 42");

    // The information box: copy works, cut and paste change nothing.
    view_->InfoBox()->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return view_->m_nLastFocus == 2; }));
    view_->InfoBox()->SetSelection(0, 9);
    SendCommand(ID_EDIT_COPY);
    EXPECT_EQ(ClipboardText(), "TARVOLENT");
    SendCommand(ID_EDIT_CUT);
    SendCommand(ID_EDIT_PASTE);
    SendCommand(ID_EDIT_UNDO);
    EXPECT_EQ(InfoText(), info);
    EXPECT_EQ(editor->GetText(), "select 42");
    // Text selected in the box is offered as the primary selection, as on X11 selected text
    // is; the toolkit lets go of it only when another program takes the selection, so the
    // test gives it up itself before the window goes.
    wxTheClipboard->UsePrimarySelection(true);
    if (wxTheClipboard->Open()) {
        wxTheClipboard->Clear();
        wxTheClipboard->Close();
    }
    wxTheClipboard->UsePrimarySelection(false);
}

TEST_F(ExecuteTest, ClearEmptiesOnlyTheEditorAndCannotBeUndone) {
    ExecuteInEditor("select id from people");
    const std::string info = view_->m_strInfo;
    const auto history = frame_->HistoryEntries();
    SendCommand(ID_CLEAR_SQL);
    EXPECT_EQ(view_->SqlEditor()->GetText(), "");
    EXPECT_EQ(view_->m_strSql, "");
    EXPECT_EQ(view_->m_strInfo, info);
    EXPECT_EQ(frame_->HistoryEntries(), history);
    EXPECT_EQ(view_->ResultList()->GetItemCount(), 3);
    view_->m_nLastFocus = 1;
    SendCommand(ID_EDIT_UNDO);
    EXPECT_EQ(view_->SqlEditor()->GetText(), "");
}

TEST_F(ExecuteTest, AppendInfoAddsALineAndShowsTheEnd) {
    const std::string banner = view_->m_strInfo;
    view_->AppendInfo("first");
    view_->AppendInfo("\r\nsecond");
    EXPECT_EQ(view_->m_strInfo, banner + "\r\nfirst\r\n\r\nsecond");
    EXPECT_EQ(LastInfoLine(), "second");

    // A line far wider than the box: its start stays in view, not its end, and a short line
    // after it brings the box back to the first column too.
    wxStyledTextCtrl* box = view_->InfoBox();
    for (const std::string& line : {"Connected to : " + std::string(600, 'w') + " at : 01:02:03",
                                    "\r\n\r\nConnected to : " + std::string(900, 'v')}) {
        view_->AppendInfo(line);
        // The column under the box's left edge, on its last visible line, once the box has
        // scrolled: the lowest point of the box's left edge that lies on a line (a box that
        // scrolls by whole lines may leave a strip below its last line).
        wxTextCoord column = -1, row = -1;
        const bool shown = PumpUntil([&] {
            const wxSize size = box->GetClientSize();
            column = row = -1;
            for (int y = size.y - 3; y > 0 && row < 0; y -= 2) {
                box->HitTest(wxPoint(3, y), &column, &row);
            }
            return column == 0 && row == box->GetNumberOfLines() - 1;
        });
        EXPECT_TRUE(shown) << "the last line's start is not in view: column " << column
                           << " (scrolled sideways unless 0), row " << row << " of "
                           << box->GetNumberOfLines();
    }
}

// ---- Table tree and table information list ----

using TableTreeTest = MainWindowTest;

TEST_F(TableTreeTest, TablesInReverseSchemaOrderWithoutViews) {
    ConnectSqlite();
    RunOnConnection("create table A (x integer)");
    RunOnConnection("create table B (y varchar(12), z double)");
    RunOnConnection("create table C (w integer)");
    RunOnConnection("create view V as select * from A");
    EXPECT_EQ(frame_->FillTableTree(), 1);
    EXPECT_EQ(TreeTables(), (std::vector<std::string>{"C", "B", "A"}));
    wxTreeCtrl* tree = frame_->TableTree();
    EXPECT_TRUE(tree->IsExpanded(tree->GetRootItem()));
    wxTreeItemIdValue cookie;
    const wxTreeItemId first = tree->GetFirstChild(tree->GetRootItem(), cookie);
    EXPECT_EQ(tree->GetItemImage(first), 1);
    EXPECT_EQ(tree->GetItemImage(first, wxTreeItemIcon_Selected), 1);

    // Selecting a table lists its columns; selecting the root keeps them.
    const wxTreeItemId b = tree->GetNextChild(tree->GetRootItem(), cookie);
    tree->SelectItem(b);
    EXPECT_TRUE(PumpUntil([&] { return frame_->currentTable == "B"; })) << frame_->currentTable;
    const std::vector<std::vector<std::string>> bColumns = {{"y", "varchar", "12"},
                                                            {"z", "double", "8"}};
    EXPECT_EQ(TableInfoRows(), bColumns);
    tree->SelectItem(tree->GetRootItem());
    Pump();
    EXPECT_EQ(frame_->currentTable, "B");
    EXPECT_EQ(TableInfoRows(), bColumns);

    // A table that cannot be opened any more empties the list, so that the columns of B are
    // not taken for those of A, and the reason is told.
    RunOnConnection("drop table A");
    wxTreeItemId a = tree->GetNextChild(tree->GetRootItem(), cookie);
    ASSERT_EQ(tree->GetItemText(a), "A");
    tree->SelectItem(a);
    ASSERT_TRUE(PumpUntil([&] { return frame_->currentTable == "A"; }));
    EXPECT_TRUE(TableInfoRows().empty());
    EXPECT_EQ(LastInfoLine(), "The columns of A could not be read: no such table: A");

    // Clear cuts the tree back to its root; the list and the current table stay.
    tree->SelectItem(b);
    ASSERT_TRUE(PumpUntil([&] { return TableInfoRows() == bColumns; }));
    frame_->ClearTableTree();
    EXPECT_EQ(tree->GetCount(), 1u);
    EXPECT_EQ(tree->GetItemText(tree->GetRootItem()), "Database Tables");
    EXPECT_EQ(TableInfoRows(), bColumns);
}

TEST_F(TableTreeTest, RefreshNeedsASession) {
    ConnectSqlite();
    RunOnConnection("create table kept (x integer)");
    frame_->FillTableTree();
    RunOnConnection("create table added (x integer)");
    doc_->Disconnect();
    SendCommand(ID_REFRESH_TABLES);
    EXPECT_EQ(TreeTables(), (std::vector<std::string>{"kept"}));

    ConnectSqlite();
    SendCommand(ID_REFRESH_TABLES);
    EXPECT_EQ(TreeTables(), (std::vector<std::string>{"kept", "added"}));
}

TEST_F(TableTreeTest, FailingSchemaQueryKeepsTheProgramRunning) {
    ConnectSqlite();
    RunOnConnection("create table t1 (x integer)");
    frame_->FillTableTree();
    // The connection goes away under a session that still counts as open.
    doc_->m_pConnection->Close();
    SendCommand(ID_REFRESH_TABLES);
    EXPECT_EQ(frame_->TableTree()->GetCount(), 1u);
    EXPECT_EQ(TreeTables(), std::vector<std::string>{});
    const std::string last = LastInfoLine();
    EXPECT_FALSE(last.empty());
    EXPECT_EQ(view_->m_strInfo.find("TARVOLENT"), 0u);
    EXPECT_NE(last, "The Help menu explains every command.");
}

TEST_F(TableTreeTest, PostgresTablesAndExecute) {
    REQUIRE_TEST_SERVERS();
    Connect("Provider=PostgreSQL;Data Source=" + test_support::Env("TARVOLENT_PG_CONNINFO") + ";");
    platform::SetFixedClock(77);
    const std::string name = test_support::UniqueName("gui_tree");
    ExecuteInEditor("create table " + name + " (id integer, label varchar(20))");
    EXPECT_EQ(StatusText(), "Query completed");
    const auto tables = TreeTables();
    EXPECT_NE(std::find(tables.begin(), tables.end(), name), tables.end());
    ExecuteInEditor("insert into " + name + " values (1, 'one'), (2, 'two')");
    ExecuteInEditor("select * from " + name + " order by id");
    EXPECT_EQ(LastInfoLine(), "Query completed in 0 seconds, 2 records returned");
    EXPECT_EQ(TableInfoRows(), (std::vector<std::vector<std::string>>{{"id", "integer", "4"},
                                                                      {"label", "varchar", "20"}}));
    EXPECT_EQ(view_->ResultList()->GetItemText(1, 1), "two");
    // The run's whole seconds, from the real clock.
    platform::SetFixedClock(std::nullopt);
    ExecuteInEditor("select pg_sleep(1.2)");
    const std::string line = LastInfoLine();
    EXPECT_TRUE(line == "Query completed in 1 seconds, 1 records returned" ||
                line == "Query completed in 2 seconds, 1 records returned")
        << line;
    ExecuteInEditor("drop table " + name);
    const auto after = TreeTables();
    EXPECT_EQ(std::find(after.begin(), after.end(), name), after.end());
}

// On PostgreSQL, dollar strings, escape strings and literals over two lines reach the server
// as typed, and a -- comment at a line's end does not swallow the next line.
TEST_F(TableTreeTest, PostgresLiteralsAndDollarStringsReachTheServerAsTyped) {
    REQUIRE_TEST_SERVERS();
    Connect("Provider=PostgreSQL;Data Source=" + test_support::Env("TARVOLENT_PG_CONNINFO") + ";");
    const std::string name = test_support::UniqueName("gui_literals");
    RunOnConnection("create table " + name + " (k integer, v text)");
    ExecuteInEditor("insert into " + name + " values (1, $$a    b\n\tc;$$), -- the first\n" +
                    "  (2, E'x  \\n  y'),\r\n  (3, $t$ -- no comment\n $$ $t$),\n" +
                    "  (4, 'p  '\n   'q')");
    EXPECT_EQ(StatusText(), "Query completed") << LastInfoLine();
    EXPECT_EQ(frame_->lastQuery, "insert into " + name +
                                     " values (1, $$a    b\n\tc;$$), /* the first */ (2, E'x  "
                                     "\\n  y'), (3, $t$ -- no comment\n $$ $t$), (4, 'p  '\n'q')");
    std::vector<std::string> stored;
    auto rs = doc_->m_pConnection->Execute("select v from " + name + " order by k", nullptr,
                                           ado::adCmdUnspecified);
    for (; !rs->IsEOF(); rs->MoveNext())
        stored.push_back(rs->GetFields().Item(0L).Value().ToText());
    EXPECT_EQ(stored, (std::vector<std::string>{"a    b\n\tc;", "x  \n  y", " -- no comment\n $$ ",
                                                "p  q"}));
    ExecuteInEditor("select length('a    b'), -- a note\n  $q$  $q$ as two");
    EXPECT_EQ(view_->ResultList()->GetItemText(0, 0).utf8_string(), "6");
    EXPECT_EQ(view_->ResultList()->GetItemText(0, 1).utf8_string(), "  ");
    RunOnConnection("drop table " + name);
}

// ---- Help ----

using HelpTest = MainWindowTest;

TEST_F(HelpTest, HelpOnSqlOpensTopicFourAndHelpUsingTheContents) {
    ASSERT_TRUE(std::filesystem::exists(BuiltHelpBook()));
    SendCommand(ID_HELP_ON_SQL);
    wxHtmlHelpController* help = frame_->HelpController();
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return help->GetHelpWindow() != nullptr; }));
    wxHtmlWindow* page = help->GetHelpWindow()->GetHtmlWindow();
    ASSERT_TRUE(PumpUntil([&] { return page->GetOpenedPageTitle() == "Writing SQL statements"; }))
        << page->GetOpenedPageTitle() << " | " << page->GetOpenedPage() << " | " << page->ToText();
    SendCommand(ID_HELP_USING);
    EXPECT_TRUE(PumpUntil([&] { return page->GetOpenedPageTitle() == "Using Tarvolent"; }))
        << page->GetOpenedPageTitle();
    if (wxFrame* window = help->GetFrame()) {
        window->Close(true);
        WaitUntilGone(window);
    }
}

// The desktop's help key, pressed in the SQL editor, opens the help's contents as the Help
// menu's first item does; the editor keeps its text.
TEST_F(HelpTest, F1OpensTheContentsFromTheEditor) {
    wxStyledTextCtrl* editor = view_->SqlEditor();
    editor->SetText("select 1");
    wxUIActionSimulator sim;
    sim.MouseMove(editor->GetScreenPosition() + wxPoint(20, 10));
    sim.MouseClick();
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == editor; }));
    sim.Char(WXK_F1);
    ASSERT_TRUE(PumpUntil([&] {
        wxHtmlHelpController* help = frame_->HelpController();
        return help != nullptr && help->GetHelpWindow() != nullptr &&
               help->GetHelpWindow()->GetHtmlWindow()->GetOpenedPageTitle() == "Using Tarvolent";
    }));
    EXPECT_EQ(editor->GetText(), "select 1");
    wxHtmlHelpController* help = frame_->HelpController();
    if (help->GetFrame() != nullptr) help->GetFrame()->Close(true);
    EXPECT_TRUE(PumpUntil([&] { return help->GetFrame() == nullptr; }));
}

TEST(HelpMissing, AMissingBookReportsNothingAndDoesNotCrash) {
    test_support::TempDir dir;
    CBrindlexDoc doc;
    auto* frame = new CMainFrame(doc, dir.path().string(), dir.File("VONK.HLP"));
    ASSERT_TRUE(frame->Create());
    wxCommandEvent event(wxEVT_MENU, ToWindowId(ID_HELP_USING));
    frame->ProcessWindowEvent(event);
    wxCommandEvent sql(wxEVT_MENU, ToWindowId(ID_HELP_ON_SQL));
    frame->ProcessWindowEvent(sql);
    EXPECT_EQ(frame->HelpController(), nullptr);
    frame->Destroy();
    WaitUntilGone(frame);
}
