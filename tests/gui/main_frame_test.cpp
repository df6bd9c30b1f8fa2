// The main window as it starts: menu, keys, toolbar, prompts, bars, layout and title.
#include <wx/accel.h>
#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/stc/stc.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/treectrl.h>
#include <wx/utils.h>
#include <wx/vlbox.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "dialogs/CAboutDlg.h"
#include "frame/history_list.h"
#include "gui_test_support.h"
#include "resources/command_table.h"
#include "view/result_list.h"

using namespace gui_test;
using namespace resources;

namespace {

// One row met while walking the menus. Walk appends the rows in display order, so a row's index in
// the vector is the position that MenuTextsAndNumbers compares with its table. The Connection item
// of the Save submenu, for instance, becomes "&File > &Save > &Connection" with 32787.
struct MenuLine {
    std::string path;  // popup texts and the item's text, joined by " > "
    int command;       // 0 for a separator
};

// Goes through the menu depth first and appends to `out` without clearing it, so one vector can
// collect all popups of the bar. A submenu gets no row of its own: its text appears only as part
// of the prefix of the rows below it.
void Walk(wxMenu* menu, const std::string& prefix, std::vector<MenuLine>& out) {
    for (wxMenuItem* item : menu->GetMenuItems()) {
        if (item->IsSeparator()) {
            out.push_back({prefix + "-", 0});
        } else if (item->IsSubMenu()) {
            // The prefix already ends with " > ", so the label is joined on directly: "&File > "
            // and "&Save" give "&File > &Save > ".
            const std::string path = prefix + item->GetItemLabel().utf8_string() + " > ";
            Walk(item->GetSubMenu(), path, out);
        } else {
            // The item carries the toolkit's id; CommandNumber turns it back into the number that
            // the expected table lists.
            out.push_back(
                {prefix + item->GetItemLabel().utf8_string(), CommandNumber(item->GetId())});
        }
    }
}

}  // namespace

using MainFrameTest = MainWindowTest;

TEST_F(MainFrameTest, MenuTextsAndNumbers) {
    std::vector<MenuLine> lines;
    wxMenuBar* bar = frame_->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    std::vector<std::string> popups;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i) {
        popups.push_back(bar->GetMenuLabel(i).utf8_string());
        Walk(bar->GetMenu(i), popups.back() + " > ", lines);
    }
    EXPECT_EQ(popups, (std::vector<std::string>{"&File", "&Edit", "SQL", "&View", "&Help"}));
    // The order of the rows matters, since they are compared by index. Two separators in a row are
    // two rows, and an item added to any menu shifts every row after it.
    const std::vector<std::pair<std::string, int>> expected = {
        {"&File > &New\tCtrl+N", 57600},
        {"&File > &Open...\tCtrl+O", 57601},
        {"&File > &Quick DSN", 32797},
        {"&File > &Save > &Connection", 32787},
        {"&File > &Save > &Last executed query", 32788},
        {"&File > &Save > All executed queries", 32789},
        {"&File > &Save > -", 0},
        {"&File > &Save > &Current table structure", 32790},
        {"&File > &Save > All table structures", 32791},
        {"&File > -", 0},
        {"&File > -", 0},
        {"&File > &Disconnect", 32780},
        {"&File > -", 0},
        {"&File > E&xit", 57665},
        {"&Edit > &Undo\tCtrl+Z", 57643},
        {"&Edit > -", 0},
        {"&Edit > Cu&t\tCtrl+X", 57635},
        {"&Edit > &Copy\tCtrl+C", 57634},
        {"&Edit > Copy &Record\tCtrl+H", 32795},
        {"&Edit > &Paste\tCtrl+V", 57637},
        {"SQL > &Execute SQL\tCTRL+E", 32778},
        {"SQL > &Clear\tCTRL+Q", 32786},
        {"&View > &Toolbar", 59392},
        {"&View > &Status Bar", 59393},
        {"&View > -", 0},
        {"&View > &Refresh tables", 32794},
        {"&View > -", 0},
        {"&View > S&ettings", 32793},
        {"&Help > &Help using Brindlex", 32783},
        {"&Help > &Help on SQL", 32784},
        {"&Help > -", 0},
        {"&Help > &About Brindlex...", 57664},
    };
    // Has to stop the test on a mismatch: the loop below indexes `lines` by the positions of
    // `expected` and would read past the end of a shorter list.
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // The toolkit may spell the key part its own way; the text before the tab is exact.
        const std::string got = lines[i].path.substr(0, lines[i].path.find('\t'));
        // "&File > &New\tCtrl+N" is cut to "&File > &New". A text without a tab stays whole,
        // because find then gives npos and substr takes everything.
        const std::string want = expected[i].first.substr(0, expected[i].first.find('\t'));
        EXPECT_EQ(got, want) << i;
        EXPECT_EQ(lines[i].command, expected[i].second) << expected[i].first;
    }
    // The check marks of the two bar items follow their bars.
    frame_->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(bar->IsChecked(ToWindowId(ID_VIEW_TOOLBAR)));
    EXPECT_TRUE(bar->IsChecked(ToWindowId(ID_VIEW_STATUS_BAR)));
}

