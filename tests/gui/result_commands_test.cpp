// The result area's own commands in the real window, driven by real keys and clicks from
// xdotool and read back from outside through xclip: copy out of the list and the text box,
// the right-click menus, the header click, Export with its Stop, and the note that the record
// limit cut a result.
#include <dlfcn.h>
#include <wx/clipbrd.h>
#include <wx/filedlg.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>
#include <wx/stc/stc.h>
#include <wx/testing.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "dialog_answers.h"
#include "dialogs/running_dlg.h"
#include "gui_test_support.h"
#include "platform/clock.h"
#include "resources/command_table.h"
#include "support/export_checks.h"
#include "view/result_list.h"

using namespace gui_test;
using namespace resources;

namespace {

// Runs xdotool with `arguments` and waits for it, the window taking events meanwhile.
void Xdo(const std::string& arguments) {
    ASSERT_EQ(RunProgram({"sh", "-c", "xdotool " + arguments}), 0) << arguments;
}

// Starts xdotool with `arguments` without waiting: for a click that opens a popup menu or a
// dialog, whose loops must not run inside the loop of a wait.
void XdoAsync(const std::string& arguments) {
    ASSERT_GT(wxExecute(wxString::FromUTF8("xdotool " + arguments), wxEXEC_ASYNC), 0) << arguments;
}

// xdotool arguments that move the pointer to `at` (screen coordinates).
std::string MoveTo(const wxPoint& at) {
    return "mousemove " + std::to_string(at.x) + " " + std::to_string(at.y);
}

// The clipboard as another program reads it: xclip asks the X server, which asks this window.
std::string ClipboardFromOutside(const test_support::TempDir& dir) {
    const std::string file = dir.File("clipboard.out");
    EXPECT_EQ(RunProgram({"sh", "-c", "xclip -selection clipboard -o > \"" + file + "\""}), 0);
    return test_support::ReadFile(file);
}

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

// Text selected in a box is offered as the primary selection, as on X11 selected text is; the
// toolkit lets go of it only when another program takes the selection, so a test gives it up
// itself before the window goes.
void GiveUpPrimarySelection() {
    wxTheClipboard->UsePrimarySelection(true);
    if (wxTheClipboard->Open()) {
        wxTheClipboard->Clear();
        wxTheClipboard->Close();
    }
    wxTheClipboard->UsePrimarySelection(false);
}

void PutOnClipboard(const std::string& text) {
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text)));
    wxTheClipboard->Close();
}

// Takes the item labelled `label` of the next popup menu once it shows, through the toolkit's
// own activation of a menu item (what Return on a highlighted item does). The menu is opened by
// a real right-click; choosing its item with keys sent from outside was luck: a Down sent
// before the menu took the keyboard, or one still under way when Return went, moved the
// highlight elsewhere (a few runs in a few hundred under load, and once a hang in the menu).
class MenuPicker final : public wxEventFilter, public wxTimer {
  public:
    explicit MenuPicker(std::string label) : label_(std::move(label)) {
        wxEvtHandler::AddFilter(this);
    }
    ~MenuPicker() override {
        Stop();
        wxEvtHandler::RemoveFilter(this);
    }
    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() == wxEVT_MENU_OPEN && !opened) {
            opened = true;
            menu_ = static_cast<wxMenuEvent&>(event).GetMenu();
            openedAt_ = std::chrono::steady_clock::now();
            // The popup runs a loop of its own: the item is taken from a timer inside it.
            Start(10);
        }
        return Event_Skip;
    }
    void Notify() override {
        if (done) return;
        using Call = void (*)(void*);
        using Mapped = int (*)(void*);
        using Activate = void (*)(void*, void*, int);
        static const auto mapped =
            reinterpret_cast<Mapped>(::dlsym(RTLD_DEFAULT, "gtk_widget_get_mapped"));
        static const auto activate =
            reinterpret_cast<Activate>(::dlsym(RTLD_DEFAULT, "gtk_menu_shell_activate_item"));
        static const auto popdown =
            reinterpret_cast<Call>(::dlsym(RTLD_DEFAULT, "gtk_menu_popdown"));
        if (mapped == nullptr || activate == nullptr || popdown == nullptr || menu_ == nullptr) {
            GiveUp("the toolkit's menu calls or the menu are not there");
            return;
        }
        const int id = menu_->FindItem(wxString::FromUTF8(label_));
        wxMenuItem* item = id == wxNOT_FOUND ? nullptr : menu_->FindItem(id);
        if (item == nullptr) {
            GiveUp("the menu has no item \"" + label_ + "\"");
            popdown(menu_->m_menu);
            return;
        }
        // As a user sees it first: the item is taken once the menu is on the screen.
        if (!mapped(menu_->m_menu) || !mapped(item->GetMenuItem())) {
            if (std::chrono::steady_clock::now() - openedAt_ >
                std::chrono::milliseconds(kFaultBoundMs)) {
                GiveUp("the menu did not show");
                popdown(menu_->m_menu);
            }
            return;
        }
        done = picked = true;
        Stop();
        activate(menu_->m_menu, item->GetMenuItem(), 1);
    }
    bool opened = false;
    bool picked = false;
    bool done = false;  // picked, or given up with a failure told

  private:
    // A menu left open would hold the case in the menu's own loop for good.
    void GiveUp(const std::string& why) {
        ADD_FAILURE() << why;
        done = true;
        Stop();
    }
    std::string label_;
    wxMenu* menu_ = nullptr;
    std::chrono::steady_clock::time_point openedAt_;
};

