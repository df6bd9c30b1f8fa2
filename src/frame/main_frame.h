// The main window: the toolbar and the SQL history bar side by side at the top, the database
// structure bar on the left, the form view in the rest and the status bar at the bottom. It
// holds the state its commands share and is the target of nearly every command.
#pragma once

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/help_window.h"
#include "files/query_list.h"
#include "files/settings.h"
#include "session/edit_target.h"
#include "view/view_frame.h"

class wxButton;
class CHistoryList;
class wxHtmlHelpController;
class wxListCtrl;
class wxPanel;
class wxToolBar;
class wxTreeCtrl;
class wxTreeEvent;
class CBrindlexDoc;
class CBrindlexView;
class CStructureBar;
class ConnectWorkflow;
class FrameConnectAdapter;
class GuiConnectPrompts;
class CWindowWorkWatcher;

class CMainFrame : public CViewFrame, public IHelpWindow {
  public:
    // `helpPath` is the help book the two help commands open.
    CMainFrame(CBrindlexDoc& document, std::string programDirectory, std::string helpPath);
    ~CMainFrame() override;

    // Creates the window with its view and bars; false when a bar could not be made.
    bool Create();

    // The active view and document: the only way the frame's handlers reach them.
    CBrindlexView* GetActiveView() const { return m_pView; }
    CBrindlexDoc& GetActiveDocument() const { return m_document; }
    const std::string& ProgramDirectory() const { return m_programDirectory; }
    // Watches the database work that runs on the worker thread.
    CWindowWorkWatcher& WorkWatcher() const { return *m_pWorkWatcher; }
    IWorkWatcher& RunWatcher() const override;
    const std::string& HelpPath() const { return m_helpPath; }

    // What the view reads of the settings below.
    int OutputDeviceSetting() const override { return outputDevice; }
    int AutoShowTextSetting() const override { return autoShowText; }
    int DisplayErrorsSetting() const override { return displayErrors; }
    int FontTypeSetting() const override { return fontType; }

    // Pane 0 shows `text`, painted with the rest of the window (see the definition).
    void SetStatusText(const wxString& text, int number = 0) override;
    // The status bar is a CStatusBar (frame/status_bar.h).
    wxStatusBar* OnCreateStatusBar(int number, long style, wxWindowID id,
                                   const wxString& name) override;

    // The nine settings from the INI file, each with its default when missing; once, at the
    // end of Create.
    void LoadSettings();
    // The nine members as one record, and the record into the members.
    Settings CurrentSettings() const;
    void TakeSettings(const Settings& settings);

    // The command hook every command passes first; true when it took the command.
    virtual bool OnCommand(int command);

    // Execute SQL and the history list's two notifications.
    void OnSqlExecute();
    // The same steps for the selection, or the one statement under the caret.
    void OnSqlExecuteAtCaret();
    void OnHistorySetFocus();
    // `picked`: the user picked the entry (it may run); else an arrow key moved to it.
    void OnHistorySelChange(bool picked = true);

    // The history list, kept sorted without regard to letter case.
    const std::vector<std::string>& HistoryEntries() const { return m_history; }
    // Adds `statement` at its sorted place unless an entry equals it exactly; returns its index.
    int AddToHistory(const std::string& statement);
    // Adds `entry` at its sorted place, duplicates included, as a loaded list does.
    int InsertHistoryEntry(const std::string& entry);
    void ClearHistory();

    // The table tree and the table information list.
    int FillTableTree();
    void ClearTableTree();
    int FillTableInfo(const std::string& table);
    void OnTableSelChanged();
    void OnRefreshTables();

    // Edit, clipboard and help commands.
    void OnEditUndo();
    void OnEditCut();
    void OnEditCopy();
    void OnEditPaste();
    void OnClearSql();
    void OnCopyRecord();
    void OnHelpUsing();
    void OnHelpOnSql();
    wxHtmlHelpController* HelpController() const { return m_pHelp.get(); }

    // Connecting and disconnecting: the connect workflow does the work.
    virtual void OnNewConnection();
    virtual void OnDisconnect();
    virtual void OnQuickDsn();
    // Opens the help book at a topic number (the dialogs' Help buttons).
    void ShowHelpTopic(int topic) override;

    // The New chooser and its actions, and the run of an SQL file's statements one after the
    // other.
    virtual void OnFileNew();
    void NewTable();
    void NewSqlFile();
    void RunSqlFile(const std::string& path);

