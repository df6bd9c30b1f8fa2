/*
 * Builds the main window, turns commands from the menus, toolbar and keys into actions, and runs
 * the SQL that the editor holds. A command first passes the OnCommand hook, then the view, then
 * the handlers that BindCommands attached to the frame. An executed statement goes from the editor
 * through the view to the database, and its outcome comes back to the information box, the column
 * list, the history and the status bar. Create has to run before the handlers, since they use the
 * child windows it makes. The history vector and the list control must keep the same order,
 * because the control's selection indexes the vector.
 */
#include "frame/main_frame.h"

#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/filesys.h>
#include <wx/fs_zip.h>
#include <wx/html/helpctrl.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/stc/stc.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/utils.h>
#include <wx/wrapsizer.h>

#include "dialogs/gui_connect_prompts.h"
#include "dialogs/running_dlg.h"
#include "files/history_order.h"
#include "files/query_list.h"
#include "frame/frame_connect_adapter.h"
#include "frame/history_list.h"
#include "frame/layout_rule.h"
#include "frame/lock_keys.h"
#include "platform/clock.h"
#include "platform/help_book.h"
#include "query/execute_report.h"
#include "query/result_copy.h"
#include "query/result_texts.h"
#include "query/server_words.h"
#include "resources/command_table.h"
#include "resources/dialog_units.h"
#include "resources/pictures.h"
#include "schema/structure_bar.h"
#include "session/brindlex_doc.h"
#include "session/connect_workflow.h"
#include "session/edit_target.h"
#include "text/strings.h"
#include "view/brindlex_view.h"
#include "view/result_list.h"

using namespace resources;

namespace {

wxString Text(int id) { return wxString::FromUTF8(LoadString(id)); }

// A key without a case here passes through unchanged, which suits plain characters: wx uses the
// character's own code for them.
int ToWxKey(int key) {
    switch (key) {
        case kKeyBackspace:
            return WXK_BACK;
        case kKeyDelete:
            return WXK_DELETE;
        case kKeyInsert:
            return WXK_INSERT;
        case kKeyF6:
            return WXK_F6;
        case kKeyF1:
            return WXK_F1;
        case kKeyF5:
            return WXK_F5;
        case kKeyReturn:
            return WXK_RETURN;
        default:
            return key;
    }
}

// The flags add up: kCtrl and kShift together give wxACCEL_CTRL | wxACCEL_SHIFT, and no modifier
// leaves wxACCEL_NORMAL.
int ToWxModifiers(int modifiers) {
    int flags = wxACCEL_NORMAL;
    if (modifiers & kCtrl) flags |= wxACCEL_CTRL;
    if (modifiers & kShift) flags |= wxACCEL_SHIFT;
    if (modifiers & kAlt) flags |= wxACCEL_ALT;
    return flags;
}

// Calls itself for each popup, so menus may nest to any depth. The caller must attach the returned
// menu to a menu or menu bar, which then owns it.
wxMenu* BuildMenu(const std::vector<MenuEntry>& entries) {
    auto* menu = new wxMenu;
    for (const MenuEntry& entry : entries) {
        if (entry.IsSeparator()) {
            menu->AppendSeparator();
        } else if (entry.IsPopup()) {
            menu->AppendSubMenu(BuildMenu(entry.children), wxString::FromUTF8(entry.text));
        } else {
            // The two bar items carry a check mark while their bar is visible.
            const bool check =
                entry.command == ID_VIEW_TOOLBAR || entry.command == ID_VIEW_STATUS_BAR;
            menu->Append(ToWindowId(entry.command), wxString::FromUTF8(entry.text),
                         wxString::FromUTF8(StatusPrompt(entry.command)),
                         check ? wxITEM_CHECK : wxITEM_NORMAL);
        }
    }
    return menu;
}

// A width of -12 becomes 0. The clamp also keeps -1 away from SetSize, which would read it as a
// request for a default size instead of a very small one.
void MoveTo(wxWindow* window, const frame_layout::Rect& r) {
    // A view too small for the rule gives negative sizes; such a control shrinks to nothing.
    window->SetSize(r.left, r.top, std::max(0, r.width), std::max(0, r.height));
    window->Refresh();
}

// The handler list of wxFileSystem belongs to the whole program, so this flag does too: a second
// frame must not add the zip handler again.
bool zipHandlerAdded = false;

}  // namespace

