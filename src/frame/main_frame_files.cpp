// The main window's file commands: settings, query lists, connection files, table definition
// files, File Open and the Save command. Each handler moves data between the windows and the
// rules in files/.
#include <wx/busyinfo.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

#include <cerrno>
#include <filesystem>

#include "ado/ado.h"
#include "dialogs/information_box.h"
#include "dialogs/save_file_dialog.h"
#include "dialogs/save_item_dlg.h"
#include "dialogs/settings_dlg.h"
#include "dialogs/sql_file_dlg.h"
#include "files/connection_file.h"
#include "files/ini_profile.h"
#include "files/open_dispatch.h"
#include "files/query_list.h"
#include "files/settings.h"
#include "files/table_structure.h"
#include "frame/history_list.h"
#include "frame/main_frame.h"
#include "platform/atomic_file.h"
#include "platform/input_file.h"
#include "platform/path_helpers.h"
#include "resources/command_table.h"
#include "session/brindlex_doc.h"
#include "session/catalog.h"
#include "session/connect_workflow.h"
#include "view/brindlex_view.h"

using namespace resources;

namespace {

// Text is kept as UTF-8 in std::string and turned into wxString only at the toolkit's edge; bytes
// that are not valid UTF-8 come out as an empty string.
wxString Wx(const std::string& text) { return wxString::FromUTF8(text); }

}  // namespace

std::string CMainFrame::IniFilePath() const { return GetIniFilePath(m_programDirectory); }

void CMainFrame::ShowMessage(int id) { ShowStringMessage(id); }

// ---- Settings ----

Settings CMainFrame::CurrentSettings() const {
    // The values go in by position, so their order has to match what Settings expects; two
    // neighbours of the same type could be swapped here without a compile error.
    return Settings{autoLoad,     autoSave,     autoExecute,   maxRecords, maxDataLength,
                    outputDevice, autoShowText, displayErrors, fontType};
}

// The counterpart of CurrentSettings. A new setting has to be added to both, or it is lost on its
// way between the INI file, the dialog and the window.
void CMainFrame::TakeSettings(const Settings& s) {
    autoLoad = s.autoLoad;
    autoSave = s.autoSave;
    autoExecute = s.autoExecute;
    maxRecords = s.maxRecords;
    maxDataLength = s.maxDataLength;
    outputDevice = s.outputDevice;
    autoShowText = s.autoShowText;
    displayErrors = s.displayErrors;
    fontType = s.fontType;
}

void CMainFrame::LoadSettings() { TakeSettings(Settings::Read(IniProfile(IniFilePath()))); }

void CMainFrame::SaveSettings() {
    IniProfile ini(IniFilePath());
    // A file that cannot be written is not reported: the settings hold for this run.
    CurrentSettings().Write(ini);
}

// The dialog works on a copy of the settings, so leaving it with anything but OK changes nothing.
// On OK the members are set first, because the view and SaveSettings are both fed from them.
void CMainFrame::OnSettings() {
    CSettingsDlg dialog(this, [this](int topic) { ShowHelpTopic(topic); });
    dialog.Fill(CurrentSettings());
    if (dialog.RunModal() != dialogs::kIdOk) return;

    TakeSettings(dialog.Chosen());
    CBrindlexView* view = GetActiveView();
    view->SetMaxRecords(maxRecords);
    view->SetMaxDataLength(maxDataLength);
    // File keeps whichever of list and text box is showing.
    if (outputDevice == 1 || outputDevice == 2) view->ShowOutputDevice(outputDevice);
    view->ApplyFont(fontType);
    view->Refresh();
    SaveSettings();
}

// ---- Query lists ----

void CMainFrame::SetHistoryEntries(std::vector<std::string> entries) {
    // EntriesReplaced carries no data, so m_history has to hold the new entries before the list
    // control is told.
    m_history = std::move(entries);
    m_pHistoryList->EntriesReplaced();
}