// Looks the keys up in the frame's accelerator table with hand-made key events. Nothing is
// dispatched, so no command handler runs.
TEST_F(MainFrameTest, EachAcceleratorSendsItsCommand) {
    struct Key {
        bool ctrl, shift, alt;
        int code;
        int command;
    };
    // Several commands have two keys: Ctrl+C and Ctrl+Insert both give 57634, Ctrl+Z and
    // Alt+Backspace both give 57643. F6 and Shift+F6 differ only in the modifier and must give
    // different numbers.
    const Key keys[] = {
        {true, false, false, 'C', 57634},        {true, false, false, 'E', 32778},
        {true, false, false, 'H', 32795},        {true, false, false, 'N', 57600},
        {true, false, false, 'O', 57601},        {true, false, false, 'P', 57607},
        {true, false, false, 'Q', 32786},        {true, false, false, 'S', 57603},
        {true, false, false, 'V', 57637},        {false, false, true, WXK_BACK, 57643},
        {false, true, false, WXK_DELETE, 57635}, {false, false, false, WXK_F6, 57680},
        {false, true, false, WXK_F6, 57681},     {true, false, false, WXK_INSERT, 57634},
        {false, true, false, WXK_INSERT, 57637}, {true, false, false, 'X', 57635},
        {true, false, false, 'Z', 57643},        {false, false, false, WXK_F1, 32783},
    };
    const wxAcceleratorTable* table = frame_->GetAcceleratorTable();
    ASSERT_TRUE(table->IsOk());
    for (const Key& k : keys) {
        // A fresh event for each key keeps a modifier of the previous row from leaking into the
        // next lookup.
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = k.code;
        event.m_controlDown = k.ctrl;
        event.m_shiftDown = k.shift;
        event.m_altDown = k.alt;
        // On a failure the key is printed as a number, so 'C' appears as 67.
        EXPECT_EQ(CommandNumber(table->GetCommand(event)), k.command) << "key " << k.code;
    }
    // A key without a modifier of the table sends nothing.
    wxKeyEvent plain(wxEVT_KEY_DOWN);
    plain.m_keyCode = 'E';
    // The result is compared raw, without CommandNumber, because -1 is the table's answer for "no
    // match" and not an id. 'E' is a telling choice: it is in the table, but with Ctrl.
    EXPECT_EQ(table->GetCommand(plain), -1);
}