// Members are initialised in the order the header declares them. The workflow takes references to
// the connect adapter and the prompts, so both must stay declared before it. No window exists yet;
// Create makes it.
CMainFrame::CMainFrame(CBrindlexDoc& document, std::string programDirectory, std::string helpPath)
    : m_document(document),
      m_programDirectory(std::move(programDirectory)),
      m_helpPath(std::move(helpPath)),
      m_pConnectFrame(std::make_unique<FrameConnectAdapter>(*this)),
      m_pPrompts(
          std::make_unique<GuiConnectPrompts>(this, [this](int topic) { ShowHelpTopic(topic); })),
      m_pWorkflow(std::make_unique<ConnectWorkflow>(document, *m_pConnectFrame, *m_pPrompts)),
      m_pWorkWatcher(std::make_unique<CWindowWorkWatcher>(this)) {
    m_document.SetPrompts(m_pPrompts.get());
    m_document.SetWatcher(m_pWorkWatcher.get());
}

// The document is only referenced and may outlive the frame, so its pointers to the prompts and
// the watcher are taken back before the members holding those objects are destroyed.
CMainFrame::~CMainFrame() {
    m_document.SetPrompts(nullptr);
    m_document.SetWatcher(nullptr);
    // The help controller was given this frame as its parent window and must let go of it before
    // the frame is gone.
    if (m_pHelp) m_pHelp->SetParentWindow(nullptr);
}

IWorkWatcher& CMainFrame::RunWatcher() const { return *m_pWorkWatcher; }

void CMainFrame::OnNewConnection() { m_pWorkflow->OnNewConnection(); }
void CMainFrame::OnDisconnect() { m_pWorkflow->OnDisconnect(); }
void CMainFrame::OnQuickDsn() { m_pWorkflow->OnQuickDsn(); }

// The book is opened on first use. When it cannot be opened, no topic is displayed.
void CMainFrame::ShowHelpTopic(int topic) {
    if (EnsureHelp()) m_pHelp->Display(topic);
}

