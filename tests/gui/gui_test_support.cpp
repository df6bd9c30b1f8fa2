/*
 * Drives a real window from test code that runs on the same thread as the event loop, so a test
 * that waits must also run the events it waits for. PumpUntil does that by turns, testing a
 * condition and running events, and the other helpers pass it their conditions. Pump combines a
 * paint watch on each shown window with a posted call to learn when earlier work is done. The
 * fixture builds directory, document and frame in that order, since the frame is given the other
 * two, and takes them down in reverse.
 */
#include "gui_test_support.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/statusbr.h>
#include <wx/stc/stc.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "resources/command_table.h"

namespace gui_test {

// The base class's OnInit is not called. The image handlers must be registered before pictures in
// formats such as PNG can be read; returning false here would make main end with status 2.
bool GuiTestApp::OnInit() {
    GiveBackEnvironment();
    wxInitAllImageHandlers();
    return true;
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
    // The steady clock is not moved by changes to the system time. The condition is tested before
    // the deadline, so one that already holds returns true without running an event, and one met
    // in the last round still counts. A slow event handler can overrun the timeout, which is
    // checked only between rounds.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        // With true, a call made while another yield is running returns at once instead of
        // nesting.
        wxTheApp->Yield(true);
        wxTheApp->ProcessPendingEvents();
        // Not a wait for anything: only so that the loop leaves the processor to the toolkit
        // and the threads it waits for.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

namespace {

// Notes the first paint of any window in a top-level window's tree.
class PaintWatch {
  public:
    explicit PaintWatch(wxWindow* top) : top_(top) { Watch(top); }
    PaintWatch(const PaintWatch&) = delete;
    PaintWatch& operator=(const PaintWatch&) = delete;
    // The windows usually outlive the watch, and a handler left bound would call into a destroyed
    // object. A window deleted meanwhile has turned its weak reference null and is passed over.
    ~PaintWatch() {
        for (wxWindow* window : watched_)
            if (window != nullptr) window->Unbind(wxEVT_PAINT, &PaintWatch::OnPaint, this);
    }
    // Painted since the watch began, or deleted meanwhile.
    bool Done() const { return painted_ || top_ == nullptr; }
    wxString Title() const { return top_ == nullptr ? wxString() : top_->GetLabel(); }

  private:
    // Children are watched too, because a paint may reach only a child. A dialog is a child of its
    // parent but a top-level window as well, so it is left to a watch of its own.
    void Watch(wxWindow* window) {
        window->Bind(wxEVT_PAINT, &PaintWatch::OnPaint, this);
        watched_.emplace_back(window);
        for (wxWindow* child : window->GetChildren())
            if (!child->IsTopLevel()) Watch(child);
    }
    void OnPaint(wxPaintEvent& event) {
        painted_ = true;
        // Without Skip the window's own paint handler would not run, and the watch would change
        // what it observes.
        event.Skip();
    }
    wxWeakRef<wxWindow> top_;
    std::vector<wxWeakRef<wxWindow>> watched_;
    bool painted_ = false;
};

// A window after Destroy stays in the toolkit's list until the event loop deletes it, and waiting
// for its paint would be pointless. Pump asks for the list twice, as windows may come and go while
// events run.
std::vector<wxWindow*> ShownTopLevelWindows() {
    std::vector<wxWindow*> shown;
    for (wxWindow* window : wxTopLevelWindows)
        if (window->IsShown() && !window->IsBeingDeleted()) shown.push_back(window);
    return shown;
}

}  // namespace

void Pump() {
    // Update waits for the display to answer every request so far, so that the events those
    // requests cause are queued now, and paints what is invalid.
    const std::vector<wxWindow*> shown = ShownTopLevelWindows();
    for (wxWindow* window : shown) window->Update();
    // A whole window asked to paint again paints every part of it in one go, after the events
    // queued before; and a call posted now runs after everything posted before it.
    std::vector<std::unique_ptr<PaintWatch>> watches;
    // The watch is bound before Refresh so that the paint it causes cannot be missed.
    for (wxWindow* window : shown) {
        watches.push_back(std::make_unique<PaintWatch>(window));
        window->Refresh();
    }
    // The flag is shared with the posted call, which may still run after Pump has given up and
    // returned; a local variable would be gone by then.
    auto posted = std::make_shared<bool>(false);
    wxTheApp->CallAfter([posted] { *posted = true; });
    const bool caughtUp = PumpUntil([&] {
        for (const auto& watch : watches)
            if (!watch->Done()) return false;
        return *posted;
    });
    if (!caughtUp) {
        std::string waiting = *posted ? "" : " the calls posted before;";
        for (const auto& watch : watches)
            if (!watch->Done()) waiting += " a paint of \"" + watch->Title().utf8_string() + "\";";
        ADD_FAILURE() << "the toolkit did not catch up within " << kFaultBoundMs
                      << " ms: waiting for" << waiting;
    }
    // What was painted has reached the display.
    for (wxWindow* window : ShownTopLevelWindows()) window->Update();
}

void WaitUntilGone(const wxWindow* window) {
    // The pointer is only compared with the list's entries, never followed, so it may already
    // point to a deleted window.
    EXPECT_TRUE(PumpUntil([window] { return !wxTopLevelWindows.Find(window); }))
        << "the window was not deleted within " << kFaultBoundMs << " ms";
}

void SetFileDialogPath(wxFileDialog* dialog, const std::string& path) {
    dialog->SetPath(wxString::FromUTF8(path));
    // The paths are compared byte for byte, so pass the path in the form the dialog gives back.
    EXPECT_TRUE(PumpUntil([&] { return dialog->GetPath().utf8_string() == path; }))
        << "the file dialog did not take the path " << path << " within " << kFaultBoundMs
        << " ms; it has " << dialog->GetPath().utf8_string();
}

int RunProgram(const std::vector<std::string>& argv) {
    // The pointers borrow the strings in argv, and the null at the end marks the end of the list
    // for posix_spawnp.
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (argv.empty() ||
        ::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) {
        ADD_FAILURE() << "could not start " << (argv.empty() ? "" : argv[0]);
        return -1;
    }
    // The toolkit's own watch for ended programs knows only those it started: it takes nothing
    // from this wait.
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the program runs and its pid once it has ended. After
    // the bound the program is killed and waited for again, so that no zombie remains.
    if (!PumpUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; })) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        ADD_FAILURE() << argv[0] << " did not end within " << kFaultBoundMs << " ms";
        return -1;
    }
    // A program ended by a signal gives -1 without failing the case here.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string BuiltHelpBook() { return TARVOLENT_HELP_BOOK; }

