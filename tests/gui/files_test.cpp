// The file commands in the real window: Settings, the history's list files and their map,
// connection files, table definition files, File Open and the Save command.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/stc/stc.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <filesystem>
#include <fstream>

#include "dialog_answers.h"
#include "dialogs/save_item_dlg.h"
#include "dialogs/settings_dlg.h"
#include "dialogs/sql_file_dlg.h"
#include "dialogs/user_password_dlg.h"
#include "files/settings.h"
#include "frame/history_list.h"
#include "gui_test_support.h"
#include "platform/clock.h"
#include "platform/input_file.h"
#include "resources/command_table.h"
#include "session/connect_workflow.h"
#include "view/result_list.h"

using namespace gui_test;
using namespace resources;

namespace {

using Entries = std::vector<std::string>;

// Boxes are compared by exact text, so the blank before the "!" and the line break belong to the
// expected value.
const char kConnectFirst[] =
    "You are not connected to any data source !\nPlease connect first and then try.";
// This text covers more than reading: the tests also expect it when the last query, a connection
// or a single table structure cannot be written.
const char kOpenError[] = "There was an error while opening the file !";
// Expected from the two commands that save a whole set: all queries, and all table structures when
// one of them could not be read.
const char kSaveError[] = "There was an error while saving the file !";

// Binary mode keeps "\r\n" and zero bytes exactly as given. An existing file is replaced, not
// appended to, and the temporary stream is closed at the end of the statement, so the next line of
// a test can already read the file.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Picks `path` in the file dialog; `check` sees the dialog first.
ExpectDialog<wxFileDialog> ChooseFile(const std::string& path,
                                      std::function<void(wxFileDialog*)> check = {}) {
    // Path and check are captured by value because the handler runs later, when the program opens
    // the dialog and this function has long returned.
    return ExpectDialog<wxFileDialog>([path, check](wxFileDialog* d) {
        // An empty std::function throws when called, so the default argument has to be skipped
        // here.
        if (check) check(d);
        // The path is set after the check has run; the other way round, a check on the suggested
        // file name would see the test's own path.
        SetFileDialogPath(d, path);
        return static_cast<int>(wxID_OK);
    });
}

// Answers the file dialog with Cancel and leaves its path alone, so a test can show that a command
// stops there.
ExpectDialog<wxFileDialog> CancelFile() {
    return ExpectDialog<wxFileDialog>([](wxFileDialog*) { return static_cast<int>(wxID_CANCEL); });
}

// A message box with exactly `text`, answered with OK.
ExpectDialog<wxMessageDialogBase> Message(const std::string& text, bool icon = true) {
    // The text must match as a whole, and the title must be the application's. With icon false the
    // information icon must be absent, as in the box that shows only the path written.
    return ExpectDialog<wxMessageDialogBase>([text, icon](wxMessageDialogBase* d) {
        EXPECT_EQ(d->GetMessage().utf8_string(), text);
        EXPECT_EQ(d->GetTitle().utf8_string(), LoadString(IDS_APP_TITLE));
        EXPECT_EQ((d->GetMessageDialogStyle() & wxICON_INFORMATION) != 0, icon) << text;
        return static_cast<int>(wxID_OK);
    });
}

// A box that must not come.
ExpectDialog<wxMessageDialogBase> NoMessage() {
    // The handler records a failure if a box does come, and answers it with OK so that the test
    // runs on instead of waiting for a user.
    static const ExpectDialog<wxMessageDialogBase> unexpected([](wxMessageDialogBase* d) {
        ADD_FAILURE() << "unexpected message: " << d->GetMessage().utf8_string();
        return static_cast<int>(wxID_OK);
    });
    // Optional lets the expectation go unmet, which is the good case here. Without it
    // wxTEST_DIALOG would fail because no box came.
    return unexpected.Optional();
}

// Adds readers for the state the tests compare: the settings file on disk, the editor's text and
// the strings in the history list. The window, its view, its document and the temporary directory
// come from MainWindowTest and exist before a test body starts.
class FilesTest : public MainWindowTest {
  protected:
    // Reads the disk on each call, so it shows what the last command really wrote and not what the
    // frame holds in memory.
    std::string Ini() const { return test_support::ReadFile(dir_->File("TARVOLENT.INI")); }
    std::string Editor() const { return view_->SqlEditor()->GetText().utf8_string(); }
    // Takes the strings from the control itself, so that a test can compare them with the frame's
    // HistoryEntries and notice if the two drift apart.
    Entries ListShown() const {
        Entries out;
        for (unsigned i = 0; i < frame_->HistoryList()->GetCount(); ++i)
            out.push_back(frame_->HistoryList()->GetString(i).utf8_string());
        return out;
    }
    // The text ends with ";" so that a test can append further pairs directly, such as
    // "PWD=secret". The data source lies in the test's own directory, which keeps databases of
    // different tests apart.
    std::string SqliteConnection(const std::string& file = "test.db") const {
        return "Provider=SQLite;Data Source=" + dir_->File(file) + ";";
    }
};

// ---- Settings ----

TEST_F(FilesTest, SettingsOkAppliesAndWritesAllNineKeys) {
    // The frame was created before this file existed, so it still has its defaults. The file is
    // here to be rewritten: a comment line, a section and one key with a useless value.
    WriteBytes(dir_->File("TARVOLENT.INI"), "; mine\r\n[SETTINGS]\r\nMAX_RECORDS=junk\r\n");
    // Remembered so that the check after OK holds whichever way the list started.
    const bool listShown = view_->ResultList()->IsShown();
    wxTEST_DIALOG(SendCommand(ID_SETTINGS), PressOk<CSettingsDlg>([](CSettingsDlg& d) {
                      // The dialog opens with the frame's values.
                      EXPECT_TRUE(d.ControlAs<wxCheckBox>(1039)->GetValue());
                      // 1049 and 1053 belong to the output choice, 1062 and 1063 to the font
                      // choice. Selecting 1053 and 1063 below therefore changes both groups,
                      // giving outputDevice 3 and fontType 0.
                      EXPECT_TRUE(d.ControlAs<wxRadioButton>(1049)->GetValue());
                      EXPECT_TRUE(d.ControlAs<wxRadioButton>(1062)->GetValue());
                      EXPECT_EQ(d.ControlAs<wxTextCtrl>(1047)->GetValue(), "70");
                      EXPECT_EQ(d.ControlAs<wxTextCtrl>(1048)->GetValue(), "40");
                      d.ControlAs<wxCheckBox>(1040)->SetValue(false);
                      d.ControlAs<wxCheckBox>(1054)->SetValue(false);
                      d.ControlAs<wxRadioButton>(1053)->SetValue(true);
                      d.ControlAs<wxRadioButton>(1063)->SetValue(true);
                      // ChangeValue sets the text without sending a text event, so only the OK
                      // path can carry the value into the frame.
                      d.ControlAs<wxTextCtrl>(1047)->ChangeValue("");
                      d.ControlAs<wxTextCtrl>(1048)->ChangeValue("7");
                  }));
    EXPECT_EQ(frame_->autoSave, 0);
    EXPECT_EQ(frame_->autoShowText, 0);
    EXPECT_EQ(frame_->outputDevice, 3);
    EXPECT_EQ(frame_->fontType, 0);
    EXPECT_EQ(frame_->maxRecords, 0);  // an emptied edit gives 0
    EXPECT_EQ(frame_->maxDataLength, 7);
    // The view holds its own copy of both limits, so OK has to reach it as well as the frame.
    EXPECT_EQ(view_->MaxRecords(), 0);
    EXPECT_EQ(view_->MaxDataLength(), 7);
    // File changes no visibility at once.
    EXPECT_EQ(view_->ResultList()->IsShown(), listShown);
    // Comparing the whole file shows how it is updated: the comment line survives, MAX_RECORDS is
    // replaced where it stood, and the eight missing keys follow it in a fixed order with CRLF
    // ends.
    EXPECT_EQ(Ini(),
              "; mine\r\n[SETTINGS]\r\nMAX_RECORDS=0\r\nAUTO_LOAD=TRUE\r\nAUTO_SAVE=FALSE\r\n"
              "AUTO_EXECUTE=TRUE\r\nMAX_DATA_LENGTH=7\r\nOUTPUT_DEVICE=FILE\r\n"
              "AUTO_SHOW_TEXT=NO\r\nDISPLAY_ERRORS=YES\r\nFONT_TYPE=VAR\r\n");

    // Text shows the text box and hides the list.
    wxTEST_DIALOG(SendCommand(ID_SETTINGS), PressOk<CSettingsDlg>([](CSettingsDlg& d) {
                      // The second dialog must open with what the first OK stored, which closes
                      // the circle from controls to frame and back to controls.
                      EXPECT_TRUE(d.ControlAs<wxRadioButton>(1053)->GetValue());
                      EXPECT_TRUE(d.ControlAs<wxRadioButton>(1063)->GetValue());
                      d.ControlAs<wxRadioButton>(1050)->SetValue(true);
                  }));
    EXPECT_EQ(frame_->outputDevice, 2);
    // Unlike the change to File above, device 2 swaps the two result windows at once, so both
    // sides are checked.
    EXPECT_TRUE(view_->ResultText()->IsShown());
    EXPECT_FALSE(view_->ResultList()->IsShown());
}

TEST_F(FilesTest, SettingsCancelChangesNothing) {
    wxTEST_DIALOG(SendCommand(ID_SETTINGS), PressCancel<CSettingsDlg>());
    // This also shows that starting the window writes no settings file; the first one appears with
    // a Settings OK or another save.
    EXPECT_FALSE(std::filesystem::exists(dir_->File("TARVOLENT.INI")));
    EXPECT_EQ(frame_->maxRecords, 70);
    // A limit longer than its edit allows keeps the dialog open.
    wxTEST_DIALOG(SendCommand(ID_SETTINGS), ExpectDialog<CSettingsDlg>([](CSettingsDlg* d) {
                      // The handler runs in place of the modal loop, so the dialog would not be
                      // filled from the frame unless InitDialog is called here.
                      d->InitDialog();
                      // Lifts the control's own length limit so that five characters get in and
                      // the dialog's check has to refuse them itself.
                      d->ControlAs<wxTextCtrl>(1047)->SetMaxLength(0);
                      d->ControlAs<wxTextCtrl>(1047)->ChangeValue("12345");
                      EXPECT_FALSE(d->TransferDataFromWindow());
                      return static_cast<int>(wxID_CANCEL);
                  }),
                  ExpectDialog<wxMessageDialogBase>([](wxMessageDialogBase*) { return wxID_OK; }));
    EXPECT_EQ(frame_->maxRecords, 70);
}

TEST_F(FilesTest, SettingsAreReadAtCreationAndTheViewReadsItsLimits) {
    // Lower case section, keys and values and bare "\n" line ends must all be understood. "12abc"
    // gives 12, because the leading digits count and the rest is ignored.
    WriteBytes(dir_->File("TARVOLENT.INI"),
               "[settings]\nauto_load=false\nMAX_RECORDS=12abc\nMAX_DATA_LENGTH=5\n"
               "OUTPUT_DEVICE=text\nFONT_TYPE=var\nDISPLAY_ERRORS=no\n");
    // Declared before the frame and handed to it, so the document must outlive the window; see the
    // wait at the end.
    CBrindlexDoc doc;
    auto* frame = new CMainFrame(doc, dir_->path().string(), BuiltHelpBook());
    ASSERT_TRUE(frame->Create());
    // The view's limits are checked only after this call, which the test has to make itself for a
    // frame it created by hand.
    frame->GetActiveView()->OnInitialUpdate();
    EXPECT_EQ(frame->autoLoad, 0);
    // AUTO_SAVE is not in the file, so the default of 1 stays. A partial file changes only the
    // keys it names.
    EXPECT_EQ(frame->autoSave, 1);
    EXPECT_EQ(frame->maxRecords, 12);
    EXPECT_EQ(frame->maxDataLength, 5);
    EXPECT_EQ(frame->outputDevice, 2);
    EXPECT_EQ(frame->fontType, 0);
    EXPECT_EQ(frame->displayErrors, 0);
    // No list file is stored as the four letters "NULL", not as an empty string or a null pointer.
    // The tests compare with this text throughout.
    EXPECT_EQ(frame->currentListFile, "NULL");
    EXPECT_EQ(frame->GetActiveView()->MaxRecords(), 12);
    EXPECT_EQ(frame->GetActiveView()->MaxDataLength(), 5);
    frame->Destroy();
    // Destroy only schedules the deletion of a top level window. Returning before it is gone would
    // end the document's life while the frame can still use it.
    WaitUntilGone(frame);
}

TEST_F(FilesTest, MissingProgramDirectoryKeepsSettingsInMemory) {
    CBrindlexDoc doc;
    // The directory "gone" is never created, so there is nothing to read at the start and nowhere
    // to write on OK.
    auto* frame = new CMainFrame(doc, dir_->File("gone"), BuiltHelpBook());
    ASSERT_TRUE(frame->Create());
    frame->GetActiveView()->OnInitialUpdate();
    EXPECT_EQ(frame->maxRecords, 70);
    // Only the Settings dialog is listed, so a message about the failed write would count as an
    // unexpected dialog and fail the test.
    wxTEST_DIALOG(frame->OnSettings(), PressOk<CSettingsDlg>([](CSettingsDlg& d) {
                      d.ControlAs<wxTextCtrl>(1047)->ChangeValue("9");
                  }));
    EXPECT_EQ(frame->maxRecords, 9);
    EXPECT_EQ(frame->GetActiveView()->MaxRecords(), 9);
    frame->Destroy();
    WaitUntilGone(frame);
}

// ---- Query lists ----

TEST_F(FilesTest, SaveButtonAsksOnceThenWritesTheKnownFile) {
    ConnectSqlite();
    // The queries are run out of order, and the third in capitals, so that the saved file shows
    // the sorting.
    ExecuteInEditor("select 2");
    ExecuteInEditor("select 1");
    ExecuteInEditor("SELECT 3");
    ASSERT_EQ(frame_->historyChanged, 1);
    const std::string path = dir_->File("mine");
    // The button asks for a name only because currentListFile is still "NULL"; the second click
    // further down finds a path there.
    wxTEST_DIALOG(Click(frame_->SaveButton()), ChooseFile(path, [](wxFileDialog* d) {
                      EXPECT_EQ(d->GetFilename(), "list1");
                      EXPECT_EQ(d->GetWildcard(),
                                "SQL List files (*.lst)|*.lst|SQL command files (*.sql)|*.sql|"
                                "Text files (*.txt)|*.txt|All Files (*.*)|*.*");
                  }));
    // ".LST" is added to a name without extension. The order ignores case: by byte values "SELECT
    // 3" would come first. Entries are separated by CRLF, with none after the last.
    EXPECT_EQ(test_support::ReadFile(path + ".LST"), "select 1\r\nselect 2\r\nSELECT 3");
    EXPECT_EQ(frame_->currentListFile, path + ".LST");
    EXPECT_EQ(frame_->historyChanged, 0);
    // The map's key is the connection string with "$" in place of "=", since the first "=" of an
    // ini line ends the key. So "Provider=SQLite" is stored as "Provider$SQLite".
    EXPECT_NE(Ini().find("[CONNECTION_LIST_MAP]\r\nProvider$SQLite;Data Source$" +
                         dir_->File("test.db") + ";=" + path + ".LST\r\n"),
              std::string::npos)
        << Ini();
    // The next SAVE writes the known file without a dialog, and leaves historyChanged set.
    ExecuteInEditor("select 0");
    // NoMessage covers message boxes, and a file dialog would fail too because none is listed.
    wxTEST_DIALOG(Click(frame_->SaveButton()), NoMessage());
    EXPECT_EQ(test_support::ReadFile(path + ".LST"),
              "select 0\r\nselect 1\r\nselect 2\r\nSELECT 3");
    EXPECT_EQ(frame_->historyChanged, 1);
}

TEST_F(FilesTest, AllQueriesToAnSqlPathWritesTheLstFileOnce) {
    ConnectSqlite();
    ExecuteInEditor("select 1");
    const std::string chosen = dir_->File("list.sql");
    const std::string written = dir_->File("list.LST");
    // The order of the boxes is part of the check: the choice of a file, the explanation naming
    // the chosen path, then a box with just the written path and no icon. The trailing NoMessage
    // catches a fourth one.
    wxTEST_DIALOG(SendCommand(ID_SAVE_ALL_QUERIES), ChooseFile(chosen),
                  Message("Only .LST and TXT files can be used for saving session query lists "
                          "!\nTherefore the file : " +
                          chosen +
                          " was not saved as an .SQL file. Instead it has been saved with .LST "
                          "extension."),
                  Message(written, false), NoMessage());
    EXPECT_EQ(test_support::ReadFile(written), "select 1");
    EXPECT_FALSE(std::filesystem::exists(chosen));
    EXPECT_EQ(frame_->currentListFile, written);
    // The map must point to the file that exists, list.LST, and not to the chosen list.sql, or the
    // next connect would load nothing.
    EXPECT_NE(Ini().find("=" + written + "\r\n"), std::string::npos);
    // Later saves go to the .LST file with no more boxes.
    wxTEST_DIALOG(frame_->SaveHistory(), NoMessage());
}

TEST_F(FilesTest, AllQueriesFailureAndCancel) {
    ConnectSqlite();
    ExecuteInEditor("select 1");
    // A directory in the file's place: the file cannot be written.
    std::filesystem::create_directory(dir_->File("x.lst"));
    // The path already exists, so a question comes first; Yes goes on to the write, which then
    // fails on the directory.
    wxTEST_DIALOG(SendCommand(ID_SAVE_ALL_QUERIES), ChooseFile(dir_->File("x.lst")),
                  ExpectDialog<wxMessageDialogBase>([](wxMessageDialogBase*) { return wxID_YES; }),
                  Message(kSaveError));
    EXPECT_EQ(frame_->historyChanged, 0);
    // A path that could not be written must not become the current file, or later saves would go
    // there without asking.
    EXPECT_EQ(frame_->currentListFile, "NULL");
    ExecuteInEditor("select 2");
    wxTEST_DIALOG(SendCommand(ID_SAVE_ALL_QUERIES), CancelFile());
    EXPECT_EQ(frame_->historyChanged, 0);
}

TEST_F(FilesTest, LastQueryIsWrittenAsItIs) {
    // No connection needed; nothing executed gives an empty file.
    wxTEST_DIALOG(SendCommand(ID_SAVE_LAST_QUERY), ChooseFile(dir_->File("q"), [](wxFileDialog* d) {
                      EXPECT_EQ(d->GetFilename(), "new query");
                  }));
    // The name "q" becomes "q.LST". The file is created even though there is no query to put into
    // it.
    EXPECT_EQ(test_support::ReadFile(dir_->File("q.LST")), "");
    ConnectSqlite();
    ExecuteInEditor("select\r\n  1");
    wxTEST_DIALOG(SendCommand(ID_SAVE_LAST_QUERY), ChooseFile(dir_->File("q.sql")));
    // The line break and the two blanks after it come back as one blank, so the file holds a
    // one-line form of what was typed. Unlike the list of all queries, a single query may keep the
    // extension .sql.
    EXPECT_EQ(test_support::ReadFile(dir_->File("q.sql")), "select 1");
    // A single query is not the list of a connection, so saving it leaves the map alone.
    EXPECT_EQ(Ini().find("q.sql"), std::string::npos);
    std::filesystem::create_directory(dir_->File("d.lst"));
    wxTEST_DIALOG(SendCommand(ID_SAVE_LAST_QUERY), ChooseFile(dir_->File("d.lst")),
                  ExpectDialog<wxMessageDialogBase>([](wxMessageDialogBase*) { return wxID_YES; }),
                  Message(kOpenError));
}

TEST_F(FilesTest, MappedListLoadsAfterAConnectFile) {
    const std::string list = dir_->File("sales.lst");
    // One file with several edge cases: an empty line that counts as an entry, "select A" and
    // "select a" that must both survive as separate entries, entries out of order, and a line of
    // 2500 characters that must not be cut.
    WriteBytes(list, "select b\r\nselect A\r\n\r\nselect a\r\n" + std::string(2500, 'x'));
    // The file holds a password pair, which stays out of the key (and with it the ";" before
    // it).
    WriteBytes(dir_->File("TARVOLENT.INI"), "[CONNECTION_LIST_MAP]\r\n" +
                                                std::string("Provider$SQLite;Data Source$") +
                                                dir_->File("test.db") + "=" + list + "\r\n");
    WriteBytes(dir_->File("c.cnn"), SqliteConnection() + "PWD=secret");
    // Set by hand so that the check for 0 below proves that loading the list clears it.
    frame_->historyChanged = 1;
    // Cancel in the password prompt does not stop the connect; it goes on with the text of the
    // file as it stands.
    wxTEST_DIALOG(frame_->OpenConnectionFile(dir_->File("c.cnn"), CurrentLocalTime()),
                  PressCancel<CUserPasswordDlg>());
    ASSERT_EQ(doc_->m_bConnected, 1);
    EXPECT_EQ(frame_->currentListFile, list);
    EXPECT_EQ(frame_->historyChanged, 0);
    const Entries expected = {"", "select A", "select a", "select b", std::string(2500, 'x')};
    EXPECT_EQ(frame_->HistoryEntries(), expected);
    // The control must show the same strings in the same order as the frame holds, including the
    // empty entry and the very long one.
    EXPECT_EQ(ListShown(), expected);
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // a prefix; the rest of the title is not compared.
    EXPECT_EQ(frame_->GetTitle().utf8_string().rfind("Connected to : ", 0), 0u);
}

TEST_F(FilesTest, NoMappingOrAutoLoadOffLeavesTheHistory) {
    ConnectSqlite();
    ExecuteInEditor("select 1");
    // The connection has no entry in the map, so the load must do nothing at all, and the query
    // just run stays.
    frame_->LoadMappedQueryList(doc_->m_strConnection);
    EXPECT_EQ(frame_->HistoryEntries(), Entries{"select 1"});
    WriteBytes(dir_->File("l.lst"), "x");
    WriteBytes(dir_->File("TARVOLENT.INI"),
               "[CONNECTION_LIST_MAP]\r\nDSN$Sales=" + dir_->File("l.lst") +
                   "\r\nDSN$Gone=" + dir_->File("gone.lst") + "\r\n");
    frame_->autoLoad = 0;
    // The mapped file exists and could be loaded, so only the autoLoad switch can be what leaves
    // the history and the current file alone.
    frame_->LoadMappedQueryList("DSN=Sales");
    EXPECT_EQ(frame_->HistoryEntries(), Entries{"select 1"});
    EXPECT_EQ(frame_->currentListFile, "NULL");
    frame_->autoLoad = 1;
    // The password pair is dropped before the lookup: "DSN=Sales;PWD=p" becomes the key
    // "DSN$Sales", which is in the map.
    frame_->LoadMappedQueryList("DSN=Sales;PWD=p");
    EXPECT_EQ(frame_->HistoryEntries(), Entries{"x"});
    // A mapped file that is gone empties the list and stays the current file.
    frame_->LoadMappedQueryList("DSN=Gone");
    EXPECT_TRUE(frame_->HistoryEntries().empty());
    EXPECT_EQ(frame_->currentListFile, dir_->File("gone.lst"));
}

TEST_F(FilesTest, HistoryListOfAHundredThousandEntries) {
    Entries many;
    // The numbers run from 100000 to 199999, all with six digits, so text order equals number
    // order and this vector is already sorted.
    for (int i = 0; i < 100000; ++i) many.push_back("select " + std::to_string(100000 + i));
    WriteBytes(dir_->File("many.lst"), [&] {
        std::string text;
        // Writes the entries backwards, so the loader has to sort them. The index is tested before
        // it is decremented, which lets an unsigned counter stop cleanly after 0. Entry 0 comes
        // last in the file and gets no line end.
        for (std::size_t i = many.size(); i-- > 0;) text += many[i] + (i ? "\r\n" : "");
        return text;
    }());
    ConnectSqlite();
    ASSERT_TRUE(frame_->LoadQueryList(dir_->File("many.lst")));
    CHistoryList* list = frame_->HistoryList();
    EXPECT_EQ(list->GetCount(), 100000u);
    EXPECT_EQ(frame_->HistoryEntries(), many);  // sorted, nothing cut
    list->Popup();
    // The popup opens and closes through events, so its state is polled while events are pumped
    // and not read directly after the call.
    EXPECT_TRUE(PumpUntil([&] { return list->IsPopupShown(); }));
    list->Dismiss();
    EXPECT_TRUE(PumpUntil([&] { return !list->IsPopupShown(); }));
    // A pick puts the entry into the editor; Down on the closed list picks the next one.
    frame_->autoExecute = 0;
    // Entry 41 is 100000 + 41, hence "select 100041". With autoExecute off the pick only fills the
    // editor and runs nothing.
    list->Pick(41);
    EXPECT_EQ(Editor(), "select 100041");
    // The key event is built by hand and given to the list's handler, so the test needs neither
    // keyboard focus nor a real key press.
    wxKeyEvent down(wxEVT_KEY_DOWN);
    down.m_keyCode = WXK_DOWN;
    down.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(down);
    EXPECT_EQ(list->GetSelection(), 42);
    EXPECT_EQ(Editor(), "select 100042");
    // A new entry before the selected one keeps the selection on the same entry.
    frame_->AddToHistory("select 0");
    // "select 0" sorts before "select 100000", so every old entry moves down by one and the
    // selected 42 becomes 43. Keeping the bare index would silently select "select 100041".
    EXPECT_EQ(list->GetSelection(), 43);
    EXPECT_EQ(list->GetValue(), "select 100042");
}

TEST_F(FilesTest, AnSqlPathIsNotLoadedAsAList) {
    ConnectSqlite();
    ExecuteInEditor("select 1");
    WriteBytes(dir_->File("a.sql"), "select 9");
    EXPECT_FALSE(frame_->LoadQueryList(dir_->File("a.sql")));
    // A refused path still empties the list, so a caller cannot count on the old entries after a
    // false result. The reason goes to the info text and not to a box.
    EXPECT_TRUE(frame_->HistoryEntries().empty());
    EXPECT_NE(InfoText().find("file : " + dir_->File("a.sql") +
                              " was not loaded as only .LST files can be loaded as query lists."),
              std::string::npos);
}

TEST_F(FilesTest, DisconnectSavesAChangedHistory) {
    ConnectSqlite();
    // Set by hand so that the disconnect has a known file to write to and need not ask for one.
    frame_->currentListFile = dir_->File("auto.lst");
    ExecuteInEditor("select 1");
    SendCommand(ID_DISCONNECT);
    EXPECT_EQ(test_support::ReadFile(dir_->File("auto.lst")), "select 1");
    // Reset after the save, so that the list of the next connection cannot overwrite the file of
    // this one.
    EXPECT_EQ(frame_->currentListFile, "NULL");
}

// ---- Connection files ----

TEST_F(FilesTest, SaveConnection) {
    // The session is checked before the file dialog opens; otherwise a file dialog would be the
    // first thing to appear here.
    wxTEST_DIALOG(SendCommand(ID_SAVE_CONNECTION), Message(kConnectFirst));
    // The password pair is placed in the middle on purpose, so that removing it has to leave the
    // pairs on both sides intact.
    Connect(SqliteConnection() + "UID=me;PWD=secret;Mode=1");
    const std::string path = dir_->File("c");
    wxTEST_DIALOG(SendCommand(ID_SAVE_CONNECTION), ChooseFile(path, [](wxFileDialog* d) {
                      EXPECT_EQ(d->GetFilename(), "New Connection");
                      EXPECT_EQ(d->GetWildcard(),
                                "Connection (*.cnn)|*.cnn|SQL command files (*.sql)|*.sql|Text "
                                "files (*.txt)|*.txt|All Files (*.*)|*.*");
                  }));
    // Only "PWD=secret;" is cut out: "UID=me;PWD=secret;Mode=1" is saved as "UID=me;Mode=1". The
    // password never reaches the file, while the user name does.
    EXPECT_EQ(test_support::ReadFile(path + ".CNN"), SqliteConnection() + "UID=me;Mode=1");
    std::filesystem::create_directory(dir_->File("d.cnn"));
    wxTEST_DIALOG(SendCommand(ID_SAVE_CONNECTION), ChooseFile(dir_->File("d.cnn")),
                  ExpectDialog<wxMessageDialogBase>([](wxMessageDialogBase*) { return wxID_YES; }),
                  Message(kOpenError));
}

TEST_F(FilesTest, ConnectionFileThatFails) {
    WriteBytes(dir_->File("empty.cnn"), "");
    // An empty file can be read, so the prompt still comes and the failure shows up only in the
    // status line after the connect was tried.
    wxTEST_DIALOG(frame_->OpenConnectionFile(dir_->File("empty.cnn"), CurrentLocalTime()),
                  PressCancel<CUserPasswordDlg>());
    EXPECT_EQ(doc_->m_bConnected, 0);
    EXPECT_EQ(StatusText(), "Error connecting");
    // A missing file fails before there is anything to connect with, so there is a message box and
    // no prompt.
    wxTEST_DIALOG(frame_->OpenConnectionFile(dir_->File("missing.cnn"), CurrentLocalTime()),
                  Message(kOpenError));
}

// ---- Table definition files ----

TEST_F(FilesTest, TableStructureCommands) {
    wxTEST_DIALOG(SendCommand(ID_SAVE_TABLE_STRUCTURE), Message(kConnectFirst));
    wxTEST_DIALOG(SendCommand(ID_SAVE_ALL_TABLE_STRUCTURES), Message(kConnectFirst));
    ConnectSqlite();
    // The declared types set the sizes expected below: 4 for integer, 50 from varchar(50) and 8
    // for double.
    RunOnConnection("create table T (ID integer, NAME varchar(50))");
    RunOnConnection("create table \"two words\" (x double)");
    // The tables were created straight on the connection, so the tree has to be filled again
    // before the save commands can follow it.
    frame_->FillTableTree();
    // Before a table is chosen the name line alone is written, and told as a failure.
    wxTEST_DIALOG(SendCommand(ID_SAVE_TABLE_STRUCTURE),
                  ChooseFile(dir_->File("none"),
                             [](wxFileDialog* d) {
                                 EXPECT_EQ(d->GetFilename(), "");
                                 EXPECT_EQ(
                                     d->GetWildcard(),
                                     "Table definition files (*.tbl)|*.tbl|SQL command files "
                                     "(*.sql)|*.sql|Text files (*.txt)|*.txt|All Files (*.*)|*.*");
                             }),
                  Message(kOpenError));
    // The file stays on disk although the command reported a failure; the name line was written
    // before the missing table was noticed.
    EXPECT_EQ(test_support::ReadFile(dir_->File("none.TBL")), "Table name : \r\n");
    frame_->currentTable = "T";
    wxTEST_DIALOG(
        SendCommand(ID_SAVE_TABLE_STRUCTURE),
        ChooseFile(dir_->File("T"), [](wxFileDialog* d) { EXPECT_EQ(d->GetFilename(), "T"); }));
    // Each column is one line with name, type and size, separated by two tabs and ended by CRLF.
    EXPECT_EQ(test_support::ReadFile(dir_->File("T.TBL")),
              "Table name : T\r\nID\t\tinteger\t\t4\r\nNAME\t\tvarchar\t\t50\r\n");
    wxTEST_DIALOG(SendCommand(ID_SAVE_ALL_TABLE_STRUCTURES),
                  ChooseFile(dir_->File("all"),
                             [](wxFileDialog* d) { EXPECT_EQ(d->GetFilename(), "New Table"); }));
    // In the order of the tree.
    ASSERT_EQ(TreeTables(), (Entries{"two words", "T"}));
    const std::string all = test_support::ReadFile(dir_->File("all.TBL"));
    // Each table is followed by two empty lines, also the last one. The file of a single table
    // above has none.
    EXPECT_EQ(all,
              "Table name : two words\r\nx\t\tdouble\t\t8\r\n\r\n\r\n"
              "Table name : T\r\nID\t\tinteger\t\t4\r\nNAME\t\tvarchar\t\t50\r\n\r\n\r\n");
    // A table dropped behind the tree's back keeps only its name line; the tables after it
    // are written all the same, and the one left out is named.
    RunOnConnection("drop table \"two words\"");
    wxTEST_DIALOG(SendCommand(ID_SAVE_ALL_TABLE_STRUCTURES), ChooseFile(dir_->File("all2")),
                  Message(kSaveError));
    EXPECT_EQ(test_support::ReadFile(dir_->File("all2.TBL")),
              "Table name : two words\r\n\r\n\r\n"
              "Table name : T\r\nID\t\tinteger\t\t4\r\nNAME\t\tvarchar\t\t50\r\n\r\n\r\n");
    // The info line names the table and carries the database's own error text, since the box gives
    // only a general message.
    EXPECT_EQ(LastInfoLine(), "The structure of two words was not saved: no such table: two words");
}

// ---- File Open ----

TEST_F(FilesTest, FileOpenWithoutASession) {
    // The mixed case of "T.Tbl" checks that the kind of a file is found from its extension without
    // regard to case.
    WriteBytes(dir_->File("T.Tbl"), "Table name : T\r\nID\t\tinteger\t\t4\r\n");
    wxTEST_DIALOG(SendCommand(ID_FILE_OPEN), ChooseFile(dir_->File("T.Tbl"), [](wxFileDialog* d) {
                      EXPECT_EQ(d->GetWildcard(),
                                "Connection files (*.cnn)|*.cnn|SQL List files (*.lst)|*.lst|SQL "
                                "command files (*.sql)|*.sql|Text files (*.txt)|*.txt|All Files "
                                "(*.*)|*.*");
                      // Filter 0 is the first in the list, connection files, and no file name is
                      // suggested.
                      EXPECT_EQ(d->GetFilterIndex(), 0);
                      EXPECT_EQ(d->GetFilename(), "");
                  }));
    EXPECT_EQ(Editor(), "Table name : T\r\nID\t\tinteger\t\t4\r\n");
    // A table definition file that cannot be read leaves the editor as it was. (The toolkit's
    // open dialog picks existing files only; a name typed there reaches the same step.)
    wxTEST_DIALOG(frame_->OpenChosenFile(dir_->File("gone.tbl"), CurrentLocalTime()),
                  Message(kOpenError));
    EXPECT_EQ(Editor(), "Table name : T\r\nID\t\tinteger\t\t4\r\n");
    // SQL and list files need a session; the question is not asked and the list untouched.
    frame_->InsertHistoryEntry("kept");
    // A .txt file and a name without extension are treated as query lists, so they need a session
    // just like .lst. Only the one message is listed, so the question about running a .sql file
    // would fail the test.
    for (const char* name : {"a.sql", "l.lst", "l.txt", "noext"}) {
        WriteBytes(dir_->File(name), "select 1");
        wxTEST_DIALOG(SendCommand(ID_FILE_OPEN), ChooseFile(dir_->File(name)),
                      Message(kConnectFirst));
        EXPECT_EQ(frame_->HistoryEntries(), Entries{"kept"}) << name;
    }
    EXPECT_EQ(frame_->currentListFile, "NULL");
    // Cancel does nothing.
    wxTEST_DIALOG(SendCommand(ID_FILE_OPEN), CancelFile());
    // A connection file connects after the prompt.
    WriteBytes(dir_->File("c.cnn"), SqliteConnection());
    platform::SetFixedClock(1000);
    wxTEST_DIALOG(SendCommand(ID_FILE_OPEN), ChooseFile(dir_->File("c.cnn")),
                  PressCancel<CUserPasswordDlg>());
    // The prompt was cancelled and the connection still stands, because the file's own text was
    // enough to connect.
    EXPECT_EQ(doc_->m_bConnected, 1);
    EXPECT_EQ(doc_->m_strConnection, SqliteConnection());
    EXPECT_EQ(StatusText().rfind("Connected to : ", 0), 0u) << StatusText();
}

TEST_F(FilesTest, FileOpenWithASession) {
    ConnectSqlite();
    RunOnConnection("create table T (a integer)");
    ExecuteInEditor("select 1");
    WriteBytes(dir_->File("l.txt"), "select b\r\nselect a");
    wxTEST_DIALOG(SendCommand(ID_FILE_OPEN), ChooseFile(dir_->File("l.txt")));
    // The entries are sorted on loading, so the file's order "select b", "select a" is reversed
    // here.
    EXPECT_EQ(frame_->HistoryEntries(), (Entries{"select a", "select b"}));
    EXPECT_EQ(frame_->currentListFile, dir_->File("l.txt"));
    WriteBytes(dir_->File("noext"), "z\r\n");
    wxTEST_DIALOG(SendCommand(ID_FILE_OPEN), ChooseFile(dir_->File("noext")));
    // The line end after "z" starts one more, empty line, which counts as an entry and sorts
    // first.
    EXPECT_EQ(frame_->HistoryEntries(), (Entries{"", "z"}));
    EXPECT_EQ(frame_->currentListFile, dir_->File("noext"));
    // A list file that cannot be read empties the list silently and is the current file.
    wxTEST_DIALOG(frame_->OpenChosenFile(dir_->File("gone.lst"), CurrentLocalTime()), NoMessage());
    EXPECT_TRUE(frame_->HistoryEntries().empty());
    // The path is kept even though nothing could be read from it, just as with a mapped file that
    // is gone.
    EXPECT_EQ(frame_->currentListFile, dir_->File("gone.lst"));
    // A connection file replaces the open connection.
    WriteBytes(dir_->File("other.cnn"), SqliteConnection("other.db"));
    wxTEST_DIALOG(SendCommand(ID_FILE_OPEN), ChooseFile(dir_->File("other.cnn")),
                  PressCancel<CUserPasswordDlg>());
    EXPECT_EQ(doc_->m_strConnection, SqliteConnection("other.db"));
    // other.db is a new, empty database. An empty tree shows that the table T of the first
    // connection went away with it.
    EXPECT_TRUE(TreeTables().empty());
}

TEST_F(FilesTest, SqlFileRunsOrOpensInTheSqlFileDialog) {
    ConnectSqlite();
    const std::string file = dir_->File("make.sql");
    WriteBytes(file, "create table X (a integer);\r\ninsert into X values (1);\r\n");
    // Builds the expected question with a given answer, so the three runs below check the same
    // text and style and differ only in the button pressed.
    auto question = [](int answer) {
        return ExpectDialog<wxMessageDialogBase>([answer](wxMessageDialogBase* d) {
            EXPECT_EQ(d->GetMessage().utf8_string(),
                      "Do want to excute the file ?\nClicking No will open the file in the SQL "
                      "editor.");
            const long style = d->GetMessageDialogStyle();
            // wxYES_NO is made of two bits, so both must be compared; a plain test for non-zero
            // would accept a box with just one of the buttons. wxCANCEL is a single bit.
            EXPECT_TRUE((style & wxYES_NO) == wxYES_NO && (style & wxCANCEL));
            EXPECT_FALSE(style & (wxICON_INFORMATION | wxICON_WARNING | wxICON_ERROR));
            return answer;
        });
    };
    // Fills the tree again before reading it, so the result reflects what the script did to the
    // database and not an old display.
    auto tables = [this] {
        frame_->FillTableTree();
        return TreeTables();
    };
    // Cancel, and No with Close in the SQL file dialog, run nothing.
    wxTEST_DIALOG(SendCommand(ID_FILE_OPEN), ChooseFile(file), question(wxID_CANCEL));
    // The font setting must reach the SQL file dialog, where it is checked as fixedFont 0.
    frame_->fontType = 0;
    wxTEST_DIALOG(SendCommand(ID_FILE_OPEN), ChooseFile(file), question(wxID_NO),
                  ExpectDialog<CSqlFileDlg>([&](CSqlFileDlg* d) {
                      EXPECT_EQ(d->path, file);
                      EXPECT_EQ(d->loadFile, 1);
                      EXPECT_EQ(d->fixedFont, 0);
                      // Lets the dialog really load the file before it is closed; the check after
                      // it shows that loading alone creates no table.
                      d->InitDialog();
                      return static_cast<int>(wxID_CANCEL);
                  }));
    EXPECT_TRUE(tables().empty());
    // Yes runs its statements.
    wxTEST_DIALOG(SendCommand(ID_FILE_OPEN), ChooseFile(file), question(wxID_YES));
    // The script runs on the open connection, and the tree then shows exactly one new table.
    EXPECT_EQ(tables(), Entries{"X"});
}

TEST_F(FilesTest, CommandLineFileOpensAsFileOpenOpensIt) {
    // The command line route must give the same message as the Open dialog does for the same kind
    // of file.
    wxTEST_DIALOG(frame_->OpenCommandLineFile(dir_->File("missing.cnn")), Message(kOpenError));
    WriteBytes(dir_->File("x.tbl"), "Table name : X");
    frame_->OpenCommandLineFile(dir_->File("x.tbl"));
    EXPECT_EQ(Editor(), "Table name : X");
    WriteBytes(dir_->File("l.lst"), "a");
    wxTEST_DIALOG(frame_->OpenCommandLineFile(dir_->File("l.lst")), Message(kConnectFirst));
}

// ---- Hostile files ----

// A folder, a FIFO and a file over its reader's cap, of each kind File Open and the command
// line open: each is refused at once with the message of its kind and a line that says which
// file and why; the program goes on, with the session, the editor and the history as they were.
TEST_F(FilesTest, HostileFilesOfEveryKindAreRefusedAndTheWindowGoesOn) {
    ConnectSqlite();
    view_->m_strSql = "keep me";
    // Passing false copies the members into the controls, so "keep me" now stands in the editor as
    // if typed.
    view_->UpdateData(false);
    frame_->InsertHistoryEntry("kept");
    const struct {
        const char* extension;
        // One more byte than this value is what the big file of each kind gets, so every reader is
        // tested at its own limit.
        std::uint64_t cap;
    } kinds[] = {{"cnn", platform::kSmallFileCap},
                 {"tbl", platform::kTableDefinitionCap},
                 {"lst", platform::kListFileCap},
                 {"sql", platform::SqlFileCap()}};
    for (const auto& kind : kinds) {
        const std::string folder = dir_->File(std::string("folder.") + kind.extension);
        std::filesystem::create_directory(folder);
        const std::string fifo = dir_->File(std::string("fifo.") + kind.extension);
        // Nobody ever writes to this FIFO. An ordinary open for reading would wait for a writer
        // without end, so the file has to be refused without such an open.
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        const std::string big = dir_->File(std::string("big.") + kind.extension);
        const int fd = ::open(big.c_str(), O_WRONLY | O_CREAT, 0600);
        // Sets the length to one byte over the cap without writing any data, which keeps the test
        // quick even for a large cap. If the open failed, fd is -1 and this assertion stops the
        // test.
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kind.cap + 1)), 0);
        ::close(fd);
        const struct {
            std::string path;
            std::string reason;
        } files[] = {{folder, "it is a folder, not a file"},
                     {fifo, "it is not a regular file"},
                     {big, "it is larger than " + platform::CapText(kind.cap)}};
        for (const auto& file : files) {
            SCOPED_TRACE(file.path);
            const std::string kind_(kind.extension);
            if (kind_ == "lst") {
                // The history goes, as the loader always empties it; no box.
                wxTEST_DIALOG(frame_->OpenChosenFile(file.path, CurrentLocalTime()), NoMessage());
                // Loading a list empties the history even when the file is refused, so the entry
                // is put back for the next round.
                frame_->InsertHistoryEntry("kept");
            } else if (kind_ == "sql") {
                // For SQL files the question comes before the file is read, so Yes has to be
                // answered first and the refusal follows.
                wxTEST_DIALOG(frame_->OpenChosenFile(file.path, CurrentLocalTime()),
                              ExpectDialog<wxMessageDialogBase>(
                                  [](wxMessageDialogBase*) { return static_cast<int>(wxID_YES); }),
                              Message(kOpenError));
            } else {
                wxTEST_DIALOG(frame_->OpenChosenFile(file.path, CurrentLocalTime()),
                              Message(kOpenError));
            }
            // The box names no file, so this line is where the user learns which file was refused
            // and why. It is checked for each kind, also for lists, which show no box.
            EXPECT_EQ(LastInfoLine(), platform::CouldNotReadText(file.path, file.reason));
            EXPECT_EQ(doc_->m_bConnected, 1);
            EXPECT_EQ(Editor(), "keep me");
        }
        // The command line's file: the same, and /dev/zero too.
        wxTEST_DIALOG(frame_->OpenCommandLineFile(fifo), Message(kOpenError));
        // On the command line route fifo.lst is told with a box as well, unlike the silent refusal
        // through OpenChosenFile above.
        EXPECT_EQ(LastInfoLine(), platform::CouldNotReadText(fifo, "it is not a regular file"));
        // The refused folder must still be there, neither removed nor replaced by a file.
        EXPECT_TRUE(std::filesystem::is_directory(folder));
    }
    // This device never reaches an end and has no useful size, so a check of the length alone
    // would not stop a reader; the type of the file has to decide.
    wxTEST_DIALOG(frame_->OpenCommandLineFile("/dev/zero"), Message(kOpenError));
    EXPECT_EQ(LastInfoLine(), platform::CouldNotReadText("/dev/zero", "it is not a regular file"));

    // A zero byte in a line of a connection or table definition file refuses it: the text after
    // it would be lost on the way, and another file or source opened.
    for (const char* name : {"zero.cnn", "zero.tbl"}) {
        const std::string path = dir_->File(name);
        static constexpr char kZero[] = "Provider=SQLite;Data Source=/tmp/a\0.db;";
        // The length is given because a string built from the bare array would end at the zero
        // byte. sizeof counts that byte and the closing terminator, and the minus one drops only
        // the terminator. Cut at the zero, the text would name "/tmp/a" as its source.
        WriteBytes(path, std::string(kZero, sizeof kZero - 1));
        wxTEST_DIALOG(frame_->OpenChosenFile(path, CurrentLocalTime()), Message(kOpenError));
        EXPECT_EQ(LastInfoLine(), platform::CouldNotReadText(path, "line 1 holds a zero byte"));
        EXPECT_EQ(Editor(), "keep me");
    }

    // The SQL file dialog is no exception.
    CSqlFileDlg dialog(frame_, nullptr, dir_->path().string());
    // Uses the FIFO the loop above left in the directory for the kind "sql".
    dialog.path = dir_->File("fifo.sql");
    dialog.loadFile = 1;
    // With loadFile set the file is read during InitDialog, so the box comes from there and the
    // dialog need not be shown.
    wxTEST_DIALOG(dialog.InitDialog(), Message(kOpenError));
    EXPECT_EQ(doc_->m_bConnected, 1);
}