TEST_F(MainFrameTest, ToolbarOrderTooltipsAndPrompts) {
    wxToolBar* bar = frame_->ToolBar();
    // Stops the test on another count, since the loop below reads exactly 14 positions.
    ASSERT_EQ(bar->GetToolsCount(), 14u);
    // A 0 stands for a separator; here these are positions 4, 6, 10 and 12. The other ten entries
    // are command numbers from left to right.
    const int expected[14] = {32774, 32780, 57601, 57603, 0,     32778, 0,
                              57635, 57634, 57637, 0,     32783, 0,     57664};
    for (int i = 0; i < 14; ++i) {
        const wxToolBarToolBase* tool = bar->GetToolByPos(i);
        if (expected[i] == 0) {
            EXPECT_TRUE(tool->IsSeparator()) << i;
            // A separator has neither a command nor a bitmap to compare.
            continue;
        }
        EXPECT_EQ(CommandNumber(tool->GetId()), expected[i]) << i;
        EXPECT_TRUE(tool->GetNormalBitmap().IsOk()) << i;
        EXPECT_EQ(tool->GetNormalBitmap().GetWidth(), 16) << i;
    }
    struct Help {
        int command;
        const char* prompt;
        const char* tip;
    };
    // The texts are compared letter by letter. The prompt of 32778 is also expected by
    // HighlightShowsThePromptAndClosingShowsReady, so a change of wording has to be made in both
    // places. An empty `tip` means that the tool must have no short help.
    for (const Help& h : {Help{32774, "Open a new database connection", ""},
                          Help{32778, "Excute the SQL statement", ""},
                          Help{57603, "Save the active document", "Save"},
                          Help{57635, "Cut the selection and put it on the Clipboard", "Cut"},
                          Help{57664, "Display program information and version number", "About"},
                          Help{32783, "Product help and documentation", ""}}) {
        EXPECT_EQ(bar->GetToolLongHelp(ToWindowId(h.command)).utf8_string(), h.prompt);
        EXPECT_EQ(bar->GetToolShortHelp(ToWindowId(h.command)).utf8_string(), h.tip);
    }
}

// Hands the frame the menu events directly instead of opening a menu. ProcessWindowEvent runs the
// handlers before it returns, so the status text can be read at once without pumping events.
TEST_F(MainFrameTest, HighlightShowsThePromptAndClosingShowsReady) {
    struct Case {
        int command;
        const char* pane;
    };
    // The order is useful: 32791 has no prompt and follows 32778, which has one, so the pane must
    // be blanked and not keep the earlier text.
    for (const Case& c : {Case{32778, "Excute the SQL statement"}, Case{32791, ""}, Case{32794, ""},
                          Case{32795, ""}, Case{32797, ""}, Case{32786, "Clear the SQL editor"},
                          Case{32790, "Save the structure of the current table to a file"},
                          Case{57601, "Open an existing document"}}) {
        wxMenuEvent highlight(wxEVT_MENU_HIGHLIGHT, ToWindowId(c.command));
        frame_->ProcessWindowEvent(highlight);
        EXPECT_EQ(StatusText(), c.pane) << c.command;
    }
    // At this point the pane still shows the prompt of 57601, the last case, so "Ready" can only
    // come from handling the close event.
    wxMenuEvent close(wxEVT_MENU_CLOSE, 0, frame_->GetMenuBar()->GetMenu(0));
    frame_->ProcessWindowEvent(close);
    EXPECT_EQ(StatusText(), "Ready");
}