// Presses Escape once the "Running..." indicator shows: the work runs in a loop of its own.
class EscapeWhenRunning final : public wxTimer {
  public:
    explicit EscapeWhenRunning(CWindowWorkWatcher& watcher) : watcher_(watcher) { Start(20); }
    void Notify() override {
        CRunningDlg* indicator = watcher_.Indicator();
        if (pressed || indicator == nullptr || !indicator->IsShown()) return;
        pressed = true;
        wxExecute("xdotool key Escape", wxEXEC_ASYNC);
    }
    bool pressed = false;

  private:
    CWindowWorkWatcher& watcher_;
};

ExpectDialog<wxFileDialog> SaveAs(const std::string& path) {
    return ExpectDialog<wxFileDialog>([path](wxFileDialog* d) {
        SetFileDialogPath(d, path);
        return static_cast<int>(wxID_OK);
    });
}

class ResultCommandsTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        db_ = ConnectSqlite();
        RunOnConnection("create table t (id integer, name text, note text)");
        RunOnConnection(
            "insert into t values "
            "(3, 'Smith', 'a note longer than the forty characters the list shows of it'),"
            "(1, 'Jones', 'tab' || char(9) || 'inside'),"
            "(2, null, 'line' || char(10) || 'break'),"
            "(10, 'say \"hi\"', 'zero' || char(0) || 'byte'),"
            "(20, 'Zed', 'NULL')");
        frame_->Raise();
        Pump();
    }
    CResultList* List() const { return view_->ResultList(); }
    // The screen point in the middle of line `item`, a little right of its start.
    wxPoint LinePoint(long item) const {
        wxRect rect;
        EXPECT_TRUE(List()->GetItemRect(item, rect));
        return List()->ClientToScreen(wxPoint(rect.x + 20, rect.y + rect.height / 2));
    }
    // The screen point in the header of column `column`.
    wxPoint HeaderPoint(int column, int offset = 0) const {
        int x = 20 + offset;
        for (int c = 0; c < column; ++c) x += List()->GetColumnWidth(c);
        wxRect first;
        EXPECT_TRUE(List()->GetItemRect(0, first));
        return List()->ClientToScreen(wxPoint(x, first.y / 2));
    }
    void ClickLine(long item) {
        // The list lays out rows just filled in when it next paints; a click sent before that
        // was lost (one run in ten), so the click waits for the window to have caught up.
        Pump();
        Xdo(MoveTo(LinePoint(item)) + " click 1");
        ASSERT_TRUE(PumpUntil([&] {
            return List()->GetItemState(item, wxLIST_STATE_SELECTED) != 0 &&
                   List()->GetSelectedItemCount() == 1;
        }));
    }
    // Clicks the header of column `column`, `offset` pixels right of its usual point.
    void ClickHeader(int column, int offset = 0) {
        // Where the header's columns stand, and that the list takes a click, holds once the
        // window has caught up with the result just shown.
        Pump();
        Xdo(MoveTo(HeaderPoint(column, offset)) + " click 1");
    }
    // Right-clicks line `item` and picks the item `label` of its menu.
    void ChooseFromListMenu(long item, const std::string& label) {
        MenuPicker menu(label);
        XdoAsync(MoveTo(LinePoint(item)) + " click 3");
        ASSERT_TRUE(PumpUntil([&] { return menu.done; }) && menu.picked)
            << (menu.opened ? "the menu opened" : "no menu opened");
    }
    std::vector<std::string> FirstColumn() const {
        std::vector<std::string> texts;
        for (long i = 0; i < List()->GetItemCount(); ++i) {
            texts.push_back(List()->GetItemText(i, 0).utf8_string());
        }
        return texts;
    }
    std::string db_;
};