// The order matters: the rebar comes before the two bars that are its children, and every control
// comes before BindCommands, which binds events on some of them. The child windows are held by
// plain pointers because wx destroys them with their parent.
bool CMainFrame::Create() {
    if (!wxFrame::Create(nullptr, wxID_ANY, Text(IDS_APP_TITLE), wxDefaultPosition,
                         wxSize(500, 500))) {
        return false;
    }
    // The program's icon is drawn once the window shows: the window manager takes a later icon
    // as well, and drawing it first holds the first window back.
    CallAfter([this] { SetIcons(ProgramIcons()); });
    m_pView = new CBrindlexView(this, m_document, m_programDirectory);

    // The rebar: the toolbar and the SQL history bar as two bands in one row, the second
    // wrapping below the first when the window is too narrow for both.
    m_pRebar = new wxPanel(this, ToWindowId(ID_REBAR));
    if (!CreateToolBar(m_pRebar)) return false;
    if (!CreateHistoryBar(m_pRebar)) return false;
    auto* bands = new wxWrapSizer(wxHORIZONTAL);
    bands->Add(m_pToolBar, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    bands->Add(m_pHistoryBar, 0, wxALIGN_CENTER_VERTICAL);
    m_pRebar->SetSizer(bands);

    // Pane 0 carries messages and prompts; panes 1 to 3 carry the Caps, Num and Scroll states that
    // OnIdle writes.
    wxStatusBar* status =
        wxFrame::CreateStatusBar(4, wxSTB_DEFAULT_STYLE, ToWindowId(ID_VIEW_STATUS_BAR));
    if (status == nullptr) return false;
    {
        // Measured with the bar's own font, without a drawing context on the display (which
        // would wait for the display's answer before the window first shows).
        const int widths[4] = {-1, status->GetTextExtent(text::messages::kCapsIndicator).x + 16,
                               status->GetTextExtent(text::messages::kNumIndicator).x + 16,
                               status->GetTextExtent(text::messages::kScrollIndicator).x + 16};
        // The width -1 lets pane 0 take whatever the others leave. An indicator text 30 pixels
        // wide gets a pane of 46.
        status->SetStatusWidths(4, widths);
    }
    SetStatusBarPane(0);
    SetStatusText(Text(IDS_IDLE_MESSAGE));

    m_pStructureBar = new CStructureBar(this);
    // The tree and the list end at structureBarRight; the bar reaches a little past them.
    m_pStructureBar->SetMinSize(
        wxSize(std::max(DialogXToPixels(157), structureBarRight + 2), DialogYToPixels(264) / 4));

    auto* body = new wxBoxSizer(wxHORIZONTAL);
    // Proportion 0 holds the structure bar at its minimum width, while the view's 1 gives it all
    // the remaining width.
    body->Add(m_pStructureBar, 0, wxEXPAND);
    body->Add(m_pView, 1, wxEXPAND);
    auto* frameSizer = new wxBoxSizer(wxVERTICAL);
    frameSizer->Add(m_pRebar, 0, wxEXPAND);
    frameSizer->Add(body, 1, wxEXPAND);
    SetSizer(frameSizer);

    BuildMenuBar();
    BuildAccelerators();
    BindCommands();

    // From here on OnSize applies the layout rule and OnHistorySetFocus records the focus; both
    // check this flag because they need the finished controls.
    barsCreated = 1;
    LoadSettings();
    // Set after LoadSettings, so the window starts with no current list file whatever the settings
    // brought.
    currentListFile = kNoListFile;
    return true;
}

bool CMainFrame::CreateToolBar(wxWindow* parent) {
    m_pToolBar = new wxToolBar(parent, ToWindowId(ID_VIEW_TOOLBAR), wxDefaultPosition,
                               wxDefaultSize, wxTB_FLAT | wxTB_HORIZONTAL | wxTB_NODIVIDER);
    // Counts buttons only, since a separator has no picture: for a button, a separator and a
    // button, the pictures used are 0 and 1.
    int picture = 0;
    for (int command : MainToolbar()) {
        if (command == 0) {
            m_pToolBar->AddSeparator();
            continue;
        }
        m_pToolBar->AddTool(ToWindowId(command), wxString(), ToolbarPictures(picture++),
                            wxString::FromUTF8(Tooltip(command)), wxITEM_NORMAL);
        // The long help is the text that wx hands to DoGiveHelp while the pointer is over the
        // button.
        m_pToolBar->SetToolLongHelp(ToWindowId(command), wxString::FromUTF8(StatusPrompt(command)));
    }
    // wx needs Realize after the tools are added; its result decides whether Create goes on.
    return m_pToolBar->Realize();
}

// The bar has no sizer: its controls are placed by hand and its minimum size is set at the end,
// which is what the rebar's wrap sizer works with. The label must stay the first child created, as
// the last step finds it by that position.
bool CMainFrame::CreateHistoryBar(wxWindow* parent) {
    m_pHistoryBar = new wxPanel(parent, ToWindowId(ID_HISTORY_BAR));
    new wxStaticText(m_pHistoryBar, wxID_ANY, text::common::kSqlLabel, DialogUnitsToPixels(2, 1));
    // A read-only combo box: a drop-down list whose text cannot be typed into, which reports
    // both its focus and its opening.
    m_pHistoryList = new CHistoryList(m_pHistoryBar, IDC_HISTORY, DialogUnitsToPixels(26, 0),
                                      wxSize(DialogXToPixels(259), -1), m_history);
    m_pSaveButton =
        new wxButton(m_pHistoryBar, IDC_SAVE_HISTORY, text::main_window::kSaveHistoryButton,
                     DialogUnitsToPixels(285, 0), wxDefaultSize, wxBU_EXACTFIT);
    // The toolkit's controls are taller than the template's 12 units; the bar takes their
    // height and centres the label beside them.
    const int height =
        std::max({DialogYToPixels(13), m_pHistoryList->GetSize().y, m_pSaveButton->GetSize().y});
    // GetRight is the last pixel inside the list, so adding 1 puts the button directly beside it:
    // a list at 40 with width 300 ends at 339 and the button starts at 340.
    m_pSaveButton->SetSize(m_pHistoryList->GetRect().GetRight() + 1, 0,
                           std::max(DialogXToPixels(36), m_pSaveButton->GetSize().x), height);
    // Centres the list: in a bar 30 high, a list 24 high starts at 3. With wxSIZE_USE_EXISTING
    // each -1 keeps the present value.
    m_pHistoryList->SetSize(-1, (height - m_pHistoryList->GetSize().y) / 2, -1, -1,
                            wxSIZE_USE_EXISTING);
    m_pHistoryBar->SetMinSize(wxSize(m_pSaveButton->GetRect().GetRight() + 2, height));
    m_pHistoryBar->SetSize(m_pHistoryBar->GetMinSize());
    wxWindowList& children = m_pHistoryBar->GetChildren();
    if (!children.empty()) {
        wxWindow* label = children.front();
        label->SetSize(-1, (height - label->GetSize().y) / 2, -1, -1, wxSIZE_USE_EXISTING);
    }
    return true;
}

void CMainFrame::BuildMenuBar() {
    auto* bar = new wxMenuBar;
    for (const MenuEntry& popup : MainMenu()) {
        bar->Append(BuildMenu(popup.children), wxString::FromUTF8(popup.text));
    }
    SetMenuBar(bar);
}

// An accelerator sends the same wxEVT_MENU with the same window id as its menu item, so keys need
// no handlers of their own.
void CMainFrame::BuildAccelerators() {
    std::vector<wxAcceleratorEntry> entries;
    for (const Accelerator& a : MainAccelerators()) {
        entries.emplace_back(ToWxModifiers(a.modifiers), ToWxKey(a.key), ToWindowId(a.command));
    }
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(entries.size()), entries.data()));
}