TEST_F(MainFrameTest, StartsNotConnectedWithItsBars) {
    EXPECT_EQ(frame_->GetTitle().utf8_string(), "TARVOLENT - not connected");
    EXPECT_EQ(frame_->barsCreated, 1);
    // The start value is the four-letter text "NULL", neither an empty string nor a null pointer.
    EXPECT_EQ(frame_->currentListFile, "NULL");
    EXPECT_EQ(StatusText(), "Ready");
    wxStatusBar* status = frame_->GetStatusBar();
    EXPECT_EQ(CommandNumber(status->GetId()), 59393);
    EXPECT_EQ(status->GetFieldsCount(), 4);
    EXPECT_EQ(CommandNumber(frame_->ToolBar()->GetId()), 59392);
    EXPECT_EQ(CommandNumber(frame_->HistoryBar()->GetId()), 59397);
    // The ids of the child controls are compared as they stand, while those of the bars go through
    // CommandNumber first.
    EXPECT_EQ(frame_->HistoryList()->GetId(), 1006);
    EXPECT_EQ(frame_->HistoryList()->GetCount(), 0u);
    EXPECT_EQ(frame_->SaveButton()->GetId(), 1026);
    EXPECT_EQ(frame_->SaveButton()->GetLabel(), "SAVE");
    EXPECT_EQ(frame_->TableTree()->GetId(), 1024);
    EXPECT_EQ(frame_->TableInfoList()->GetId(), 1025);

    wxTreeCtrl* tree = frame_->TableTree();
    // The count includes the root, so 1 means that the tree holds the heading and no tables yet.
    EXPECT_EQ(tree->GetCount(), 1u);
    EXPECT_EQ(tree->GetItemText(tree->GetRootItem()), "Database Tables");
    EXPECT_EQ(tree->GetItemImage(tree->GetRootItem()), 0);
    ASSERT_NE(tree->GetImageList(), nullptr);
    EXPECT_EQ(tree->GetImageList()->GetImageCount(), 2);

    wxListCtrl* info = frame_->TableInfoList();
    ASSERT_EQ(info->GetColumnCount(), 3);
    const char* headings[3] = {"Field", "Type", "Size"};
    for (int i = 0; i < 3; ++i) {
        wxListItem column;
        // GetColumn fills in only the fields named in the mask; without the text flag the heading
        // would come back empty.
        column.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_WIDTH);
        info->GetColumn(i, column);
        EXPECT_EQ(column.GetText(), headings[i]);
        EXPECT_EQ(info->GetColumnWidth(i), 75);
    }

    // The view: its controls by number, the banner, the font and the output setting.
    EXPECT_EQ(view_->SqlEditor()->GetId(), 1000);
    EXPECT_EQ(view_->ResultList()->GetId(), 1002);
    EXPECT_EQ(view_->InfoBox()->GetId(), 1004);
    EXPECT_EQ(view_->InfoLabel()->GetId(), 1022);
    EXPECT_EQ(view_->ResultText()->GetId(), 1051);
    EXPECT_EQ(view_->InfoLabel()->GetLabel(), "Extended information : ");
    // rfind with start position 0 can match only at index 0, which makes this a "starts with"
    // check. The stored text has CR LF line ends, while the text read back from the box has LF
    // alone.
    EXPECT_EQ(view_->m_strInfo.rfind("TARVOLENT Version 1.0\r\n", 0), 0u);
    EXPECT_EQ(InfoText().rfind("TARVOLENT Version 1.0\n", 0), 0u);
    EXPECT_TRUE(view_->InfoBox()->HasFlag(wxTE_READONLY) || !view_->InfoBox()->IsEditable());
    // The list and the text box occupy the same rectangle, as LayoutRuleAfterEverySizeChange
    // checks, so just one of them may be visible.
    EXPECT_TRUE(view_->ResultList()->IsShown());
    EXPECT_FALSE(view_->ResultText()->IsShown());
    // The editor takes the focus at start, so it is the edit commands' first target.
    EXPECT_TRUE(PumpUntil([&] { return view_->m_nLastFocus == 1; }));
    // The start limits are 70 rows for a result and 40 characters for a shown value. The tests of
    // the result area count on both.
    EXPECT_EQ(view_->MaxRecords(), 70);
    EXPECT_EQ(view_->MaxDataLength(), 40);
    EXPECT_EQ(view_->SqlEditor()->GetLexer(), wxSTC_LEX_SQL);
    // The program's icon is drawn once the window is up.
    EXPECT_TRUE(PumpUntil([&] { return frame_->GetIcon().IsOk(); }));
    EXPECT_EQ(frame_->GetIcon().GetWidth(), 32);
}

TEST_F(MainFrameTest, HistoryListWorksBeforeItsFirstDropDown) {
    // The drop-down list is made when it first opens; the closed control already takes the
    // arrow keys, and the first opening shows every entry.
    frame_->autoExecute = 0;
    frame_->AddToHistory("select 1");
    frame_->AddToHistory("select 2");
    CHistoryList* list = frame_->HistoryList();
    ASSERT_EQ(list->GetCount(), 2u);
    wxKeyEvent down(wxEVT_KEY_DOWN);
    down.m_keyCode = WXK_DOWN;
    // The event is made by hand, so its source is set here as the toolkit would set it for a real
    // key press.
    down.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(down);
    EXPECT_EQ(list->GetSelection(), 0);
    // The editor is compared with whatever the list holds at index 0 and not with a literal, so
    // the test does not depend on whether new entries go to the front or the end.
    EXPECT_EQ(view_->SqlEditor()->GetText().utf8_string(), list->GetString(0).utf8_string());
    list->Popup();
    EXPECT_TRUE(PumpUntil([&] { return list->IsPopupShown(); }));
    // The popup hands out its control as a plain window. The cast gives null if that is not a list
    // box, and the next line stops the test before it is used.
    auto* shown = dynamic_cast<wxVListBox*>(list->GetPopupControl()->GetControl());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetItemCount(), 2u);
    // The entry chosen with the arrow key while the list was closed must be carried over into the
    // newly made popup.
    EXPECT_EQ(shown->GetSelection(), 0);
    list->Dismiss();
    EXPECT_TRUE(PumpUntil([&] { return !list->IsPopupShown(); }));
}