// Returns false only when the list itself cannot be written, and then leaves `written` untouched.
// On success `written` receives the path really used, which differs from `chosen` when that was an
// SQL path.
bool CMainFrame::SaveQueryList(const std::string& chosen, std::string* written) {
    std::string path = chosen;
    if (IsSqlPath(path)) {
        ShowInformationBox(SqlListSavedAsLstText(path), LoadString(IDS_APP_TITLE));
        // From here on the replaced path is used for the write, the mapping and the caller's
        // `written` alike, so the three cannot disagree.
        path = ListPathOfSqlPath(path);
        wxMessageBox(Wx(path), Wx(LoadString(IDS_APP_TITLE)), wxOK | wxICON_NONE, this);
    }
    if (!WriteQueryListFile(path, m_history)) return false;
    // The connection string is mapped to the list only after the write has succeeded, so a failed
    // save leaves the earlier mapping alone. LoadMappedQueryList looks this entry up again.
    IniProfile ini(IniFilePath());
    MapListFile(ini, GetActiveDocument().m_strConnection, path);
    if (written != nullptr) *written = path;
    return true;
}

// ClearHistory runs before the path is looked at, so it takes effect even when the list is then
// refused or cannot be read. True means that new entries were read, sorted and put in place.
bool CMainFrame::LoadQueryList(const std::string& path) {
    ClearHistory();
    if (IsSqlPath(path)) {
        GetActiveView()->AppendInfo(SqlListNotLoadedText(path));
        return false;
    }
    std::vector<std::string> entries;
    std::string why;
    int number = 0;
    if (!ReadQueryListFile(path, entries, &why, &number)) {
        // A list that is not there is no news (a mapped file deleted since); one that is
        // there and cannot be read is told.
        if (number != ENOENT) GetActiveView()->AppendInfo(why);
        return false;
    }
    // Sorting comes before the hand-over, since `entries` is moved from in the next call and must
    // not be used after it.
    SortHistoryEntries(entries);
    SetHistoryEntries(std::move(entries));
    return true;
}

// Does nothing unless autoLoad is exactly 1 and a list is mapped to this connection string; in
// both other cases currentListFile and the history stay as they are.
void CMainFrame::LoadMappedQueryList(const std::string& connectionString) {
    if (autoLoad != 1) return;
    const std::string value = LookUpMappedListFile(IniProfile(IniFilePath()), connectionString);
    if (IsNoListFile(value)) return;
    // Set whatever the load returns, so when the mapped file has been deleted a later SaveHistory
    // still writes to that path without asking.
    currentListFile = value;
    LoadQueryList(value);
    historyChanged = 0;
}

// Takes one of two ways: a known list file is written at once, while kNoListFile leads to
// OnSaveAllQueries, which asks for a name.
void CMainFrame::SaveHistory() {
    if (currentListFile != kNoListFile) {
        // Not reported: the SAVE button and the disconnect stay silent.
        SaveQueryList(currentListFile);
        return;
    }
    OnSaveAllQueries();
}

void CMainFrame::OnSaveAllQueries() {
    std::string path;
    // When no path is chosen nothing is written. Here, as after a failed write, currentListFile
    // keeps its old value.
    if (AskSaveFilePath(this, kQueryListFilter, kQueryListExtension, kAllQueriesDefaultName,
                        path)) {
        std::string written;
        if (!SaveQueryList(path, &written)) {
            ShowMessage(IDS_SAVE_FILE_ERROR);
        } else {
            // The file actually written, so that a later SAVE writes it again without asking.
            currentListFile = written;
        }
    }
    historyChanged = 0;
}

void CMainFrame::OnSaveLastQuery() {
    std::string path;
    if (!AskSaveFilePath(this, kQueryListFilter, kQueryListExtension, kLastQueryDefaultName, path))
        return;
    // The text of lastQuery is written as it stands, and no list mapping or currentListFile is
    // touched, unlike when the whole list is saved.
    if (!platform::WriteFileAtomically(path, lastQuery)) ShowMessage(IDS_OPEN_FILE_ERROR);
}

// ---- Connection files ----

void CMainFrame::OnSaveConnection() {
    // Tested before the file dialog, so that nobody is asked for a name while there is no open
    // connection whose string could be saved.
    if (GetActiveDocument().m_bConnected != 1) {
        ShowMessage(IDS_CONNECT_FIRST);
        return;
    }
    std::string path;
    if (!AskSaveFilePath(this, kSaveConnectionFilter, kConnectionFileExtension,
                         kSaveConnectionDefaultName, path))
        return;
    if (!WriteConnectionFile(path, GetActiveDocument().m_strConnection))
        ShowMessage(IDS_OPEN_FILE_ERROR);
}

