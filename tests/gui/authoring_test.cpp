// The authoring tools in the window: the New chooser, the table designer and SQL files with
// their batch run, against real SQLite files and the PostgreSQL server.
#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/gauge.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/stc/stc.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <vector>

#include "dialog_answers.h"
#include "dialogs/new_dlg.h"
#include "dialogs/new_table_dlg.h"
#include "dialogs/sql_file_dlg.h"
#include "gui_test_support.h"
#include "platform/shell.h"
#include "resources/command_table.h"
#include "view/result_list.h"

using namespace gui_test;
using namespace resources;

namespace {

// Builds the answer to one save dialog. The checks run when the dialog comes up, so a case that
// expects a save fails if the filter or the suggested name changes. The name is "new sql file"
// even after a file was loaded. The path is captured by value because the answer is used later
// than this call.
ExpectDialog<wxFileDialog> SaveAs(const std::string& path) {
    return ExpectDialog<wxFileDialog>([path](wxFileDialog* d) {
        EXPECT_EQ(d->GetWildcard(),
                  "SQL command files (*.sql)|*.sql|Text files (*.txt)|*.txt|All Files (*.*)|*.*");
        EXPECT_EQ(d->GetFilename(), "new sql file");
        SetFileDialogPath(d, path);
        return static_cast<int>(wxID_OK);
    });
}

// Answers a message box with OK after comparing its whole text. It is compared as UTF-8 bytes, so
// a changed space or full stop fails the case.
ExpectDialog<wxMessageDialogBase> Message(const std::string& text) {
    return ExpectDialog<wxMessageDialogBase>([text](wxMessageDialogBase* d) {
        EXPECT_EQ(d->GetMessage().utf8_string(), text);
        return static_cast<int>(wxID_OK);
    });
}

// Stands in for the desktop shell: it notes each request and starts no program. File and directory
// go into one string, so a single comparison covers both and their order.
class RecordingShell final : public IShell {
  public:
    void OpenFile(const std::string& path, const std::string& directory) override {
        opened.push_back(path + " in " + directory);
    }
    std::vector<std::string> opened;
};

// Binary mode and the string's own length let CR LF, zero bytes and broken UTF-8 reach the file as
// given. The stream is a temporary, so the file is flushed and closed before the function returns
// and can be read at once.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Reads the texts stored in the list's items, row by row, as the designer's column list has them.
// Headings are left out; ResultCells puts them first.
std::vector<std::vector<std::string>> ListRows(wxListCtrl* list) {
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < list->GetItemCount(); ++r) {
        rows.emplace_back();
        for (int c = 0; c < list->GetColumnCount(); ++c) {
            rows.back().push_back(list->GetItemText(r, c).utf8_string());
        }
    }
    return rows;
}

// The result list as the user sees it: headings, then the cells of each row.
std::vector<std::vector<std::string>> ResultCells(CResultList* list) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> headings;
    for (int c = 0; c < list->GetColumnCount(); ++c) {
        wxListItem item;
        // The mask names the part of the column that GetColumn is asked for, here the heading's
        // text.
        item.SetMask(wxLIST_MASK_TEXT);
        list->GetColumn(c, item);
        headings.push_back(item.GetText().utf8_string());
    }
    rows.push_back(headings);
    for (long r = 0; r < list->GetItemCount(); ++r) {
        rows.emplace_back();
        for (int c = 0; c < list->GetColumnCount(); ++c) {
            // Asks the list's own text callback for the cell, the way the control does when it
            // draws a row, so the strings compared are those the list supplies for display.
            rows.back().push_back(list->OnGetItemText(r, c).utf8_string());
        }
    }
    return rows;
}

void SelectRow(wxListCtrl* list, long row) {
    // The second argument is the new state, the third the bits it applies to. Only the selection
    // bit is named, so the focus stays where it is.
    list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

// Fills in the column dialog and presses OK. The strings are captured by copy because the dialog
// opens after this function has returned. ChangeValue sends no text event, unlike typing. The name
// is converted from UTF-8 explicitly; the other three go through wxString's default conversion, so
// keep them to ASCII.
auto Column(std::string name, std::string type, std::string size, std::string constraint) {
    return PressOk<CNewColumnDlg>([=](CNewColumnDlg& d) {
        d.m_pNameEdit->ChangeValue(wxString::FromUTF8(name));
        d.ControlAs<wxTextCtrl>(CNewColumnDlg::IDC_COLUMN_TYPE)->ChangeValue(type);
        d.ControlAs<wxTextCtrl>(CNewColumnDlg::IDC_COLUMN_SIZE)->ChangeValue(size);
        d.ControlAs<wxTextCtrl>(CNewColumnDlg::IDC_COLUMN_CONSTRAINT)->ChangeValue(constraint);
    });
}

}  // namespace

// ---- the New chooser ----