TEST_F(MainFrameTest, LayoutRuleAfterEverySizeChange) {
    // The sizes grow and then shrink again, so a layout that follows only one direction is caught.
    for (const wxSize size : {wxSize(500, 500), wxSize(900, 700), wxSize(640, 480)}) {
        frame_->SetSize(size);
        // The controls are placed in answer to size events, so these have to be processed before
        // any rectangle is read.
        Pump();
        const wxSize client = view_->GetClientSize();
        // The rule is stated in the view's client size, which is smaller than the frame size set
        // above and is read anew for each size.
        const int W = client.x, H = client.y;
        EXPECT_EQ(view_->SqlEditor()->GetRect(), wxRect(5, 20, W - 10, 90));
        // The list starts at 140 and leaves 100 pixels below it for the information label and box.
        // With H = 300 it is 60 high and ends at 200, the label starts at 215 and the box at 235.
        // Below H = 240 the height stays at 0 instead of going negative.
        EXPECT_EQ(view_->ResultList()->GetRect(), wxRect(5, 140, W - 10, std::max(0, H - 240)));
        EXPECT_EQ(view_->ResultText()->GetRect(), view_->ResultList()->GetRect());
        EXPECT_EQ(view_->InfoLabel()->GetRect(), wxRect(5, H - 85, 135, 15));
        EXPECT_EQ(view_->InfoBox()->GetRect(), wxRect(5, H - 65, W - 10, 55));
        // The tree keeps this rectangle at every window size; of the two controls beside the view,
        // only the table information list grows with H.
        EXPECT_EQ(frame_->TableTree()->GetRect(), wxRect(5, 20, 229, 220));
        EXPECT_EQ(frame_->TableInfoList()->GetRect(), wxRect(5, 270, 229, std::max(0, H - 266)));
    }
}

// Checks the layout rule with fixed results instead of the formula, by bringing the view to a
// height of exactly 300.
TEST_F(MainFrameTest, ViewOfThreeHundredPixels) {
    frame_->SetSize(600, 600);
    Pump();
    // The height taken by everything around the view is measured, since it depends on the theme
    // and the fonts. If the view were 480 high in a frame of 600, `extra` would be 120 and the
    // next frame height 420.
    const int extra = frame_->GetSize().y - view_->GetClientSize().y;
    frame_->SetSize(600, 300 + extra);
    // The window manager may apply the new size later, so the test waits for it, and it stops if
    // the height is not reached because the numbers below hold for 300 only.
    ASSERT_TRUE(PumpUntil([&] { return view_->GetClientSize().y == 300; }))
        << view_->GetClientSize().y;
    Pump();
    // 300 - 240 = 60 for the result list, and 300 - 266 = 34 for the table information list below.
    EXPECT_EQ(view_->ResultList()->GetSize().y, 60);
    EXPECT_EQ(frame_->TableInfoList()->GetSize().y, 34);
}

TEST_F(MainFrameTest, ToggleBarsFromTheViewMenu) {
    SendCommand(ID_VIEW_TOOLBAR);
    Pump();
    EXPECT_FALSE(frame_->ToolBar()->IsShown());
    EXPECT_TRUE(frame_->HistoryBar()->IsShown());
    // The check mark is refreshed by the update pass and not by the command itself, so the pass
    // has to run before the mark is read.
    frame_->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_FALSE(frame_->GetMenuBar()->IsChecked(ToWindowId(ID_VIEW_TOOLBAR)));
    SendCommand(ID_VIEW_TOOLBAR);
    EXPECT_TRUE(frame_->ToolBar()->IsShown());

    SendCommand(ID_VIEW_STATUS_BAR);
    EXPECT_FALSE(frame_->GetStatusBar()->IsShown());
    SendCommand(ID_VIEW_STATUS_BAR);
    EXPECT_TRUE(frame_->GetStatusBar()->IsShown());
}