// A read failure is told twice, with the reason in the view and a general message box, and no
// connection is attempted. `startTime` is the moment the command began, passed through to
// ConnectWith.
void CMainFrame::OpenConnectionFile(const std::string& path, const std::tm& startTime) {
    std::string connection;
    std::string why;
    if (!ReadConnectionFile(path, connection, &why)) {
        GetActiveView()->AppendInfo(why);
        ShowMessage(IDS_OPEN_FILE_ERROR);
        return;
    }
    if (m_pWorkflow->ConnectWith(connection, startTime) != 1)
        SetStatusText(Wx(kErrorConnectingText));
}

// ---- Table definition files ----

bool CMainFrame::WriteTableStructure(const std::string& tableName, const std::string& path) {
    // The busy cursor lasts as long as this object, so it goes on every way out of the method.
    wxBusyCursor busy;
    return WithSessionConnection(GetActiveDocument(), [&](ado::Connection& connection) {
        return WriteTableStructureFile(connection, tableName, path);
    });
}

// Works in three steps: collect the names from the tree, write them under a busy cursor, then list
// in the view the tables that were not saved.
bool CMainFrame::WriteAllTableStructures(const std::string& path) {
    // Every table in the order the tree shows them, as the tree is now.
    std::vector<std::string> tables;
    wxTreeCtrl* tree = TableTree();
    const wxTreeItemId root = tree->GetRootItem();
    // A tree without items has no valid root; `tables` then stays empty and the writer is still
    // called.
    if (root.IsOk()) {
        // The cookie holds the position of the walk, so the same variable must go to GetFirstChild
        // and each GetNextChild. Only direct children of the root are visited, not the items below
        // them.
        wxTreeItemIdValue cookie;
        for (wxTreeItemId item = tree->GetFirstChild(root, cookie); item.IsOk();
             item = tree->GetNextChild(root, cookie)) {
            tables.push_back(tree->GetItemText(item).utf8_string());
        }
    }
    std::vector<TableNotSaved> notSaved;
    bool written;
    {
        // The inner block ends the busy cursor before the view is given its messages; `written` is
        // declared outside so that it outlives the block.
        wxBusyCursor busy;
        written = WithSessionConnection(GetActiveDocument(), [&](ado::Connection& connection) {
            return WriteAllTableStructuresFile(connection, tables, path, &notSaved);
        });
    }
    // Runs whatever the value of `written`, so tables left out are named after a successful write
    // as well.
    for (const TableNotSaved& table : notSaved)
        GetActiveView()->AppendInfo(TableNotSavedText(table));
    return written;
}

void CMainFrame::OnSaveTableStructure() {
    if (GetActiveDocument().m_bConnected != 1) {
        ShowMessage(IDS_CONNECT_FIRST);
        return;
    }
    std::string path;
    // currentTable is both the suggested file name and the table to write. Typing another name
    // changes the file, not the table.
    if (!AskSaveFilePath(this, kTableStructureFilter, kTableStructureExtension, currentTable, path))
        return;
    if (!WriteTableStructure(currentTable, path)) ShowMessage(IDS_OPEN_FILE_ERROR);
}

void CMainFrame::OnSaveAllTableStructures() {
    if (GetActiveDocument().m_bConnected != 1) {
        ShowMessage(IDS_CONNECT_FIRST);
        return;
    }
    std::string path;
    if (!AskSaveFilePath(this, kTableStructureFilter, kTableStructureExtension,
                         kAllTablesDefaultName, path))
        return;
    if (!WriteAllTableStructures(path)) ShowMessage(IDS_SAVE_FILE_ERROR);
}

// ---- File Open ----

void CMainFrame::OnFileOpen() {
    // Taken before the dialog opens, so the time spent choosing a file counts as part of the
    // command.
    const std::tm startTime = CurrentLocalTime();
    wxFileDialog dialog(this, wxFileSelectorPromptStr, wxString(), wxString(),
                        Wx(WildcardOfFilter(kFileOpenFilter)), wxFD_OPEN);
    dialog.SetFilterIndex(0);
    if (dialog.ShowModal() != wxID_OK) return;
    std::string path = dialog.GetPath().utf8_string();
    if (path.empty()) return;
    // A name typed without extension that names no file takes the default extension.
    std::error_code error;
    // For example, "orders" gets kFileOpenExtension when no such file exists, while an existing
    // "orders" or a typed "orders.sql" is kept. With the error code exists() does not throw; a
    // failed lookup counts as not there.
    if (FileNameExtension(path).empty() && !std::filesystem::exists(path, error))
        path = WithDefaultExtension(path, kFileOpenExtension);
    OpenChosenFile(path, startTime);
}