    // Settings, query lists, connection files, table definition files, File Open and Save
    // (main_frame_files.cpp).
    void SaveSettings();
    virtual void OnSettings();
    virtual void OnFileOpen();
    // Opens `path` as File Open does after its dialog: by the extension of the name.
    void OpenChosenFile(const std::string& path, const std::tm& startTime);
    void OpenConnectionFile(const std::string& path, const std::tm& startTime);
    // A file named on the command line: message 32789 when it cannot be opened, else as
    // OpenChosenFile.
    void OpenCommandLineFile(const std::string& path);
    virtual void OnSaveConnection();
    virtual void OnSaveLastQuery();
    virtual void OnSaveAllQueries();
    virtual void OnSaveTableStructure();
    virtual void OnSaveAllTableStructures();
    virtual void SaveHistory();
    // The Save command (toolbar and Ctrl+S) through the command hook.
    virtual void OnFileSave();
    // The history into `path` and the connection mapped to it; an SQL path is saved as .LST
    // instead, and `written` gets the path actually written. False when it cannot be written.
    bool SaveQueryList(const std::string& path, std::string* written = nullptr);
    // Replaces the history with the entries of the file, sorted; false for an SQL path or a
    // file that cannot be read (the history is then empty).
    bool LoadQueryList(const std::string& path);
    void LoadMappedQueryList(const std::string& connectionString);
    bool WriteTableStructure(const std::string& tableName, const std::string& path);
    bool WriteAllTableStructures(const std::string& path);
    // The INI file beside the program.
    std::string IniFilePath() const;
    // Replaces the history list with entries in their sorted order.
    void SetHistoryEntries(std::vector<std::string> entries);

    // Applies the layout rule to the view's and the structure bar's controls.
    void ApplyLayoutRule();

    wxToolBar* ToolBar() const { return m_pToolBar; }
    wxPanel* HistoryBar() const { return m_pHistoryBar; }
    CHistoryList* HistoryList() const { return m_pHistoryList; }
    wxButton* SaveButton() const { return m_pSaveButton; }
    wxTreeCtrl* TableTree() const;
    wxListCtrl* TableInfoList() const;
    CStructureBar* StructureBar() const { return m_pStructureBar; }

    // Members shared by the commands, in their documented order.
    int barsCreated = 0;
    std::string currentTable;
    std::string currentListFile = kNoListFile;
    std::string lastQuery;
    int leftMargin = 5;
    int structureBarRight = 234;
    int autoExecute = 0;
    int autoLoad = 0;
    int autoSave = 0;
    int autoShowText = 0;
    int outputDevice = 1;
    int maxRecords = 70;
    int maxDataLength = 40;
    int historyChanged = 0;
    int displayErrors = 0;
    int fontType = 1;

  protected:
    bool TryBefore(wxEvent& event) override;
    void DoGiveHelp(const wxString& text, bool show) override;

  private:
    // Execute's steps for the editor's whole text, or for what OnSqlExecuteAtCaret runs.
    void ExecuteFromEditor(bool atCaret);
    // A message of the string table by number, with the information icon.
    void ShowMessage(int id);
    void OpenSqlFile(const std::string& path);
    bool CreateToolBar(wxWindow* parent);
    bool CreateHistoryBar(wxWindow* parent);
    void BuildMenuBar();
    void BuildAccelerators();
    void BindCommands();
    void OnSize(wxSizeEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnIdle(wxIdleEvent& event);
    void ToggleBar(int command);
    void CopyToClipboard(const wxString& text);
    // Undo, Cut, Copy or Paste on the control that had the focus last.
    void EditCommandOnFocus(EditCommand command);
    bool EnsureHelp();

    CBrindlexDoc& m_document;
    std::string m_programDirectory;
    std::string m_helpPath;
    CBrindlexView* m_pView = nullptr;
    wxPanel* m_pRebar = nullptr;
    wxToolBar* m_pToolBar = nullptr;
    wxPanel* m_pHistoryBar = nullptr;
    CHistoryList* m_pHistoryList = nullptr;
    wxButton* m_pSaveButton = nullptr;
    CStructureBar* m_pStructureBar = nullptr;
    std::unique_ptr<wxHtmlHelpController> m_pHelp;
    std::unique_ptr<FrameConnectAdapter> m_pConnectFrame;
    std::unique_ptr<GuiConnectPrompts> m_pPrompts;
    std::unique_ptr<ConnectWorkflow> m_pWorkflow;
    std::vector<std::string> m_history;
    bool m_keyStates[3] = {false, false, false};
    bool m_routing = false;
    std::unique_ptr<CWindowWorkWatcher> m_pWorkWatcher;
};