TEST(NewDialog, EachPictureButtonClosesWithItsChoiceAndCloseCancels) {
    // The order matters: the button at index i must give choice i, so 0 is the connection, 1 the
    // table and 2 the SQL file. FileNewDispatchesOnTheChoice relies on the same numbers.
    const int buttons[] = {CNewDlg::IDC_NEW_CONNECTION, CNewDlg::IDC_NEW_TABLE,
                           CNewDlg::IDC_NEW_SQL_FILE};
    for (int i = 0; i < 3; ++i) {
        CNewDlg dialog;
        const int id = buttons[i];
        // Queued before RunModal and run by its event loop, because the click has to end a dialog
        // that is already modal. Called directly, it would come before there was a modal loop to
        // end.
        dialog.CallAfter([&dialog, id] { Click(dialog.FindWindow(id)); });
        EXPECT_EQ(dialog.RunModal(), dialogs::kIdOk);
        EXPECT_EQ(dialog.choice, i);
    }
    CNewDlg dialog;
    dialog.CallAfter([&dialog] { Click(dialog.FindWindow(CNewDlg::IDC_CLOSE)); });
    EXPECT_EQ(dialog.RunModal(), dialogs::kIdCancel);
}

TEST(NewDialog, TheNewConnectionButtonHasTheFocusAndIsTheDefault) {
    CNewDlg dialog;
    dialog.CallAfter([&dialog] {
        // Focus may arrive some events after the dialog is shown, so the check pumps events until
        // it is there instead of looking once.
        EXPECT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == dialog.m_pConnectionButton; }));
        EXPECT_EQ(dialog.GetDefaultItem(), dialog.m_pConnectionButton);
        // Must be reached whatever the checks above find, or RunModal would not return. That is
        // why they are EXPECT and not ASSERT, which would leave the lambda early.
        dialog.EndModal(dialogs::kIdCancel);
    });
    dialog.RunModal();
}

// ---- the table designer ----

TEST(NewTableDialog, AddEditDeleteAndTheStatement) {
    CNewTableDlg dialog;
    // The dialog is not shown in this case. InitDialog does the set-up that showing it would do,
    // and the handlers are then called directly.
    dialog.InitDialog();
    wxListCtrl* list = dialog.m_pColumnList;
    ASSERT_EQ(list->GetColumnCount(), 4);
    wxListItem heading;
    heading.SetMask(wxLIST_MASK_TEXT);
    list->GetColumn(3, heading);
    EXPECT_EQ(heading.GetText(), "Constraints");

    wxTEST_DIALOG(dialog.OnAdd(), Column("id", "int", "", "not null"));
    wxTEST_DIALOG(dialog.OnAdd(), Column("name", "varchar", "30", ""));
    wxTEST_DIALOG(dialog.OnAdd(), Column("born", "date", "", ""));
    wxTEST_DIALOG(dialog.OnAdd(), PressCancel<CNewColumnDlg>());
    EXPECT_EQ(ListRows(list), (std::vector<std::vector<std::string>>{{"id", "int", "", "not null"},
                                                                     {"name", "varchar", "30", ""},
                                                                     {"born", "date", "", ""}}));
    // New rows are not selected; Edit without a selection does nothing.
    EXPECT_EQ(list->GetSelectedItemCount(), 0);
    // No answer is supplied here, since no dialog may open: nothing would close it.
    dialog.OnEdit();

    // Edit of the third row: preset with its texts, caption "Edit column"; only that row
    // changes.
    SelectRow(list, 2);
    wxTEST_DIALOG(
        dialog.OnEdit(), ExpectDialog<CNewColumnDlg>([](CNewColumnDlg* d) {
            // The test hook answers in place of the modal loop, so the dialog is not shown and
            // wxWidgets runs neither its initialisation nor its transfer on OK. Both are called by
            // hand: InitDialog to put the row's texts into the controls, TransferDataFromWindow to
            // bring the edited ones back.
            d->InitDialog();
            EXPECT_EQ(d->GetTitle(), "Edit column");
            EXPECT_EQ(d->m_pNameEdit->GetValue(), "born");
            EXPECT_EQ(d->ControlAs<wxTextCtrl>(CNewColumnDlg::IDC_COLUMN_TYPE)->GetValue(), "date");
            d->ControlAs<wxTextCtrl>(CNewColumnDlg::IDC_COLUMN_SIZE)->ChangeValue("8");
            d->TransferDataFromWindow();
            return dialogs::kIdOk;
        }));
    EXPECT_EQ(ListRows(list)[2], (std::vector<std::string>{"born", "date", "8", ""}));
    EXPECT_EQ(ListRows(list)[1], (std::vector<std::string>{"name", "varchar", "30", ""}));
    // Cancel after Edit leaves the row.
    wxTEST_DIALOG(dialog.OnEdit(), PressCancel<CNewColumnDlg>());
    EXPECT_EQ(ListRows(list)[2], (std::vector<std::string>{"born", "date", "8", ""}));

    // Delete removes the selected row only.
    dialog.OnDelete();
    // The edited third row was still selected, so "born" went and "id" and "name" remain, which
    // the statement below confirms.
    EXPECT_EQ(list->GetItemCount(), 2);
    dialog.OnDelete();  // nothing selected now
    EXPECT_EQ(list->GetItemCount(), 2);

    dialog.m_pTableNameEdit->ChangeValue("emp");
    // The transfer validates the fields and composes the statement, so it has to succeed before
    // the statement is read.
    ASSERT_TRUE(dialog.TransferDataFromWindow());
    // Each column is its name, type, size in brackets if there is one, a space and the constraint.
    // "id" has no size and gives "id int not null"; "name" has size 30 and no constraint and gives
    // "name varchar(30) ", with the space left at the end. Lines end in CR LF and the last column
    // has no comma.
    EXPECT_EQ(dialog.statement,
              "create table emp\r\n(\r\n    id int not null,\r\n    name varchar(30) \r\n)");
    EXPECT_EQ(dialog.executeAfterCreate, 0);
}