namespace {

// Records what reaches the Save command through the hook.
class RecordingFrame final : public CMainFrame {
  public:
    using CMainFrame::CMainFrame;
    // Both overrides only count and do not call the base class, so a test with this frame neither
    // saves nor disconnects anything.
    void OnFileSave() override { ++saves; }
    void OnDisconnect() override { ++disconnects; }
    int saves = 0;
    int disconnects = 0;
};

// Replaces the frame that the base fixture works with. Tests of this fixture may therefore cast
// `frame_` to RecordingFrame without a check.
class CommandHookTest : public MainWindowTest {
  protected:
    CMainFrame* MakeFrame(CBrindlexDoc& doc, const std::string& dir,
                          const std::string& help) override {
        return new RecordingFrame(doc, dir, help);
    }
};

}  // namespace

TEST_F(CommandHookTest, SaveGoesThroughTheHookFirst) {
    int reachedFrameTable = 0;
    // This handler is bound to the frame itself. It would run if the command travelled on to the
    // frame's own handlers, so a count of 0 shows that the hook dealt with the command before
    // that.
    frame_->Bind(
        wxEVT_MENU, [&](wxCommandEvent&) { ++reachedFrameTable; }, ToWindowId(ID_FILE_SAVE));
    SendCommand(ID_FILE_SAVE);  // Ctrl+S and the toolbar's Save send this number
    EXPECT_EQ(static_cast<RecordingFrame*>(frame_)->saves, 1);
    EXPECT_EQ(reachedFrameTable, 0);
}

namespace {

// Stands in for the user when the About box opens modally. OnInvoked is const, so what it reads
// goes out through references; the caller's two strings must outlive this object.
class ExpectAbout final : public wxExpectModalBase<CAboutDlg, ExpectAbout> {
  public:
    ExpectAbout(std::string& thanks, wxString& version) : thanks_(thanks), version_(version) {}

  protected:
    int OnInvoked(CAboutDlg* dlg) const override {
        // A dialog caught by the test hook is never really shown, and showing is what normally
        // initialises it. Without this call the fields read below might not be filled yet.
        dlg->InitDialog();
        thanks_ = dlg->m_strThanks;
        for (wxWindow* child : dlg->GetChildren()) {
            if (child->GetLabel().StartsWith("TARVOLENT")) version_ = child->GetLabel();
        }
        wxWindow* edit = dlg->FindWindow(1029);
        // Joins both findings in one string: the label text, a bar and the first six characters of
        // the box, as in "TARVOLENT Version 1.0|Thanks". If the box is missing, the part from the
        // bar on is missing too and the caller's comparison fails.
        if (edit != nullptr) version_ += "|" + static_cast<wxTextCtrl*>(edit)->GetValue().Left(6);
        // Becomes the result of ShowModal for the code that opened the dialog.
        return 1;
    }

  private:
    std::string& thanks_;
    wxString& version_;
};

}  // namespace

TEST_F(CommandHookTest, ClosingRunsTheDisconnectThenEnds) {
    // Keeps a pointer of its own, because `frame_` is cleared below while the wait still needs the
    // frame.
    auto* frame = static_cast<RecordingFrame*>(frame_);
    SendCommand(ID_APP_EXIT);
    // Read before the wait, since the counter is a member of the frame and goes away with it.
    EXPECT_EQ(frame->disconnects, 1);
    frame_ = nullptr;  // the window destroys itself
    WaitUntilGone(frame);
}

TEST_F(MainFrameTest, AboutBoxShowsTheVersionAndThanks) {
    std::string thanks;
    wxString version;
    wxTEST_DIALOG(SendCommand(ID_APP_ABOUT), ExpectAbout(thanks, version));
    EXPECT_EQ(thanks, AboutThanksText());
    EXPECT_NE(thanks.find("\r\n"), std::string::npos);
    EXPECT_NE(thanks.find("\r\nTarvolent is under the MIT license."), std::string::npos);
    EXPECT_EQ(version, "TARVOLENT Version 1.0|Thanks");
}