// Commands that only call a member without arguments stand in the table; the others are bound one
// by one below. A virtual handler called through its member pointer still reaches an override in a
// derived class.
void CMainFrame::BindCommands() {
    struct Handler {
        int command;
        void (CMainFrame::*handler)();
    };
    const Handler handlers[] = {
        {ID_NEW_CONNECTION, &CMainFrame::OnNewConnection},
        {ID_SQL_EXECUTE, &CMainFrame::OnSqlExecute},
        {ID_SQL_EXECUTE_AT_CARET, &CMainFrame::OnSqlExecuteAtCaret},
        {ID_DISCONNECT, &CMainFrame::OnDisconnect},
        {ID_HELP_USING, &CMainFrame::OnHelpUsing},
        {ID_HELP_ON_SQL, &CMainFrame::OnHelpOnSql},
        {ID_CLEAR_SQL, &CMainFrame::OnClearSql},
        {ID_SAVE_CONNECTION, &CMainFrame::OnSaveConnection},
        {ID_SAVE_LAST_QUERY, &CMainFrame::OnSaveLastQuery},
        {ID_SAVE_ALL_QUERIES, &CMainFrame::OnSaveAllQueries},
        {ID_SAVE_TABLE_STRUCTURE, &CMainFrame::OnSaveTableStructure},
        {ID_SAVE_ALL_TABLE_STRUCTURES, &CMainFrame::OnSaveAllTableStructures},
        {ID_SETTINGS, &CMainFrame::OnSettings},
        {ID_REFRESH_TABLES, &CMainFrame::OnRefreshTables},
        {ID_COPY_RECORD, &CMainFrame::OnCopyRecord},
        {ID_QUICK_DSN, &CMainFrame::OnQuickDsn},
        {ID_FILE_NEW, &CMainFrame::OnFileNew},
        {ID_FILE_OPEN, &CMainFrame::OnFileOpen},
        {ID_EDIT_COPY, &CMainFrame::OnEditCopy},
        {ID_EDIT_CUT, &CMainFrame::OnEditCut},
        {ID_EDIT_PASTE, &CMainFrame::OnEditPaste},
        {ID_EDIT_UNDO, &CMainFrame::OnEditUndo},
    };
    for (const Handler& h : handlers) {
        // Copied so that the lambda holds the pointer itself; the table and `h` are gone by the
        // time an event arrives.
        auto handler = h.handler;
        Bind(
            wxEVT_MENU, [this, handler](wxCommandEvent&) { (this->*handler)(); },
            ToWindowId(h.command));
    }
    // Close sends the close event, so Exit passes the same checks in OnClose as the window's close
    // button.
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { Close(); }, ToWindowId(ID_APP_EXIT));
    Bind(
        wxEVT_MENU, [this](wxCommandEvent& e) { ToggleBar(CommandNumber(e.GetId())); },
        ToWindowId(ID_VIEW_TOOLBAR));
    Bind(
        wxEVT_MENU, [this](wxCommandEvent& e) { ToggleBar(CommandNumber(e.GetId())); },
        ToWindowId(ID_VIEW_STATUS_BAR));
    // The check mark is taken from the bar's real visibility at each update, so ToggleBar need not
    // keep it in step.
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Check(m_pToolBar->IsShown()); },
        ToWindowId(ID_VIEW_TOOLBAR));
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Check(GetStatusBar()->IsShown()); },
        ToWindowId(ID_VIEW_STATUS_BAR));
    // Pane switching: there are no split panes, so the keys take the command and nothing
    // happens.
    Bind(
        wxEVT_MENU, [](wxCommandEvent&) {}, ToWindowId(ID_NEXT_PANE));
    Bind(
        wxEVT_MENU, [](wxCommandEvent&) {}, ToWindowId(ID_PREV_PANE));

    // Skip lets the control do its own focus handling as well; without it this handler would
    // replace that.
    m_pHistoryList->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
        OnHistorySetFocus();
        e.Skip();
    });
    m_pHistoryList->Bind(wxEVT_COMBOBOX_DROPDOWN, [this](wxCommandEvent& e) {
        OnHistorySetFocus();
        e.Skip();
    });
    // The event's extra value tells a picked entry from one reached with an arrow key. Only a
    // picked entry may run.
    m_pHistoryList->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& e) {
        OnHistorySelChange(e.GetExtraLong() == CHistoryList::kPicked);
    });
    m_pSaveButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SaveHistory(); });
    TableTree()->Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent&) { OnTableSelChanged(); });

    Bind(wxEVT_SIZE, &CMainFrame::OnSize, this);
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
    Bind(wxEVT_IDLE, &CMainFrame::OnIdle, this);
}