TEST_F(ResultCommandsTest, CtrlACtrlCInTheListCopiesEveryRowWholeWithItsHeader) {
    ExecuteInEditor("select * from t");
    ASSERT_EQ(List()->GetItemCount(), 5);
    // The list shows the note cut to the value-length limit.
    EXPECT_EQ(List()->GetItemText(0, 2).utf8_string(), "a note longer than the forty characters ");
    PutOnClipboard("before");
    ClickLine(1);
    Xdo("key ctrl+a");
    ASSERT_TRUE(PumpUntil([&] { return List()->GetSelectedItemCount() == 5; }));
    Xdo("key ctrl+c");
    ASSERT_TRUE(PumpUntil([&] { return ClipboardText() != "before"; }));
    const std::string expected =
        "id\tname\tnote\n"
        "3\tSmith\ta note longer than the forty characters the list shows of it\n"
        "1\tJones\t\"tab\tinside\"\n"
        "2\tNULL\t\"line\nbreak\"\n"
        "10\t\"say \"\"hi\"\"\"\tzero\xE2\x90\x80"
        "byte\n"
        "20\tZed\tNULL\n";
    EXPECT_EQ(ClipboardFromOutside(*dir_), expected);
    // The SQL editor's text was neither copied nor changed.
    EXPECT_EQ(view_->SqlEditor()->GetText(), "select * from t");
    // The next result comes up with none of its rows selected.
    ExecuteInEditor("select id from t where id < 3");
    ASSERT_EQ(List()->GetItemCount(), 2);
    EXPECT_EQ(List()->GetSelectedItemCount(), 0);
    EXPECT_EQ(List()->GetItemState(0, wxLIST_STATE_SELECTED), 0);
}

TEST_F(ResultCommandsTest, CopyValuesOnlyFromTheRightClickMenuLeavesTheHeaderOut) {
    ExecuteInEditor("select * from t");
    ClickLine(0);
    PutOnClipboard("before");
    ChooseFromListMenu(0, "Copy values only");
    ASSERT_TRUE(PumpUntil([&] { return ClipboardText() != "before"; }));
    EXPECT_EQ(ClipboardFromOutside(*dir_),
              "3\tSmith\ta note longer than the forty characters the list shows of it\n");
    // Copy Record keeps its own text: the shown cells, each followed by a tab.
    SendCommand(ID_COPY_RECORD);
    EXPECT_EQ(ClipboardFromOutside(*dir_), "3\tSmith\ta note longer than the forty characters \t");
}

TEST_F(ResultCommandsTest, CtrlCAndCtrlAInTheResultTextWorkAsInAnyTextField) {
    frame_->outputDevice = 2;
    view_->ShowOutputDevice(2);
    ExecuteInEditor("select id, name from t where id < 3 order by id");
    wxStyledTextCtrl* text = view_->ResultText();
    ASSERT_TRUE(text->IsShown());
    // The box is made for the first TEXT result: the click must find it on the display.
    Pump();
    PutOnClipboard("before");
    Xdo(MoveTo(text->GetScreenPosition() + wxPoint(30, 8)) + " click 1");
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == text; }));
    Xdo("key ctrl+a");
    ASSERT_TRUE(PumpUntil([&] { return text->GetSelectionEnd() - text->GetSelectionStart() > 0; }));
    Xdo("key ctrl+c");
    ASSERT_TRUE(PumpUntil([&] { return ClipboardText() != "before"; }));
    EXPECT_EQ(ClipboardFromOutside(*dir_),
              "id\tname\t\n" + std::string(146, '-') + "\n1\tJones\n2\tNULL\n");
    GiveUpPrimarySelection();
}