TEST(NewColumnDialog, NewCaptionAndTheLimitsAreCheckedOnOk) {
    CNewColumnDlg dialog;
    dialog.InitDialog();
    EXPECT_EQ(dialog.GetTitle(), "New column");
    auto* type = dialog.ControlAs<wxTextCtrl>(CNewColumnDlg::IDC_COLUMN_TYPE);
    // What a paste past the typing limit could leave there.
    type->SetMaxLength(0);
    type->ChangeValue(wxString('t', 21));
    bool refused = false;
    // The macro takes a statement and hands back no result, so the outcome is carried out in a
    // variable. 21 characters are one over the limit: the message is shown and the transfer
    // returns false, which would keep the dialog open.
    wxTEST_DIALOG(refused = !dialog.TransferDataFromWindow(),
                  Message("Please enter no more than 20 characters."));
    EXPECT_TRUE(refused);
    // The longest values allowed: 20 characters of type and 255 of name pass, and arrive uncut in
    // the members.
    type->ChangeValue(wxString('t', 20));
    dialog.m_pNameEdit->ChangeValue(wxString('n', 255));
    EXPECT_TRUE(dialog.TransferDataFromWindow());
    EXPECT_EQ(dialog.type, std::string(20, 't'));
    EXPECT_EQ(dialog.name.size(), 255u);
}

TEST(AuthoringHelp, TheHelpButtonsOpenTheirTopics) {
    std::vector<int> topics;
    auto record = [&topics](int topic) { topics.push_back(topic); };
    CNewColumnDlg column(nullptr, record);
    Click(column.Control(CNewColumnDlg::ID_HELP_BUTTON));
    // No shell is given: no file is loaded here, so nothing is handed to one.
    CSqlFileDlg file(nullptr, nullptr, "/prog", record);
    Click(file.Control(CSqlFileDlg::ID_HELP_BUTTON));
    // The topics appear in the order of the clicks: 2 from the column dialog, 3 from the SQL file
    // dialog.
    EXPECT_EQ(topics, (std::vector<int>{2, 3}));
}

// ---- the SQL file dialog ----

class SqlFileDialogTest : public ::testing::Test {
  protected:
    test_support::TempDir dir_;
    // The dialogs are given its address. As a member of the fixture it outlives every dialog that
    // is local to a case.
    RecordingShell shell_;
};

TEST_F(SqlFileDialogTest, SaveWritesTheTextWithCrLfAndKeepsThePath) {
    CSqlFileDlg dialog(nullptr, &shell_, "/prog");
    dialog.fixedFont = 1;
    dialog.InitDialog();
    dialog.m_pEditor->AddText("select 1;");
    // Inserts the editor's own line end, which is what the check of CR LF in the file depends on;
    // AddText would insert just what it is given.
    dialog.m_pEditor->NewLine();
    dialog.m_pEditor->AddText("select 2;");
    dialog.ControlAs<wxCheckBox>(CSqlFileDlg::IDC_EXECUTE_AFTER_SAVE)->SetValue(true);
    wxTEST_DIALOG(dialog.Save(), SaveAs(dir_.File("batch")));
    // The chosen name "batch" had no extension, so ".SQL" was added, and path holds the name
    // really written. A name that has one, such as "copy.sql" further down, is used as it is.
    EXPECT_EQ(dialog.path, dir_.File("batch.SQL"));
    EXPECT_EQ(dialog.executeAfterSave, 1);
    EXPECT_EQ(test_support::ReadFile(dialog.path), "select 1;\r\nselect 2;");
}

TEST_F(SqlFileDialogTest, CancelledSaveWritesNothingAndAFailedOneGivesNull) {
    CSqlFileDlg dialog(nullptr, &shell_, "/prog");
    dialog.InitDialog();
    dialog.m_pEditor->AddText("select 1");
    wxTEST_DIALOG(dialog.Save(), ExpectDialog<wxFileDialog>(
                                     [](wxFileDialog*) { return static_cast<int>(wxID_CANCEL); }));
    EXPECT_EQ(dialog.path, "");
    EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));

    // A folder of that name: the replacement is confirmed, and the write fails.
    std::filesystem::create_directory(dir_.File("x.sql"));
    // The answers are used in the order given: the file dialog, the question about replacing, then
    // the error message. A dialog that is missing or out of order fails the case.
    wxTEST_DIALOG(dialog.Save(), SaveAs(dir_.File("x.sql")),
                  ExpectDialog<wxMessageDialogBase>(
                      [](wxMessageDialogBase*) { return static_cast<int>(wxID_YES); }),
                  Message("There was an error while saving the file !"));
    // After a failed save path holds the four letters NULL, not an empty string. A cancelled save
    // leaves it empty, so a caller can tell the two apart. RunSqlFile takes "NULL" as a file name
    // it cannot read, as RunSqlFileMessagesInTheirOrder shows.
    EXPECT_EQ(dialog.path, "NULL");
}