std::string WriteScreenshot(const std::string& name) {
    std::string dir = test_support::Env("TARVOLENT_ARTEFACT_DIR");
    if (dir.empty()) dir = wxGetCwd().utf8_string();
    const std::string path = dir + "/" + name;
    Pump();
    return RunProgram({"import", "-window", "root", path}) == 0 ? path : std::string();
}

CMainFrame* MainWindowTest::MakeFrame(CBrindlexDoc& doc, const std::string& dir,
                                      const std::string& help) {
    return new CMainFrame(doc, dir, help);
}

void MainWindowTest::SetUp() {
    dir_ = std::make_unique<test_support::TempDir>();
    doc_ = std::make_unique<CBrindlexDoc>();
    frame_ = MakeFrame(*doc_, dir_->path().string(), BuiltHelpBook());
    // A failed assertion leaves SetUp and skips the case, but TearDown still runs, hence its
    // checks for null.
    ASSERT_TRUE(frame_->Create());
    view_ = frame_->GetActiveView();
    view_->OnInitialUpdate();
    frame_->Show();
    frame_->Raise();
    Pump();
}

void MainWindowTest::TearDown() {
    platform::SetFixedClock(std::nullopt);
    if (frame_ != nullptr) {
        // Destroy only schedules the deletion. The frame was given a reference to the document, so
        // it must be gone before doc_ is reset.
        frame_->Destroy();
        WaitUntilGone(frame_);
        frame_ = nullptr;
    }
    try {
        if (doc_ && doc_->m_bConnected == 1) doc_->Disconnect();
    } catch (const ado::DataAccessError&) {
        // A test that closed the connection under the session leaves nothing to close.
    }
    doc_.reset();
    dir_.reset();
}

void MainWindowTest::Connect(const std::string& connection) {
    // A failure returns from this helper only; the calling case runs on.
    ASSERT_EQ(doc_->OpenSession(connection, "", ""), 1) << doc_->LastOpenError();
}

std::string MainWindowTest::ConnectSqlite(const std::string& fileName) {
    const std::string path = dir_->File(fileName);
    Connect("Provider=SQLite;Data Source=" + path + ";");
    return path;
}

void MainWindowTest::RunOnConnection(const std::string& sql) {
    doc_->m_pConnection->Execute(sql, nullptr, ado::adCmdUnspecified);
}

void MainWindowTest::ExecuteInEditor(const std::string& text) {
    view_->SqlEditor()->SetText(wxString::FromUTF8(text));
    SendCommand(resources::ID_SQL_EXECUTE);
}

void MainWindowTest::SendCommand(int id) {
    // The handler runs before ProcessWindowEvent returns; whatever it posts or leaves to a thread
    // needs pumping afterwards.
    wxCommandEvent event(wxEVT_MENU, resources::ToWindowId(id));
    event.SetEventObject(frame_);
    frame_->ProcessWindowEvent(event);
}

std::string MainWindowTest::StatusText() const {
    return frame_->GetStatusBar()->GetStatusText(0).utf8_string();
}

std::string MainWindowTest::InfoText() const { return view_->InfoBox()->GetValue().utf8_string(); }

std::string MainWindowTest::LastInfoLine() const {
    const std::string text = InfoText();
    // "a\nb" gives "b"; text ending in a newline gives an empty string.
    const auto nl = text.rfind('\n');
    return nl == std::string::npos ? text : text.substr(nl + 1);
}

std::vector<std::string> MainWindowTest::TreeTables() const {
    std::vector<std::string> names;
    wxTreeCtrl* tree = frame_->TableTree();
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = tree->GetFirstChild(tree->GetRootItem(), cookie); item.IsOk();
         item = tree->GetNextChild(tree->GetRootItem(), cookie)) {
        names.push_back(tree->GetItemText(item).utf8_string());
    }
    return names;
}

std::vector<std::vector<std::string>> MainWindowTest::TableInfoRows() const {
    std::vector<std::vector<std::string>> rows;
    wxListCtrl* list = frame_->TableInfoList();
    for (int r = 0; r < list->GetItemCount(); ++r) {
        rows.push_back({list->GetItemText(r, 0).utf8_string(),
                        list->GetItemText(r, 1).utf8_string(),
                        list->GetItemText(r, 2).utf8_string()});
    }
    return rows;
}

}  // namespace gui_test
