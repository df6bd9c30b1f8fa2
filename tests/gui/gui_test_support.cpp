#include "gui_test_support.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/statusbr.h>
#include <wx/stc/stc.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/clock.h"
#include "resources/command_table.h"

namespace gui_test {

bool GuiTestApp::OnInit() {
    GiveBackEnvironment();
    wxInitAllImageHandlers();
    return true;
}

void Pump(int rounds) {
    for (int i = 0; i < rounds; ++i) {
        wxTheApp->Yield(true);
        wxTheApp->ProcessPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        Pump(1);
    }
    return true;
}

std::string BuiltHelpBook() { return TARVOLENT_HELP_BOOK; }

std::string WriteScreenshot(const std::string& name) {
    std::string dir = test_support::Env("TARVOLENT_ARTEFACT_DIR");
    if (dir.empty()) dir = wxGetCwd().utf8_string();
    const std::string path = dir + "/" + name;
    Pump(20);
    wxArrayString output, errors;
    const long rc = wxExecute(wxString::FromUTF8("import -window root \"" + path + "\""), output,
                              errors, wxEXEC_SYNC);
    return rc == 0 ? path : std::string();
}

CMainFrame* MainWindowTest::MakeFrame(CBrindlexDoc& doc, const std::string& dir,
                                      const std::string& help) {
    return new CMainFrame(doc, dir, help);
}

void MainWindowTest::SetUp() {
    dir_ = std::make_unique<test_support::TempDir>();
    doc_ = std::make_unique<CBrindlexDoc>();
    frame_ = MakeFrame(*doc_, dir_->path().string(), BuiltHelpBook());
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
        frame_->Destroy();
        frame_ = nullptr;
        Pump(3);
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
