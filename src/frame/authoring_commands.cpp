// The authoring commands of the main frame: the New chooser, the table designer's statement
// and SQL files with the run of their statements.
#include <wx/dcclient.h>
#include <wx/gauge.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/stc/stc.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <optional>

#include "authoring/sql_file_progress.h"
#include "authoring/sql_file_runner.h"
#include "dialogs/information_box.h"
#include "dialogs/new_dlg.h"
#include "dialogs/new_table_dlg.h"
#include "dialogs/running_dlg.h"
#include "dialogs/sql_file_dlg.h"
#include "frame/main_frame.h"
#include "resources/command_table.h"
#include "session/brindlex_doc.h"
#include "session/connect_workflow.h"
#include "view/brindlex_view.h"

namespace {

// A run of an SQL file in the window: statements through the view's runner, report lines into
// the Extended information box, the tree refreshed once for the run, and the progress on a gauge
// over the key-state panes of the status bar, with the statement at work beside it at the end
// of pane 0 (whose text stays).
class CFrameSqlFileRun final : public authoring::ISqlFileTarget {
  public:
    CFrameSqlFileRun(CMainFrame& frame, CBrindlexView& view) : frame_(frame), view_(view) {}
    ~CFrameSqlFileRun() override {
        FlushReport();
        if (gauge_ != nullptr) gauge_->Destroy();
        if (count_ != nullptr) count_->Destroy();
    }

    int RunStatement(const std::string& statement) override {
        // The busy cursor comes with the first statement, after any message of the start.
        if (!busy_) busy_.emplace();
        const int rows = view_.RunQuery(statement);
        if (view_.LostConnection()) {
            lost_ = true;
            loss_ = view_.ConnectionLoss();
        }
        return rows;
    }

    // A run on the worker: each result onto a presentation of the view's, the rows kept on
    // screen after it, its error in the view's box.
    std::unique_ptr<CPresentation> ResultPresentation(const std::string& statement) override {
        return view_.NewResultPresentation(statement);
    }
    void ResultShown(bool headerReached) override {
        if (!busy_) busy_.emplace();
        view_.ShowPresentedRows(headerReached);
    }
    bool ShowsErrors() override { return view_.ShowsErrors(); }
    void ShowError(const std::string& text, const std::string& caption) override {
        // The box holds the window: what the run has done so far shows behind it.
        Show();
        view_.ShowStatementError(text, caption);
    }
    CQueryRunner::Limits ResultLimits() override { return view_.ResultLimits(); }
    void KeepColumns(std::vector<ColumnDesc> columns) override {
        view_.KeepColumns(std::move(columns));
    }
    void Lost(ado::ConnectionLoss loss) override {
        lost_ = true;
        loss_ = loss;
    }

    bool StatementStopped() override { return view_.WasStopped(); }
    bool RunStopped() override { return frame_.WorkWatcher().BatchStopped(); }
    bool ConnectionLost() override { return view_.LostConnection(); }
    // Whether a statement lost the connection, and what it told of the loss.
    bool Lost() const { return lost_; }
    ado::ConnectionLoss Loss() const { return loss_; }

    sql::Dialect Dialect() override { return frame_.GetActiveDocument().SqlDialect(); }

    bool TakesCopyData() override {
        const auto& connection = frame_.GetActiveDocument().m_pConnection;
        return connection && connection->TakesCopyData();
    }

    int RunCopyStatement(const std::string& statement,
                         std::shared_ptr<ado::CopyInSource> data) override {
        frame_.GetActiveDocument().m_pConnection->SetCopyInSource(std::move(data));
        return RunStatement(statement);
    }

    void Report(const std::string& line) override {
        // The lines reach the box in batches: one line per statement, whatever the batch, and
        // one repaint of the box for each batch, at most kRepaint apart.
        if (pending_) report_ += "\r\n";
        report_ += line;
        pending_ = true;
        ++reported_;
        if (Clock::now() - lastShown_ >= kRepaint) Show();
    }

    void RefreshTables() override {
        // The tree is read again once for the run, at its end, and at most once a second while
        // a long one goes on: not after every CREATE or DROP of a file of thousands.
        treeDue_ = true;
        if (Clock::now() - lastTreeRefresh_ >= kTreeRefresh) RefreshTree();
    }

    // The run has ended: the last lines into the box, and the tree if a statement changed it
    // (not from a connection that was lost: the tree keeps what it showed).
    void Finish() {
        FlushReport();
        if (treeDue_ && !lost_) RefreshTree();
    }

    void ShowMessage(int stringId) override { ShowStringMessage(stringId); }

    void Progress(std::uint64_t done, std::uint64_t total) override {
        if (total == 0) return;
        permille_ = static_cast<int>(std::min<std::uint64_t>(1000, done * 1000 / total));
        read_ = done;
        size_ = total;
        // The gauge comes with the first bytes read; its later steps with the batches.
        if (shown_ < 0 || Clock::now() - lastShown_ >= kRepaint) Show();
    }

  private:
    using Clock = std::chrono::steady_clock;
    // About 30 repaints a second.
    static constexpr std::chrono::milliseconds kRepaint{33};
    static constexpr std::chrono::seconds kTreeRefresh{1};
    static constexpr std::uint64_t kNoneShown = ~std::uint64_t{0};