TEST_F(ResultCommandsTest, AHeaderClickSortsTheRowsShownAndASecondReverses) {
    ExecuteInEditor("select * from t");
    EXPECT_EQ(FirstColumn(), (std::vector<std::string>{"3", "1", "2", "10", "20"}));
    ClickHeader(0);
    // Numbers by their value, not by their text.
    ASSERT_TRUE(PumpUntil([&] { return List()->SortColumn() == 0; }));
    EXPECT_EQ(FirstColumn(), (std::vector<std::string>{"1", "2", "3", "10", "20"}));
    EXPECT_TRUE(List()->SortAscending());
    EXPECT_EQ(List()->GetSortIndicator(), 0);
    // A second click away from the first, so that the two are no double click.
    ClickHeader(0, 30);
    ASSERT_TRUE(PumpUntil([&] { return !List()->SortAscending(); }));
    EXPECT_EQ(FirstColumn(), (std::vector<std::string>{"20", "10", "3", "2", "1"}));
    // NULL first by name.
    ClickHeader(1);
    ASSERT_TRUE(PumpUntil([&] { return List()->SortColumn() == 1; }));
    EXPECT_EQ(List()->GetItemText(0, 1).utf8_string(), "NULL");
    EXPECT_EQ(FirstColumn(), (std::vector<std::string>{"2", "1", "3", "20", "10"}));
    WriteScreenshot("result-list-sorted.png");

    // Copy Record copies the row shown where the user selected, the rows themselves keep the
    // statement's order, and a new result comes unsorted.
    ClickLine(0);
    SendCommand(ID_COPY_RECORD);
    EXPECT_EQ(ClipboardText(), "2\tNULL\tline\nbreak\t");
    EXPECT_EQ(List()->Rows().Shown(0, 0), "3");
    ExecuteInEditor("select * from t");
    EXPECT_EQ(List()->SortColumn(), -1);
    EXPECT_EQ(List()->GetSortIndicator(), -1);
    EXPECT_EQ(FirstColumn(), (std::vector<std::string>{"3", "1", "2", "10", "20"}));
}

TEST_F(ResultCommandsTest, TheStatusPaneSaysWhenTheRecordLimitCutTheResult) {
    RunOnConnection(
        "create table many as with recursive c(i) as (select 1 union all select i + 1 from c "
        "where i < 100) select i from c");
    // The report's whole seconds come from the clock, which a second may turn under any run.
    platform::SetFixedClock(1000);
    ExecuteInEditor("select * from many");
    EXPECT_EQ(StatusText(), "70 rows shown, more exist: raise the limit in Settings or export");
    // The report line is the one it always was.
    EXPECT_EQ(LastInfoLine(), "Query completed in 0 seconds, 70 records returned");
    ExecuteInEditor("select * from many where i <= 70");
    EXPECT_EQ(StatusText(), "Query completed");
    view_->SetMaxRecords(0);
    ExecuteInEditor("select * from many");
    EXPECT_EQ(StatusText(), "0 rows shown, more exist: raise the limit in Settings or export");
}

TEST_F(ResultCommandsTest, ExportAsCsvRunsAPlainReadAgainWithoutTheLimit) {
    RunOnConnection(
        "create table many as with recursive c(i) as (select 1 union all select i + 1 from c "
        "where i < 1000) select i, 'row, ' || i as v from c");
    ExecuteInEditor("select * from many");
    ASSERT_EQ(List()->GetItemCount(), 70);
    const std::string path = dir_->File("many.csv");
    wxTEST_DIALOG(ChooseFromListMenu(0, "Export as CSV..."), SaveAs(path));
    ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(path); }));
    int status = 0;
    EXPECT_EQ(export_checks::ReadExport("sqlite " + export_checks::Quoted(db_) +
                                            " 'select * from many' " + export_checks::Quoted(path) +
                                            " comma",
                                        status),
              "rows 1000\n");
    EXPECT_EQ(StatusText(), "Exported 1000 rows to " + path);
    EXPECT_EQ(LastInfoLine(), "Exported 1000 rows to " + path);
}

TEST_F(ResultCommandsTest, ExportOfAStatementThatChangesDataWritesTheRowsReadAndSaysSo) {
    RunOnConnection("create table log (id integer primary key, v text)");
    ExecuteInEditor("insert into log (v) values ('a'), ('b') returning id, v");
    ASSERT_EQ(List()->GetItemCount(), 2);
    const std::string path = dir_->File("log.tsv");
    wxTEST_DIALOG(ChooseFromListMenu(0, "Export as TSV..."), SaveAs(path));
    ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(path); }));
    EXPECT_EQ(test_support::ReadFile(path), "id\tv\r\n1\ta\r\n2\tb\r\n");
    EXPECT_EQ(LastInfoLine(), "Exported the 2 rows that were read to " + path +
                                  ": the statement is not a plain read, so it did not run again");
    ExecuteInEditor("select count(*) from log");
    EXPECT_EQ(List()->GetItemText(0, 0), "2");
}