wxTreeCtrl* CMainFrame::TableTree() const { return m_pStructureBar->Tree(); }
wxListCtrl* CMainFrame::TableInfoList() const { return m_pStructureBar->TableInfo(); }

void CMainFrame::SetStatusText(const wxString& text, int number) {
    // The pane is painted with the rest of the window when the command ends, or as soon as
    // work on the worker takes more than a moment (the watcher paints then). Painting it here
    // would paint every other change of the window so far as well, and again at the end.
    wxFrame::SetStatusText(text, number);
}

void CMainFrame::DoGiveHelp(const wxString& text, bool show) {
    // A highlighted item or a button under the pointer shows its prompt (or nothing, for
    // commands without one); when the menu closes or the pointer leaves, pane 0 is idle again.
    SetStatusText(show ? text : Text(IDS_IDLE_MESSAGE));
}

// Save has no row in the table of BindCommands, so this hook is where it is carried out. Returning
// false sends a command on to the view and the frame.
bool CMainFrame::OnCommand(int command) {
    if (command == ID_FILE_SAVE) {
        OnFileSave();
        return true;
    }
    return false;
}

// Toolbar clicks come through here too, because wx gives them the same event type as menu
// commands. When neither the hook nor the view takes the command, the base class goes on to the
// frame's own handlers.
bool CMainFrame::TryBefore(wxEvent& event) {
    if (event.GetEventType() == wxEVT_MENU && !m_routing) {
        if (OnCommand(CommandNumber(event.GetId()))) return true;
        // The view comes before the frame, as it does for every command.
        if (m_pView != nullptr) {
            // While the view has the event, the flag keeps a menu event that comes back to this
            // method from being offered to the hook and the view again.
            m_routing = true;
            // ProcessEventLocally does not pass the event up to parent windows, so an unhandled
            // command simply returns false here and the frame's turn follows below.
            const bool handled = m_pView->GetEventHandler()->ProcessEventLocally(event);
            m_routing = false;
            if (handled) return true;
        }
    }
    return wxFrame::TryBefore(event);
}

void CMainFrame::OnSize(wxSizeEvent&) {
    // The sizers must place the view first, because ApplyLayoutRule computes from the view's new
    // client size.
    Layout();
    if (barsCreated == 1) ApplyLayoutRule();
}

// One calculation places the controls of both the view and the structure bar, so any change to
// leftMargin or structureBarRight needs another call to show.
void CMainFrame::ApplyLayoutRule() {
    const wxSize client = m_pView->GetClientSize();
    const frame_layout::MainLayout l =
        frame_layout::ComputeLayout(client.x, client.y, leftMargin, structureBarRight);
    MoveTo(m_pView->SqlEditor(), l.sqlEditor);
    MoveTo(m_pView->ResultList(), l.resultList);
    // The result text control may not exist yet; asking through ResultTextIfMade leaves it that
    // way.
    if (wxStyledTextCtrl* text = m_pView->ResultTextIfMade()) MoveTo(text, l.resultText);
    MoveTo(m_pView->InfoLabel(), l.infoLabel);
    MoveTo(m_pView->InfoBox(), l.infoBox);
    MoveTo(TableInfoList(), l.tableInfo);
    MoveTo(TableTree(), l.tableTree);
}