// OnFileOpen and OpenCommandLineFile both end here. The need for a session is settled from the
// action before the file is read.
void CMainFrame::OpenChosenFile(const std::string& path, const std::tm& startTime) {
    const OpenAction action = OpenActionOf(path);
    if (OpenActionNeedsSession(action) && GetActiveDocument().m_bConnected != 1) {
        ShowMessage(IDS_CONNECT_FIRST);
        return;
    }
    switch (action) {
        case OpenAction::TableDefinition: {
            std::string text;
            std::string why;
            if (!ReadTableDefinitionFile(path, text, &why)) {
                GetActiveView()->AppendInfo(why);
                ShowMessage(IDS_OPEN_FILE_ERROR);
                return;
            }
            // The definition is only placed in m_strSql and shown through UpdateData; nothing is
            // executed here.
            GetActiveView()->m_strSql = text;
            GetActiveView()->UpdateData(false);
            return;
        }
        case OpenAction::SqlFile:
            OpenSqlFile(path);
            return;
        case OpenAction::ConnectionFile:
            OpenConnectionFile(path, startTime);
            return;
        case OpenAction::QueryList:
            LoadQueryList(path);
            // The opened list becomes the one that SaveHistory writes back without asking for a
            // name.
            currentListFile = path;
            return;
    }
}

void CMainFrame::OpenCommandLineFile(const std::string& path) {
    const std::tm startTime = CurrentLocalTime();
    // Only a regular file: a FIFO would hold the start for good, a folder is no file. The
    // reader of its kind applies its own cap.
    platform::InputFile probe;
    // The largest possible limit, so the probe turns no file away for its size.
    if (!probe.Open(path, UINT64_MAX)) {
        GetActiveView()->AppendInfo(probe.Error());
        ShowMessage(IDS_OPEN_FILE_ERROR);
        return;
    }
    // The probe lets go of the file here, because the reader chosen in OpenChosenFile is given the
    // path and not this handle.
    probe.Close();
    OpenChosenFile(path, startTime);
}

// Yes runs the file directly, No shows it in the SQL file dialog first, and Cancel or closing the
// question does nothing.
void CMainFrame::OpenSqlFile(const std::string& path) {
    wxMessageDialog ask(this, Wx(kExecuteSqlFileQuestion), Wx(LoadString(IDS_APP_TITLE)),
                        wxYES_NO | wxCANCEL | wxICON_NONE);
    switch (ask.ShowModal()) {
        case wxID_YES:
            RunSqlFile(path);
            break;
        case wxID_NO: {
            CSqlFileDlg dialog(this, nullptr, ProgramDirectory());
            dialog.path = path;
            dialog.loadFile = 1;
            dialog.fixedFont = fontType;
            // Runs dialog.path rather than `path`, so a path changed in the dialog is followed.
            // Both OK and executeAfterSave are needed.
            if (dialog.RunModal() == dialogs::kIdOk && dialog.executeAfterSave == 1)
                RunSqlFile(dialog.path);
            break;
        }
        default:
            break;
    }
}

// ---- Save ----

void CMainFrame::OnFileSave() {
    CSaveItemDlg dialog(this);
    if (dialog.RunModal() != dialogs::kIdOk) return;
    // Each handler makes its own connection check and asks for its own file name, so nothing is
    // tested here.
    switch (dialog.selectedItem) {
        case SaveItemKind::Connection:
            OnSaveConnection();
            break;
        case SaveItemKind::LastQuery:
            OnSaveLastQuery();
            break;
        case SaveItemKind::AllQueries:
            OnSaveAllQueries();
            break;
        case SaveItemKind::TableStructure:
            OnSaveTableStructure();
            break;
        case SaveItemKind::AllTableStructures:
            OnSaveAllTableStructures();
            break;
    }
}