TEST_F(SqlFileDialogTest, SaveButtonClosesWithOkInEveryCase) {
    CSqlFileDlg dialog(nullptr, &shell_, "/prog");
    dialog.CallAfter([&dialog] {
        // Only the inner file dialog is answered by the hook. The SQL file dialog itself runs its
        // real modal loop, which was entered before this hook was in place.
        wxTEST_DIALOG(Click(dialog.FindWindow(dialogs::kIdOk)),
                      ExpectDialog<wxFileDialog>(
                          [](wxFileDialog*) { return static_cast<int>(wxID_CANCEL); }));
    });
    // OK comes back although nothing was saved, so the return value does not tell a caller whether
    // there is a file; path does.
    EXPECT_EQ(dialog.RunModal(), dialogs::kIdOk);
}

TEST_F(SqlFileDialogTest, LoadsUpTo65529BytesAndHandsLongerFilesToTheShell) {
    std::string bytes = "select 'Z\xC3\xBCrich';\r\n";  // kept byte for byte
    // Pads the text to exactly 65529 bytes, the largest size that is loaded. The second file has
    // one byte more, 65530, and goes to the shell.
    bytes.resize(65529, 'x');
    WriteBytes(dir_.File("small.sql"), bytes);
    WriteBytes(dir_.File("large.sql"), bytes + "x");
    {
        CSqlFileDlg dialog(nullptr, &shell_, "/prog");
        dialog.path = dir_.File("small.sql");
        dialog.loadFile = 1;
        dialog.InitDialog();
        EXPECT_EQ(dialog.text, bytes);
        // The raw call returns the editor's UTF-8 bytes unconverted, so the two bytes of the "ü"
        // and the CR LF are compared as they stand in the file.
        const wxCharBuffer raw = dialog.m_pEditor->GetTextRaw();
        EXPECT_EQ(std::string(raw.data(), raw.length()), bytes);
        // Saved back unchanged.
        wxTEST_DIALOG(dialog.Save(), SaveAs(dir_.File("copy.sql")));
        EXPECT_EQ(test_support::ReadFile(dir_.File("copy.sql")), bytes);
    }
    EXPECT_TRUE(shell_.opened.empty());
    {
        CSqlFileDlg dialog(nullptr, &shell_, "/prog");
        dialog.path = dir_.File("large.sql");
        dialog.loadFile = 1;
        dialog.InitDialog();
        EXPECT_EQ(dialog.m_pEditor->GetTextLength(), 0);
    }
    // The directory handed to the shell is the one given to the dialog's constructor, not the
    // folder of the file.
    EXPECT_EQ(shell_.opened, (std::vector<std::string>{dir_.File("large.sql") + " in /prog"}));
}

TEST_F(SqlFileDialogTest, AFileThatIsNoUtf8TextIsNotShownAndNotChanged) {
    struct Case {
        const char* file;
        std::string bytes;
        std::string message;
    };
    // The length is given because the text holds zero bytes, at which a plain literal would end.
    // Two marker bytes and four characters of two bytes make 10. The first zero is byte 4, but the
    // message names byte 1, since 0xFF cannot occur in UTF-8: the first offending byte is the one
    // reported.
    const std::string utf16 = std::string("\xFF\xFEs\0e\0l\0;\0", 10);
    const Case cases[] = {
        {"zero.sql", std::string("select 1;\0rest", 14),
         "The file zero.sql is not loaded into the editor: byte 10 is a zero byte, which a text "
         "of this program never holds (the file may be UTF-16 or binary). The file was not "
         "changed."},
        {"utf16.sql", utf16,
         "The file utf16.sql is not loaded into the editor: byte 1 is not UTF-8, the text of "
         "this program. The file was not changed."},
        {"latin1.sql", "select 'Z\xFCrich';",
         "The file latin1.sql is not loaded into the editor: byte 10 is not UTF-8, the text of "
         "this program. The file was not changed."},
    };
    // Bytes are counted from 1 in the messages. In zero.sql "select 1;" takes bytes 1 to 9, so the
    // zero is byte 10; in latin1.sql "select 'Z" takes 9 as well, so the 0xFC is byte 10.
    for (const Case& c : cases) {
        WriteBytes(dir_.File(c.file), c.bytes);
        CSqlFileDlg dialog(nullptr, &shell_, "/prog");
        dialog.path = dir_.File(c.file);
        dialog.loadFile = 1;
        wxTEST_DIALOG(dialog.InitDialog(), Message(c.message));
        // A refused file leaves both the editor and text empty, with no readable part of it shown,
        // so a later save cannot write a cut-off copy over it.
        EXPECT_EQ(dialog.m_pEditor->GetTextLength(), 0) << c.file;
        EXPECT_EQ(dialog.text, "") << c.file;
        // Saving offers a new name; the file itself stays as it was.
        const std::string other = dir_.File(std::string("new-") + c.file);
        wxTEST_DIALOG(dialog.Save(), SaveAs(other));
        EXPECT_EQ(test_support::ReadFile(dir_.File(c.file)), c.bytes) << c.file;
        EXPECT_EQ(dialog.path, other);
    }

    CSqlFileDlg missing(nullptr, &shell_, "/prog");
    missing.path = dir_.File("missing.sql");
    missing.loadFile = 1;
    wxTEST_DIALOG(missing.InitDialog(), Message("There was an error while opening the file !"));
    EXPECT_EQ(missing.m_pEditor->GetTextLength(), 0);
}