void CMainFrame::OnClose(wxCloseEvent& event) {
    if (m_pWorkWatcher->Busy() && event.CanVeto()) {
        // The work stops first; the window closes once the command has ended.
        m_pWorkWatcher->CloseAfterStop();
        event.Veto();
        return;
    }
    // An open transaction is asked about first; the window stays when the user keeps it.
    OnDisconnect();
    // A close that cannot be vetoed goes on to Destroy even when the session was kept.
    if (m_pWorkflow->SessionKept() && event.CanVeto()) {
        event.Veto();
        return;
    }
    // For a top-level window wx delays the deletion until pending events are handled, so returning
    // from this handler is still valid.
    Destroy();
}

void CMainFrame::OnIdle(wxIdleEvent& event) {
    // The key-state panes show their text while the lock is on.
    static const int texts[3] = {IDS_INDICATOR_CAPS, IDS_INDICATOR_NUM, IDS_INDICATOR_SCRL};
    if (wxStatusBar* bar = GetStatusBar()) {
        const LockKeyStates keys = CurrentLockKeys();
        const bool states[3] = {keys.caps, keys.num, keys.scroll};
        for (int i = 0; i < 3; ++i) {
            const bool on = states[i];
            // The second test catches a pane whose text disagrees with the lock: an empty pane
            // while the lock is on, or text while it is off. When both agree nothing is written,
            // which matters as idle events come often.
            if (on != m_keyStates[i] || bar->GetStatusText(i + 1).empty() == on) {
                m_keyStates[i] = on;
                bar->SetStatusText(on ? Text(texts[i]) : wxString(), i + 1);
            }
        }
    }
    event.Skip();
}

// Hiding the toolbar lets the rebar's sizer close the gap at once. The size event then runs
// OnSize, so the view and its controls take up the space gained or lost.
void CMainFrame::ToggleBar(int command) {
    if (command == ID_VIEW_TOOLBAR) {
        m_pToolBar->Show(!m_pToolBar->IsShown());
        m_pRebar->Layout();
    } else if (wxStatusBar* bar = GetStatusBar()) {
        bar->Show(!bar->IsShown());
    }
    SendSizeEvent();
}

// ---- Execute SQL ----

void CMainFrame::OnSqlExecute() { ExecuteFromEditor(false); }

void CMainFrame::OnSqlExecuteAtCaret() { ExecuteFromEditor(true); }

// Old columns and rows are removed before the connection check, so a refused or failed run leaves
// no earlier result on show. Both the whole-text and the caret command run through here and differ
// only in the text they take.
void CMainFrame::ExecuteFromEditor(bool atCaret) {
    CBrindlexView* view = GetActiveView();
    TableInfoList()->DeleteAllItems();
    view->RemoveResultRows();

    if (GetActiveDocument().m_bConnected != 1) {
        SetStatusText(wxString::FromUTF8(std::string(kTextNotConnected)));
        view->AppendInfo(NotConnectedReportLine());
        view->UpdateData(false);
        return;
    }
    view->UpdateData(true);
    const sql::Dialect dialect = GetActiveDocument().SqlDialect();
    const std::string statement =
        StatementOfEditorText(atCaret ? view->TextAtCaret(dialect) : view->m_strSql, dialect);

    ExecuteRunFacts run;
    {
        // The watcher of the worker shows the busy cursor once the statement takes a moment.
        const std::int64_t start = platform::NowSeconds();
        run.rows = view->RunQuery(statement);
        // The clock is read in whole seconds: a start at 100 and an end at 103 count as 3.
        run.elapsedSeconds = platform::NowSeconds() - start;
    }

    // Server notices come before the report line, whether the statement succeeded or failed.
    for (const ado::ServerNotice& notice : view->Notices()) view->AppendInfo(NoticeLine(notice));
    ExecuteOutcome outcome;
    // Only -1 means failure; 0 rows is a success. In each branch the facts about the run must be
    // filled in before ExecuteOutcomeOf turns them into the report and status texts.
    if (run.rows == -1) {
        run.stopped = view->WasStopped();
        run.errorPlace = view->SelectErrorPlace(statement);
        outcome = ExecuteOutcomeOf(run);
        view->AppendInfo(outcome.report);
        // Comes after the report line, so the statement's own error is in the information box
        // before the workflow deals with the lost connection.
        if (view->LostConnection()) m_pWorkflow->ReportConnectionLost(view->ConnectionLoss());
    } else {
        // Only a statement that succeeded becomes the last query and enters the history; after a
        // failure both stay as they were.
        lastQuery = statement;
        AddToHistory(statement);
        FillColumnList(*TableInfoList(), view->GetColumnDescs());
        historyChanged = 1;
        // A statement that may have altered the set of tables makes the tree be read again. If
        // that read fails, its message appears before the report line.
        if (MayChangeTables(lastQuery, dialect)) FillTableTree();
        run.moreRows = view->MoreRowsExist();
        outcome = ExecuteOutcomeOf(run);
        view->AppendInfo(outcome.report);
    }
    std::string status = outcome.status;
    // Read from the driver after every statement, so that the note goes with the transaction.
    if (GetActiveDocument().TransactionOpen()) status = WithOpenTransactionNote(status);
    SetStatusText(wxString::FromUTF8(status));
    view->UpdateData(false);
}