// Uses no fixture: the application object itself builds the document and the window, with an empty
// temporary directory passed as its program directory.
TEST(StartUp, TheProgramOpensItsWindowNotConnected) {
    test_support::TempDir dir;
    auto* app = static_cast<CBrindlexApp*>(wxTheApp);
    ASSERT_TRUE(app->InitInstance(dir.path().string()));
    CMainFrame* frame = app->MainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(app->m_strHelpPath, dir.path().string() + "/VONK.HLP");
    EXPECT_EQ(frame->HelpPath(), app->m_strHelpPath);
    EXPECT_EQ(frame->GetTitle().utf8_string(), "TARVOLENT - not connected");
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(frame->GetPosition(), wxPoint(70, 30));
    EXPECT_EQ(frame->GetSize(), wxSize(500, 500));
    ASSERT_NE(app->Document(), nullptr);
    EXPECT_EQ(app->Document()->m_bConnected, 0);
    // Closing the window ends it through the disconnect.
    frame->Close();
    WaitUntilGone(frame);
    // The application keeps no pointer to the deleted window: the About box opens on its own.
    EXPECT_EQ(app->MainFrame(), nullptr);
    std::string thanks;
    wxString version;
    wxTEST_DIALOG(app->OnAppAbout(), ExpectAbout(thanks, version));
    EXPECT_EQ(version, "TARVOLENT Version 1.0|Thanks");
}

// The toolkit was started without its OpenGL stack, which the window never uses, and the
// environment that programs started from here inherit is the user's again.
TEST(StartUp, TheToolkitLoadsNoOpenGlAndLeavesTheEnvironment) {
    EXPECT_EQ(std::getenv("GDK_GL"), nullptr);
    std::ifstream maps("/proc/self/maps");
    // Without this stop an unreadable file would give no lines, and the loop below would pass
    // without having checked anything.
    ASSERT_TRUE(maps.good());
    std::string line;
    // On Linux each line describes one mapped region and ends with the file behind it, so a loaded
    // library is found by a part of its file name.
    while (std::getline(maps, line)) {
        EXPECT_EQ(line.find("libGLX_mesa"), std::string::npos) << line;
        EXPECT_EQ(line.find("_dri.so"), std::string::npos) << line;
    }
}

TEST_F(MainFrameTest, KeyStatePanesShowTheLocks) {
    const wxStatusBar* status = frame_->GetStatusBar();
    // The pane is empty exactly when the lock is off, so the two values must differ: empty (true)
    // with the lock off (false) satisfies the condition.
    ASSERT_TRUE(PumpUntil([&] {
        return status->GetStatusText(1).empty() != wxGetKeyState(WXK_CAPITAL);
    })) << "the CAP pane does not show the lock's state";
    // The state found at the start is remembered, so the test works whether the lock is on or off
    // when it begins.
    const bool capsBefore = !status->GetStatusText(1).empty();
    ASSERT_EQ(RunProgram({"xdotool", "key", "Caps_Lock"}), 0);
    // True once the pane has flipped: if it was empty before, `capsBefore` is false and the wait
    // ends when the pane is no longer empty.
    ASSERT_TRUE(PumpUntil([&] { return status->GetStatusText(1).empty() == capsBefore; }))
        << "CAP pane did not follow the lock";
    EXPECT_EQ(status->GetStatusText(1), capsBefore ? "" : "CAP");
    // The key press changes the real lock of the display, which other programs and tests share;
    // the second press puts it back.
    ASSERT_EQ(RunProgram({"xdotool", "key", "Caps_Lock"}), 0);
    EXPECT_TRUE(PumpUntil([&] { return status->GetStatusText(1).empty() != capsBefore; }));
}

TEST_F(MainFrameTest, FocusOfTheTextFieldsIsTracked) {
    frame_->Raise();
    view_->SqlEditor()->SetFocus();
    EXPECT_TRUE(PumpUntil([&] { return view_->m_nLastFocus == 1; }));
    view_->InfoBox()->SetFocus();
    EXPECT_TRUE(PumpUntil([&] { return view_->m_nLastFocus == 2; }));
    // Other controls leave the record as it was.
    frame_->TableTree()->SetFocus();
    // The focus must really have arrived at the tree first; otherwise the unchanged 2 below would
    // prove nothing.
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == frame_->TableTree(); }));
    // Lets focus events that are still queued run, so that a late change of the record would be
    // seen.
    Pump();
    EXPECT_EQ(view_->m_nLastFocus, 2);
    frame_->HistoryList()->SetFocus();
    EXPECT_TRUE(PumpUntil([&] { return view_->m_nLastFocus == 3; }));
}