    void RefreshTree() {
        FlushReport();
        treeDue_ = false;
        frame_.FillTableTree();
        lastTreeRefresh_ = Clock::now();
    }

    void FlushReport() {
        if (pending_) view_.AppendInfo(report_);
        report_.clear();
        pending_ = false;
    }

    // The lines so far into the box and the gauge to the bytes read, both painted now: the
    // run holds the window's thread, so nothing else paints them.
    void Show() {
        lastShown_ = Clock::now();
        if (pending_) {
            FlushReport();
            view_.InfoBox()->Update();
        }
        if (permille_ != shown_) {
            shown_ = permille_;
            if (gauge_ == nullptr) MakeGauge();
            if (gauge_ != nullptr) {
                gauge_->SetValue(permille_);
                gauge_->Update();
            }
        }
        if (count_ != nullptr && shownReported_ != reported_) {
            shownReported_ = reported_;
            // The statement at work: the one after those reported.
            count_->SetLabel(
                wxString::FromUTF8(authoring::SqlFileProgressText(reported_ + 1, read_, size_)));
            count_->Update();
        }
    }

    void MakeGauge() {
        wxStatusBar* bar = frame_.GetStatusBar();
        if (bar == nullptr || !bar->IsShown() || bar->GetFieldsCount() < 4) return;
        wxRect first, last;
        bar->GetFieldRect(1, first);
        bar->GetFieldRect(3, last);
        gauge_ = new wxGauge(bar, wxID_ANY, 1000, first.GetTopLeft(),
                             wxSize(last.GetRight() - first.GetLeft() + 1, first.GetHeight()),
                             wxGA_HORIZONTAL | wxGA_SMOOTH);
        // At the end of pane 0, as wide as the longest count it may show.
        wxRect pane;
        bar->GetFieldRect(0, pane);
        wxClientDC dc(bar);
        dc.SetFont(bar->GetFont());
        const int width = std::min(
            pane.GetWidth() / 2,
            dc.GetTextExtent(wxString::FromUTF8(authoring::SqlFileProgressText(9999999, 1, 1000)))
                    .x +
                8);
        count_ = new wxStaticText(
            bar, wxID_ANY, wxString(), wxPoint(pane.GetRight() - width, pane.GetTop()),
            wxSize(width, pane.GetHeight()), wxALIGN_RIGHT | wxST_NO_AUTORESIZE);
        shownReported_ = kNoneShown;
    }

    CMainFrame& frame_;
    CBrindlexView& view_;
    std::string report_;
    bool pending_ = false;
    Clock::time_point lastShown_ = Clock::now();
    Clock::time_point lastTreeRefresh_ = Clock::now();
    bool treeDue_ = false;
    wxGauge* gauge_ = nullptr;
    wxStaticText* count_ = nullptr;
    // Report lines so far (one per statement or client command) and as shown.
    std::uint64_t reported_ = 0;
    std::uint64_t shownReported_ = kNoneShown;
    std::uint64_t read_ = 0;
    std::uint64_t size_ = 0;
    int permille_ = -1;
    int shown_ = -1;
    bool lost_ = false;
    std::optional<wxBusyCursor> busy_;
    ado::ConnectionLoss loss_ = ado::ConnectionLoss::None;
};

}  // namespace

void CMainFrame::OnFileNew() {
    CNewDlg dialog(this);
    if (dialog.RunModal() != dialogs::kIdOk) return;
    switch (dialog.choice) {
        case 0:
            OnNewConnection();
            break;
        case 1:
            NewTable();
            break;
        case 2:
            NewSqlFile();
            break;
        default:
            break;
    }
}

void CMainFrame::NewTable() {
    CBrindlexView* view = GetActiveView();
    CBrindlexDoc& document = GetActiveDocument();
    CNewTableDlg dialog(this);
    if (dialog.RunModal() != dialogs::kIdOk) return;
    if (document.m_bConnected != 1) {
        ShowStringMessage(resources::IDS_NOT_CONNECTED);
        return;
    }
    view->m_strSql = dialog.statement;
    view->UpdateData(false);
    if (dialog.executeAfterCreate == 1) OnSqlExecute();
}

void CMainFrame::NewSqlFile() {
    CSqlFileDlg dialog(this, nullptr, ProgramDirectory());
    dialog.loadFile = 0;
    dialog.fixedFont = fontType;
    if (dialog.RunModal() != dialogs::kIdOk) return;
    if (dialog.executeAfterSave == 1) RunSqlFile(dialog.path);
}

void CMainFrame::RunSqlFile(const std::string& path) {
    CBrindlexView* view = GetActiveView();
    const bool connected = GetActiveDocument().m_bConnected == 1;
    bool lost = false;
    ado::ConnectionLoss loss = ado::ConnectionLoss::None;
    {
        // The statements are watched as one run: one indicator, and its Stop ends the file.
        CWatchedBatch batch(*m_pWorkWatcher);
        CFrameSqlFileRun run(*this, *view);
        authoring::RunSqlFile(path, connected, run, GetActiveDocument(), *m_pWorkWatcher);
        run.Finish();
        lost = run.Lost();
        loss = run.Loss();
    }
    if (lost) m_pWorkflow->ReportConnectionLost(loss);
}