// With "alpha" and "gamma" present, "beta" goes in at 1. The vector changes first and the control
// is then told the position, which keeps their indexes equal.
int CMainFrame::InsertHistoryEntry(const std::string& entry) {
    const int at = history_order::SortedInsertPosition(m_history, entry);
    m_history.insert(m_history.begin() + at, entry);
    m_pHistoryList->EntryInserted(static_cast<unsigned>(at));
    return at;
}

// The comparison is exact, so "select 1" and "SELECT 1" can both be entries. A statement already
// present keeps its place and its index is returned.
int CMainFrame::AddToHistory(const std::string& statement) {
    const int found = history_order::FindExactEntry(m_history, statement);
    if (found >= 0) return found;
    return InsertHistoryEntry(statement);
}

void CMainFrame::ClearHistory() {
    m_history.clear();
    m_pHistoryList->EntriesReplaced();
}

// The value 3 marks the history list as the last focused control; EditCommandOnFocus later passes
// it to TargetOfEdit.
void CMainFrame::OnHistorySetFocus() {
    if (barsCreated != 0) GetActiveView()->m_nLastFocus = 3;
}

void CMainFrame::OnHistorySelChange(bool picked) {
    const int index = m_pHistoryList->GetSelection();
    // The selection is negative when nothing is chosen; the upper check keeps the index inside the
    // vector.
    if (index < 0 || static_cast<std::size_t>(index) >= m_history.size()) return;
    CBrindlexView* view = GetActiveView();
    // The entry reaches the editor whole, however long it is.
    view->SetSqlText(m_history[static_cast<std::size_t>(index)]);
    // OnSqlExecute runs what the editor holds, so the entry has to be put there first.
    if (picked && autoExecute == 1) OnSqlExecute();
}

// ---- Table tree ----

int CMainFrame::FillTableTree() {
    // The inner block ends the busy cursor as soon as the names are read. The tree is then filled
    // with whatever the read returned, also after a failure, whose text goes to the information
    // box.
    TableNames tables;
    {
        wxBusyCursor busy;
        tables = ReadSessionTableNames(GetActiveDocument(), m_pWorkWatcher.get());
    }
    ShowTableTree(*TableTree(), tables);
    if (!tables.failure.empty()) GetActiveView()->AppendInfo(tables.failure);
    return 1;
}

// Inside this member the plain name would find the member itself, so the leading :: is needed to
// reach the free function. The document's completion data is cleared together with the tree.
void CMainFrame::ClearTableTree() {
    ::ClearTableTree(*TableTree());
    GetActiveDocument().Completion().Clear();
}

// The list is updated even when the columns could not be read, and the reason is then added to the
// information box.
int CMainFrame::FillTableInfo(const std::string& table) {
    const TableColumns columns =
        ReadSessionTableColumns(GetActiveDocument(), m_pWorkWatcher.get(), table);
    const int filled = ShowTableInfo(*TableInfoList(), columns);
    if (!columns.ok) GetActiveView()->AppendInfo(ColumnsNotReadText(table, columns.failure));
    return filled;
}

// No selection and the root item are both passed over, so currentTable keeps the last real table
// chosen.
void CMainFrame::OnTableSelChanged() {
    const wxTreeItemId item = TableTree()->GetSelection();
    if (!item.IsOk()) return;
    const std::string text = TableTree()->GetItemText(item).utf8_string();
    if (text == kTreeRootText) return;
    currentTable = text;
    wxBusyCursor busy;
    FillTableInfo(text);
}