// The settings file as a folder or a FIFO: the window starts with the defaults and says why,
// and a Settings OK leaves the folder or FIFO where it is.
class HostileSettingsFile : public FilesTest, public ::testing::WithParamInterface<bool> {
  protected:
    // The fixture calls this while it sets up the window, so the folder or FIFO is in place before
    // the frame reads its settings. In the test body it would be too late. The frame itself is
    // then built as usual.
    CMainFrame* MakeFrame(CBrindlexDoc& doc, const std::string& dir,
                          const std::string& help) override {
        const std::string ini = dir + "/TARVOLENT.INI";
        // True stands for a folder, false for a FIFO; the test body reads the same parameter to
        // choose the reason and the file type it expects.
        if (GetParam()) {
            std::filesystem::create_directory(ini);
        } else {
            ::mkfifo(ini.c_str(), 0600);
        }
        return FilesTest::MakeFrame(doc, dir, help);
    }
};

TEST_P(HostileSettingsFile, StartsWithTheDefaultsAndSaysWhy) {
    const std::string ini = dir_->File("TARVOLENT.INI");
    EXPECT_EQ(frame_->maxRecords, 70);
    EXPECT_EQ(frame_->outputDevice, 1);
    EXPECT_EQ(LastInfoLine(),
              platform::CouldNotReadText(
                  ini, GetParam() ? "it is a folder, not a file" : "it is not a regular file"));
    // Writing must not wait either: opening a FIFO for writing blocks until somebody reads from
    // it, and nobody does here.
    frame_->SaveSettings();
    // The two checks together prove that the path kept its type. A save that replaced the path
    // with a new file would fail the one that expects true.
    EXPECT_EQ(std::filesystem::is_directory(ini), GetParam());
    EXPECT_EQ(std::filesystem::is_fifo(ini), !GetParam());
}