// ---- the frame's actions ----

class AuthoringTest : public MainWindowTest {
  protected:
    // The base runs first, since frame_ is used right after it. A case that needs the message box,
    // as a way to look into a running batch, sets displayErrors back to 1.
    void SetUp() override {
        MainWindowTest::SetUp();
        // A failing statement's own message box is the query runner's; these runs go on
        // without it.
        frame_->displayErrors = 0;
    }
    // The default name is the same each time, so a second call in one case overwrites the first
    // file. That is fine once the run that reads it is over; pass another name to keep both.
    std::string WriteSql(const std::string& bytes, const std::string& name = "f.sql") {
        const std::string path = dir_->File(name);
        WriteBytes(path, bytes);
        return path;
    }
    // The lines the run added to the Extended information box.
    std::vector<std::string> InfoLinesAfter(const std::string& before) {
        // Relies on the box being appended to: before must be the start of the present text, and
        // substr throws if the box has become shorter. The line break that joins old and new text
        // is skipped. With "a" before and "a\nb\nc" now, the result is "b" and "c". If nothing was
        // added the result is one empty line, not an empty list.
        std::string added = InfoText().substr(before.size());
        std::vector<std::string> lines;
        std::size_t at = 0;
        if (!added.empty() && added[0] == '\n') at = 1;
        while (at <= added.size()) {
            const std::size_t nl = added.find('\n', at);
            lines.push_back(added.substr(at, nl == std::string::npos ? nl : nl - at));
            if (nl == std::string::npos) break;
            at = nl + 1;
        }
        return lines;
    }
};

TEST_F(AuthoringTest, RunSqlFileReportsEachStatementAndRefreshesTheTree) {
    ConnectSqlite();
    const std::string status = StatusText();
    const std::string before = InfoText();
    frame_->RunSqlFile(
        WriteSql("create table t (a text);\r\n"
                 "insert into t values ('x;y');\r\n"
                 "select a from t;\r\n"
                 "select nothing from nowhere;\r\n"
                 "drop table missing;\r\n"));
    // One line for each statement in file order. The ";" inside the quoted 'x;y' does not split
    // the insert, and the two failures do not end the run.
    EXPECT_EQ(InfoLinesAfter(before),
              (std::vector<std::string>{
                  "query OK - no records returned", "query OK - no records returned",
                  "query OK - 1\trecords returned", "error in query", "error in query"}));
    EXPECT_EQ(TreeTables(), (std::vector<std::string>{"t"}));
    // The select's result is still in the list although two failing statements came after it:
    // neither got as far as a heading, so neither replaced it.
    EXPECT_EQ(ResultCells(view_->ResultList()),
              (std::vector<std::vector<std::string>>{{"a"}, {"x;y"}}));
    // The status bar and the history belong to Execute SQL.
    EXPECT_EQ(StatusText(), status);
    EXPECT_TRUE(frame_->HistoryEntries().empty());
    EXPECT_EQ(frame_->lastQuery, "");
}

// The tree is read once for a run, at its end, not after each CREATE: the failing statement's
// message box, in the middle of a run of well under a second, sees the tree as it was.
TEST_F(AuthoringTest, TheTreeIsRefreshedOnceForARun) {
    ConnectSqlite();
    RunOnConnection("create table before_run (a integer)");
    // Gives the tree a known content to start from, so an early refresh would show up as a
    // difference in the message box below.
    frame_->FillTableTree();
    frame_->displayErrors = 1;
    std::vector<std::string> during;
    wxTEST_DIALOG(frame_->RunSqlFile(WriteSql("create table a (x integer);\n"
                                              "drop table before_run;\n"
                                              "select nothing from nowhere;\n"
                                              "create table b (y integer);\n")),
                  ExpectDialog<wxMessageDialogBase>([&](wxMessageDialogBase*) {
                      during = TreeTables();
                      return static_cast<int>(wxID_OK);
                  }));
    // By the time of the box table a has been created and before_run dropped, yet the tree still
    // shows the old state.
    EXPECT_EQ(during, (std::vector<std::string>{"before_run"}));
    EXPECT_EQ(TreeTables(), (std::vector<std::string>{"b", "a"}));
}