TEST_F(ResultCommandsTest, EscapeInTheRunningIndicatorStopsAnExportAndLeavesNoFile) {
    // A result of an endless statement: the window shows its first 70 rows, an export would
    // never end on its own.
    ExecuteInEditor(
        "with recursive c(i) as (select 1 union all select i + 1 from c) select i from c");
    ASSERT_EQ(List()->GetItemCount(), 70);
    const std::string path = dir_->File("endless.csv");
    EscapeWhenRunning escape(frame_->WorkWatcher());
    wxTEST_DIALOG(ChooseFromListMenu(0, "Export as CSV..."), SaveAs(path));
    ASSERT_TRUE(PumpUntil([&] { return LastInfoLine().rfind("Export", 0) == 0; }));
    EXPECT_TRUE(escape.pressed);
    EXPECT_EQ(LastInfoLine(), "Export stopped: no file was written");
    for (const auto& name : export_checks::FilesIn(dir_->path())) {
        EXPECT_FALSE(name.find("endless") != std::string::npos) << name;
    }
    // The window goes on: the next statement runs.
    ExecuteInEditor("select 1");
    EXPECT_EQ(StatusText(), "Query completed");
}

TEST_F(ResultCommandsTest, TheTextBoxMenuExportsTheResultItShows) {
    frame_->outputDevice = 2;
    view_->ShowOutputDevice(2);
    ExecuteInEditor("select * from t order by id");
    wxStyledTextCtrl* text = view_->ResultText();
    // The box is made for the first TEXT result: the click must find it on the display.
    Pump();
    const std::string path = dir_->File("text.csv");
    MenuPicker menu("Export as CSV...");
    const auto rightClick = [&] {
        XdoAsync(MoveTo(text->GetScreenPosition() + wxPoint(30, 8)) + " click 3");
        ASSERT_TRUE(PumpUntil([&] { return menu.done; }) && menu.picked)
            << (menu.opened ? "the menu opened" : "no menu opened");
        ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(path); }));
    };
    wxTEST_DIALOG(rightClick(), SaveAs(path));
    int status = 0;
    EXPECT_EQ(export_checks::ReadExport("sqlite " + export_checks::Quoted(db_) +
                                            " 'select * from t order by id' " +
                                            export_checks::Quoted(path) + " comma",
                                        status),
              "rows 5\n");
}

}  // namespace

namespace {

// A file run shows its results one after the other: the last one whose header came is the
// result on show, and Export takes it as it takes the result of Execute. In the text mode the
// rows of a statement that Export cannot run again are the ones the run read; a failing
// statement after it leaves it on show.
TEST_F(ResultCommandsTest, AfterAFileRunExportTakesItsLastResult) {
    frame_->displayErrors = 0;
    frame_->outputDevice = 2;
    view_->ShowOutputDevice(2);
    RunOnConnection("create table log (id integer primary key, v text)");
    const std::string file = dir_->File("run.sql");
    std::ofstream(file, std::ios::binary)
        << "select * from t order by id;\n"
        << "insert into log (v) values ('a'), ('b') returning id, v;\n"
        << "select nothing from nowhere;\n";
    frame_->RunSqlFile(file);
    EXPECT_EQ(LastInfoLine(), "error in query");
    EXPECT_EQ(view_->ResultStatement(),
              "\ninsert into log (v) values ('a'), ('b') returning id, v");
    const std::string path = dir_->File("log.tsv");
    wxTEST_DIALOG(view_->ExportResult(ExportFormat::Tsv), SaveAs(path));
    ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(path); }));
    EXPECT_EQ(test_support::ReadFile(path), "id\tv\r\n1\ta\r\n2\tb\r\n");
    // Not run again: the log holds the two rows of the file's insert.
    frame_->outputDevice = 1;
    view_->ShowOutputDevice(1);
    ExecuteInEditor("select count(*) from log");
    EXPECT_EQ(List()->GetItemText(0, 0), "2");
}

}  // namespace