// Bool yields false and true, so the test above runs once for each kind of obstacle.
INSTANTIATE_TEST_SUITE_P(FolderOrFifo, HostileSettingsFile, ::testing::Bool());

// ---- Save ----

TEST_F(FilesTest, SaveCommandOffersTheFiveItems) {
    // OK without a change saves the connection: without a session, message 32788.
    wxTEST_DIALOG(SendCommand(ID_FILE_SAVE), PressOk<CSaveItemDlg>([](CSaveItemDlg& d) {
                      EXPECT_EQ(d.GetTitle(), "Save Item");
                      // Control numbers count per dialog: 1053 and 1054 occur in the Settings
                      // dialog too, with other meanings.
                      EXPECT_TRUE(d.ControlAs<wxRadioButton>(1052)->GetValue());
                      // The label is compared with its "&", which marks the access key and is part
                      // of the text GetLabel returns.
                      EXPECT_EQ(d.ControlAs<wxRadioButton>(1055)->GetLabel(),
                                "Current &table strcuture");
                  }),
                  Message(kConnectFirst));
    // Last executed query runs the menu item's command with its dialog.
    wxTEST_DIALOG(SendCommand(ID_FILE_SAVE), PressOk<CSaveItemDlg>([](CSaveItemDlg& d) {
                      // Only the radio button is changed. The file dialog that follows suggests
                      // "new query", which shows that the command for the last query was run and
                      // not another one.
                      d.ControlAs<wxRadioButton>(1054)->SetValue(true);
                  }),
                  ChooseFile(dir_->File("last"),
                             [](wxFileDialog* d) { EXPECT_EQ(d->GetFilename(), "new query"); }));
    EXPECT_TRUE(std::filesystem::exists(dir_->File("last.LST")));
    // Cancel saves nothing and shows nothing further.
    wxTEST_DIALOG(SendCommand(ID_FILE_SAVE), PressCancel<CSaveItemDlg>(), NoMessage());
    // The choices map to their commands.
    const std::pair<int, SaveItemKind> choices[] = {
        {1052, SaveItemKind::Connection},         {1054, SaveItemKind::LastQuery},
        {1053, SaveItemKind::AllQueries},         {1055, SaveItemKind::TableStructure},
        {1056, SaveItemKind::AllTableStructures},
    };
    // The numbers do not follow the order of the items, 1054 being the last query and 1053 all
    // queries, so each pair is checked on its own.
    for (auto [id, kind] : choices) {
        // A fresh dialog for each choice, so no earlier selection can carry over into the next.
        CSaveItemDlg dialog(frame_);
        dialog.InitDialog();
        dialog.ControlAs<wxRadioButton>(id)->SetValue(true);
        // Copies the selected button into selectedItem, which is what the caller reads. After a
        // failure that value would mean nothing, so the test stops here.
        ASSERT_TRUE(dialog.TransferDataFromWindow());
        EXPECT_EQ(dialog.selectedItem, kind) << id;
    }
}

}  // namespace