TEST_F(AuthoringTest, AFailureMidResultLeavesItsRowsAndTheNextResultReplacesThemWhole) {
    ConnectSqlite();
    RunOnConnection("create table n (v integer)");
    for (int i = 1; i <= 5; ++i)
        RunOnConnection("insert into n values (" + std::to_string(i) + ")");
    // abs() of the smallest integer fails on the third row; the value depends on the row and
    // nothing is sorted, so the rows before it arrive first.
    frame_->RunSqlFile(
        WriteSql("select v, 'old' as w from n order by v;\n"
                 "select case when v < 3 then v else abs(-9223372036854775807 - (v >= 3)) end "
                 "as c from n;"));
    // The new heading c has replaced both v and w, and the rows 1 and 2 arrived before the third
    // failed. There v >= 3 counts as 1, so abs() gets -9223372036854775808, whose positive value
    // does not fit in 64 bits. Nothing of the five old rows is left beneath.
    EXPECT_EQ(ResultCells(view_->ResultList()),
              (std::vector<std::vector<std::string>>{{"c"}, {"1"}, {"2"}}));
    EXPECT_EQ(LastInfoLine(), "error in query");

    frame_->RunSqlFile(WriteSql("select v * 10 as t from n where v = 4;"));
    EXPECT_EQ(ResultCells(view_->ResultList()),
              (std::vector<std::vector<std::string>>{{"t"}, {"40"}}));
    EXPECT_EQ(view_->ResultList()->RowCount(), 1);
    // Row 1 held "2" in the result before. Reading past the single new row gives an empty text, so
    // no old cell has survived behind the row count.
    EXPECT_EQ(view_->ResultList()->CellText(1, 0), "");
}

TEST_F(AuthoringTest, TheListStartsEachResultFromNothing) {
    ConnectSqlite();
    frame_->RunSqlFile(WriteSql("select 1 as a, 2 as b union all select 3, 4;"));
    ASSERT_EQ(view_->ResultList()->RowCount(), 2);
    // A new result's start: the old cells are gone before any heading comes.
    CListPresentation list(*view_->ResultList());
    // Calls the presentation in the order a result does: Start, the columns, EndHeader, then
    // Finish. With no row in between, the list ends up with a heading alone.
    list.Start();
    EXPECT_EQ(view_->ResultList()->RowCount(), 0);
    EXPECT_EQ(view_->ResultList()->CellText(0, 0), "");
    list.Column(0, "z");
    list.EndHeader();
    list.Finish();
    EXPECT_EQ(ResultCells(view_->ResultList()), (std::vector<std::vector<std::string>>{{"z"}}));
}

TEST_F(AuthoringTest, ALongRunShowsItsProgressBesidePaneZeroAndRemovesItAtTheEnd) {
    ConnectSqlite();
    frame_->displayErrors = 1;
    const std::string status = StatusText();
    wxStatusBar* bar = frame_->GetStatusBar();
    // Counted before the run, so that the check at the end also catches a leftover label or other
    // child, not just a gauge.
    const std::size_t children = bar->GetChildren().size();
    auto gauges = [bar] {
        int n = 0;
        for (wxWindow* child : bar->GetChildren()) n += dynamic_cast<wxGauge*>(child) ? 1 : 0;
        return n;
    };
    // The two stretches of 20,000 spaces make a file of over 40,000 bytes from three short
    // statements, with the failing one in its middle. The stretch between two semicolons holds no
    // statement and is not counted: the label calls "select nothing" number 2.
    std::string padding(20000, ' ');
    // The failing statement's message box comes while the run is under way.
    int during = -1;
    // Copies are taken inside the message box, because the gauge and the label are gone once
    // RunSqlFile returns.
    std::string statusDuring;
    std::vector<std::string> labelsDuring;
    wxTEST_DIALOG(frame_->RunSqlFile(WriteSql("select 1;" + padding + ";select nothing;" + padding +
                                              ";select 2;")),
                  ExpectDialog<wxMessageDialogBase>([&](wxMessageDialogBase*) {
                      during = gauges();
                      statusDuring = StatusText();
                      for (wxWindow* child : bar->GetChildren()) {
                          if (auto* label = dynamic_cast<wxStaticText*>(child))
                              labelsDuring.push_back(label->GetLabel().utf8_string());
                      }
                      return static_cast<int>(wxID_OK);
                  }));
    EXPECT_EQ(during, 1);
    EXPECT_EQ(statusDuring, status);
    // Beside the gauge, the statement at work: the second, of a file whose count is a guess.
    ASSERT_EQ(labelsDuring.size(), 1u);
    EXPECT_TRUE(labelsDuring[0].starts_with("Statement 2 of about ")) << labelsDuring[0];
    EXPECT_EQ(gauges(), 0);
    EXPECT_EQ(bar->GetChildren().size(), children);
    EXPECT_EQ(StatusText(), status);
}

TEST_F(AuthoringTest, RunSqlFileMessagesInTheirOrder) {
    const std::string before = InfoText();
    // The file does not exist either, but the connection is checked first, so the box is about the
    // data source and nothing is said of the file.
    wxTEST_DIALOG(frame_->RunSqlFile(dir_->File("missing.sql")),
                  Message("You must connect to a datasource first !"));
    ConnectSqlite();
    const std::string connected = InfoText();
    wxTEST_DIALOG(frame_->RunSqlFile("NULL"),
                  Message("There was an error while opening the file !"));
    // The report says which file and why.
    EXPECT_EQ(InfoText(), connected + "\ncould not read NULL: No such file or directory");
}