void CMainFrame::OnRefreshTables() {
    if (GetActiveDocument().m_bConnected == 1) FillTableTree();
}

// ---- Edit and clipboard ----

void CMainFrame::OnEditUndo() { EditCommandOnFocus(EditCommand::Undo); }
void CMainFrame::OnEditCut() { EditCommandOnFocus(EditCommand::Cut); }
void CMainFrame::OnEditCopy() { EditCommandOnFocus(EditCommand::Copy); }
void CMainFrame::OnEditPaste() { EditCommandOnFocus(EditCommand::Paste); }

// Works from the recorded last focus instead of the present one, and TargetOfEdit also weighs
// whether the information box may be edited. The two text controls share one branch because they
// offer the same four operations.
void CMainFrame::EditCommandOnFocus(EditCommand command) {
    CBrindlexView* view = GetActiveView();
    const EditTarget target =
        TargetOfEdit(command, view->m_nLastFocus, view->InfoBox()->IsEditable());
    switch (target) {
        case EditTarget::SqlEditor:
        case EditTarget::InfoBox: {
            wxStyledTextCtrl* box =
                target == EditTarget::SqlEditor ? view->SqlEditor() : view->InfoBox();
            if (command == EditCommand::Undo) box->Undo();
            if (command == EditCommand::Cut) box->Cut();
            if (command == EditCommand::Copy) box->Copy();
            if (command == EditCommand::Paste) box->Paste();
            break;
        }
        // Whichever command leads here, the entry is only copied; the history itself does not
        // change.
        case EditTarget::HistoryEntry: {
            const int index = m_pHistoryList->GetSelection();
            if (index >= 0 && static_cast<std::size_t>(index) < m_history.size()) {
                CopyToClipboard(wxString::FromUTF8(m_history[static_cast<std::size_t>(index)]));
            }
            break;
        }
        case EditTarget::None:
            break;
    }
}

void CMainFrame::OnClearSql() { GetActiveView()->SetSqlText(""); }

void CMainFrame::OnCopyRecord() {
    CResultList* list = GetActiveView()->ResultList();
    // Starting from -1 searches from the first row, so with several rows selected the topmost is
    // copied. The result is -1 when none is selected.
    const long row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (row < 0) return;
    std::vector<std::string> cells;
    for (int i = 0; i < list->GetColumnCount(); ++i) cells.emplace_back(list->CellText(row, i));
    const std::string text = RecordText(cells);
    CopyToClipboard(wxString::FromUTF8(text));
}

void CMainFrame::CopyToClipboard(const wxString& text) {
    // When the clipboard cannot be had, nothing is copied.
    if (!wxTheClipboard->Open()) return;
    // The clipboard takes over the data object, so it must not be deleted here. Close has to
    // follow, or other programs could not open the clipboard.
    wxTheClipboard->SetData(new wxTextDataObject(text));
    wxTheClipboard->Close();
}

// ---- Help ----

bool CMainFrame::EnsureHelp() {
    // The controller exists only after its book opened; it is kept for later calls.
    if (m_pHelp) return true;
    if (!zipHandlerAdded) {
        // wxFileSystem owns the handler from here on. It is what lets wx read files inside a zip
        // archive.
        wxFileSystem::AddHandler(new wxZipFSHandler);
        zipHandlerAdded = true;
    }
    m_pHelp = std::make_unique<wxHtmlHelpController>(wxHF_DEFAULT_STYLE, this);
    // The book is a zip archive whatever its name; its project file is opened inside it.
    const wxString book = wxFileSystem::FileNameToURL(wxFileName(wxString::FromUTF8(m_helpPath)));
    if (!m_pHelp->AddBook(wxString::FromUTF8(platform::HelpBookProject(book.utf8_string())))) {
        // Dropping the controller makes the next help command try the book again instead of using
        // one without contents.
        m_pHelp.reset();
        return false;
    }
    return true;
}

void CMainFrame::OnHelpUsing() {
    // A missing or unreadable book is not reported here.
    wxLogNull quiet;
    // The log is silenced until this function returns, so it covers displaying the contents as
    // well as opening the book.
    if (EnsureHelp()) m_pHelp->DisplayContents();
}

void CMainFrame::OnHelpOnSql() {
    // No log is silenced here, so messages that wx writes about the book can reach the user.
    if (EnsureHelp()) m_pHelp->Display(platform::kSqlHelpTopic);
}