TEST_F(AuthoringTest, NewTableWhileDisconnectedShowsTheMessageAfterTheDialog) {
    view_->m_strSql = "keep me";
    // Puts m_strSql into the editor, so there is a text that a wrongly delivered statement would
    // overwrite.
    view_->UpdateData(false);
    wxTEST_DIALOG(frame_->NewTable(), PressOk<CNewTableDlg>([](CNewTableDlg& d) {
                      d.m_pTableNameEdit->ChangeValue("t");
                  }),
                  Message("You must connect to a datasource first !"));
    // The new statement is dropped with the message; the user's own text stays.
    EXPECT_EQ(view_->SqlEditor()->GetText(), "keep me");
}

TEST_F(AuthoringTest, NewTableFillsTheEditorAndExecutesWhenAsked) {
    ConnectSqlite();
    wxTEST_DIALOG(frame_->NewTable(), PressOk<CNewTableDlg>([](CNewTableDlg& d) {
                      d.m_pTableNameEdit->ChangeValue("emp");
                  }));
    // Without columns the brackets enclose one empty line. The box for running it was not ticked,
    // so the text goes to the editor and no table appears.
    EXPECT_EQ(view_->SqlEditor()->GetText(), "create table emp\r\n(\r\n\r\n)");
    EXPECT_TRUE(TreeTables().empty());

    wxTEST_DIALOG(
        frame_->NewTable(), ExpectDialog<CNewTableDlg>([](CNewTableDlg* d) {
            d->InitDialog();
            d->m_pTableNameEdit->ChangeValue("emp");
            d->ControlAs<wxCheckBox>(CNewTableDlg::IDC_EXECUTE_AFTER_CREATE)->SetValue(true);
            // The column dialog opens from within the answer to the table dialog, so it needs a
            // nested expectation of its own.
            wxTEST_DIALOG(d->OnAdd(), Column("id", "integer", "", "not null"));
            d->TransferDataFromWindow();
            return dialogs::kIdOk;
        }));
    EXPECT_EQ(view_->m_strSql, "create table emp\r\n(\r\n    id integer not null\r\n)");
    EXPECT_EQ(TreeTables(), (std::vector<std::string>{"emp"}));
    EXPECT_EQ(StatusText(), "Query completed");
}

TEST_F(AuthoringTest, FileNewDispatchesOnTheChoice) {
    ConnectSqlite();
    // Cancel runs nothing.
    wxTEST_DIALOG(SendCommand(ID_FILE_NEW), PressCancel<CNewDlg>());
    // The table choice shows the table dialog.
    wxTEST_DIALOG(SendCommand(ID_FILE_NEW), ExpectDialog<CNewDlg>([](CNewDlg* d) {
                      // Sets the member a picture button would set; the buttons themselves are
                      // covered by the NewDialog cases.
                      d->choice = 1;
                      return dialogs::kIdOk;
                  }),
                  PressCancel<CNewTableDlg>());
    // The SQL file choice: saved, then run because the box is ticked.
    const std::string path = dir_->File("made.sql");
    wxTEST_DIALOG(SendCommand(ID_FILE_NEW), ExpectDialog<CNewDlg>([](CNewDlg* d) {
                      d->choice = 2;
                      return dialogs::kIdOk;
                  }),
                  ExpectDialog<CSqlFileDlg>([path](CSqlFileDlg* d) {
                      d->InitDialog();
                      EXPECT_EQ(d->loadFile, 0);
                      d->m_pEditor->SetText("create table made (a int);\r\nselect 1;");
                      d->ControlAs<wxCheckBox>(CSqlFileDlg::IDC_EXECUTE_AFTER_SAVE)->SetValue(true);
                      // Saving from inside the answer writes the file and sets path. The frame
                      // then runs that file once the dialog has returned OK with the box ticked.
                      wxTEST_DIALOG(d->Save(), SaveAs(path));
                      return dialogs::kIdOk;
                  }));
    EXPECT_EQ(test_support::ReadFile(path), "create table made (a int);\r\nselect 1;");
    EXPECT_EQ(TreeTables(), (std::vector<std::string>{"made"}));
    EXPECT_EQ(LastInfoLine(), "query OK - 1\trecords returned");
}

// The output of a shell command.
std::string Capture(const std::string& command) {
    // Collects standard output only. A command that cannot be started gives an empty text, and the
    // exit status is not looked at, so callers need a check on the content.
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
        ::pclose(p);
    }
    return out;
}

// A dump of 20,000 rows that sqlite3 itself wrote (one BEGIN ... COMMIT, short INSERTs, quotes
// and a ";" inside values), opened as File Open does and answered Yes: every statement gets its
// report line, and the database holds what sqlite3 makes of the same file.
TEST_F(AuthoringTest, ADumpOfTwentyThousandInsertsInOneTransactionRunsWhole) {
    const std::string source = dir_->File("source.db");
    const std::string dump = dir_->File("dump.sql");
    // Needs the sqlite3 program on the path. The first call fills the source database, the second
    // writes its dump; && makes a failure of either one fail the assertion.
    ASSERT_EQ(std::system(("sqlite3 '" + source +
                           "' \"create table t (id integer primary key, name text, v real); "
                           "with recursive n(i) as (select 1 union all select i + 1 from n "
                           "where i < 20000) insert into t select i, 'it''s; row ' || i, "
                           "i / 4.0 from n;\" && sqlite3 '" +
                           source + "' .dump > '" + dump + "'")
                              .c_str()),
              0);
    // What sqlite3 makes of the file.
    const std::string theirs = dir_->File("theirs.db");
    ASSERT_EQ(std::system(("sqlite3 '" + theirs + "' < '" + dump + "'").c_str()), 0);

    const std::string ours = ConnectSqlite("ours.db");
    const std::string before = InfoText();
    wxTEST_DIALOG(frame_->OpenChosenFile(dump, std::tm{}),
                  ExpectDialog<wxMessageDialogBase>([](wxMessageDialogBase*) { return wxID_YES; }));
    const std::vector<std::string> lines = InfoLinesAfter(before);
    // PRAGMA foreign_keys=OFF, BEGIN TRANSACTION, CREATE TABLE, the INSERTs, COMMIT.
    ASSERT_EQ(lines.size(), 20004u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // ASSERT ends the case at the first wrong line, where EXPECT could print up to 20,004
        // failures.
        ASSERT_EQ(lines[i], "query OK - no records returned") << "line " << i;
    }
    // Closes the program's connection before sqlite3 opens the same database file.
    frame_->OnDisconnect();
    const std::string theirRows = Capture("sqlite3 '" + theirs + "' .dump");
    EXPECT_EQ(Capture("sqlite3 '" + ours + "' .dump"), theirRows);
    // Guards the comparison above, which two empty outputs would also pass. Row 20000 has 20000 /
    // 4.0 = 5000.0 as its last value.
    EXPECT_NE(theirRows.find("INSERT INTO t VALUES(20000,'it''s; row 20000',5000.0);"),
              std::string::npos);
    // The sum of 1 to 20000 is 20000 * 20001 / 2 = 200010000, so no row is missing or doubled.
    EXPECT_EQ(Capture("sqlite3 '" + ours + "' 'select count(*), sum(id) from t'"),
              "20000|200010000\n");
}

TEST_F(AuthoringTest, RunSqlFileOnPostgres) {
    REQUIRE_TEST_SERVERS();
    Connect("Provider=PostgreSQL;Data Source=" + test_support::Env("TARVOLENT_PG_CONNINFO") + ";");
    // The server is shared, so the name must not meet that of another run. The file's last
    // statement drops the table again.
    const std::string table = test_support::UniqueName("sqlfile");
    const std::string before = InfoText();
    frame_->RunSqlFile(WriteSql("create table " + table + " (a text);\n" + "insert into " + table +
                                " values ('a;b'), ($$c;d$$);\n" + "select a from " + table +
                                " order by a;\n" + "select * from nowhere_at_all;\n" +
                                "drop table " + table + ";\n"));
    // The semicolons in 'a;b' and in the dollar-quoted $$c;d$$ split nothing: five statements give
    // five lines. The drop succeeds after the failed select, which PostgreSQL would refuse if both
    // were in one open transaction.
    EXPECT_EQ(
        InfoLinesAfter(before),
        (std::vector<std::string>{
            "query OK - no records returned", "query OK - no records returned",
            "query OK - 2\trecords returned", "error in query", "query OK - no records returned"}));
}

// The window runs each statement on its worker: the data of a COPY reaches the server from
// there, read from the file while the statement runs.
TEST_F(AuthoringTest, RunSqlFileCopiesDataOnPostgres) {
    REQUIRE_TEST_SERVERS();
    Connect("Provider=PostgreSQL;Data Source=" + test_support::Env("TARVOLENT_PG_CONNINFO") + ";");
    const std::string table = test_support::UniqueName("sqlfile_copy");
    // Each data line has a ";" and a "$$" in it. Read as SQL, these would end a statement or open
    // a quoted text, so the rows arrive whole only if the lines up to "\." are passed on as data.
    std::string data;
    for (int i = 0; i < 20000; ++i)
        data += std::to_string(i) + "\tline; $$ " + std::to_string(i) + "\n";
    const std::string before = InfoText();
    frame_->RunSqlFile(WriteSql("\\restrict key\ncreate table " + table + " (a int, b text);\n" +
                                "COPY " + table + " (a, b) FROM stdin;\n" + data + "\\.\n" +
                                "select count(*), sum(a) from " + table + ";\n" + "drop table " +
                                table + ";\n\\unrestrict key\n"));
    // The two backslash commands of the client are reported as skipped, not sent. The COPY counts
    // its 20,000 rows as records, and the select after it gets its own line, so reading went on
    // correctly after the data.
    EXPECT_EQ(InfoLinesAfter(before),
              (std::vector<std::string>{
                  "client command skipped - \\restrict", "query OK - no records returned",
                  "query OK - 20000\trecords returned", "query OK - 1\trecords returned",
                  "query OK - no records returned", "client command skipped - \\unrestrict"}));
    EXPECT_EQ(view_->ResultList()->GetItemText(0, 0).utf8_string(), "20000");
    // The numbers run from 0 to 19999, and 19999 * 20000 / 2 = 199990000.
    EXPECT_EQ(view_->ResultList()->GetItemText(0, 1).utf8_string(), "199990000");
}
