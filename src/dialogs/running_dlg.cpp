#include "dialogs/running_dlg.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/eventfilter.h>
#include <wx/evtloop.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <optional>

namespace {

wxString Wx(const std::string& text) { return wxString::FromUTF8(text); }

// Often enough for the clock and the growing list, seldom enough to cost nothing.
constexpr int kTickMs = 50;
// How often a batch lets the window handle its events (Stop, painting) between and during
// its statements.
constexpr std::chrono::milliseconds kBatchYield{30};

// Lets the window handle what waits (Stop, the close box, painting, timers) while a batch
// keeps the window's thread.
void ServeWindow() {
    if (wxTheApp != nullptr) wxTheApp->Yield(true);
}

// While the window waits for the first moment of a run, the keys and clicks stay queued. Once
// the run is long enough for the indicator, they are taken before the other windows are
// disabled (which would drop them unseen): an Escape among them stops the run, as Escape does
// in the indicator; the rest go, as they would into the disabled windows.
class CQueuedStopKeys final : public wxEventFilter {
  public:
    explicit CQueuedStopKeys(CWorkRun& run) : run_(run) {}
    int FilterEvent(wxEvent& event) override {
        if (event.GetEventCategory() != wxEVT_CATEGORY_USER_INPUT) return Event_Skip;
        const wxEventType type = event.GetEventType();
        if ((type == wxEVT_CHAR_HOOK || type == wxEVT_KEY_DOWN) &&
            static_cast<wxKeyEvent&>(event).GetKeyCode() == WXK_ESCAPE) {
            run_.RequestStop();
        }
        return Event_Processed;
    }
    static void Take(CWorkRun& run) {
        // Outside a running loop (a command sent before the main loop runs) a loop of its own.
        std::optional<wxGUIEventLoop> own;
        wxEventLoopBase* loop = wxEventLoopBase::GetActive();
        if (loop == nullptr) loop = &own.emplace();
        CQueuedStopKeys filter(run);
        wxEvtHandler::AddFilter(&filter);
        loop->YieldFor(wxEVT_CATEGORY_USER_INPUT);
        wxEvtHandler::RemoveFilter(&filter);
    }

  private:
    CWorkRun& run_;
};

}  // namespace

CRunningDlg::CRunningDlg(wxWindow* parent, CWorkRun& run, std::function<void()> onStop)
    : wxDialog(parent, wxID_ANY, kRunningCaption, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      run_(&run),
      onStop_(std::move(onStop)),
      timer_(this),
      shownLabel_(run.Label()) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    statement_ = new wxStaticText(this, wxID_ANY, Wx(RunningStatementText(shownLabel_)));
    sizer->Add(statement_, 0, wxALL, 10);
    time_ = new wxStaticText(this, wxID_ANY, Wx(RunningTimeText(run.Elapsed())));
    rows_ = new wxStaticText(this, wxID_ANY, Wx(RunningRowsText(run.RowsSoFar())));
    sizer->Add(time_, 0, wxLEFT | wxRIGHT, 10);
    sizer->Add(rows_, 0, wxLEFT | wxRIGHT | wxTOP, 10);
    // wxID_CANCEL: Escape presses it.
    auto* stop = new wxButton(this, wxID_CANCEL, kStopButtonText);
    sizer->Add(stop, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 10);
    SetSizerAndFit(sizer);
    SetEscapeId(wxID_CANCEL);
    CentreOnParent();
    Bind(wxEVT_TIMER, &CRunningDlg::OnTick, this);
    Bind(wxEVT_BUTTON, &CRunningDlg::OnStop, this, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, &CRunningDlg::OnCloseBox, this);
    // A worker well ahead of the ticks, or at its end, wakes the window, whose next idle time
    // moves its rows.
    Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
        if (run_ != nullptr) {
            run_->Pump();
            EndLoopWhenDone();
        }
        event.Skip();
    });
    run_->SetWakeUp([] { wxWakeUpIdle(); });
    timer_.Start(kTickMs);
}

CRunningDlg::~CRunningDlg() { Detach(); }

void CRunningDlg::Attach(CWorkRun& run) {
    if (&run == run_) return;
    Detach();
    run_ = &run;
    run_->SetWakeUp([] { wxWakeUpIdle(); });
}

void CRunningDlg::Detach() {
    if (run_ != nullptr) run_->SetWakeUp({});
    run_ = nullptr;
}

void CRunningDlg::RunUntilDone() {
    // A modal loop of its own rather than ShowModal: the dialog hooks of the tests answer the
    // program's questions, and this is none.
    wxWindowDisabler others(this);
    Show();
    Raise();
    // The keyboard comes here, so that Escape reaches Stop.
    if (wxWindow* stop = FindWindow(wxID_CANCEL)) stop->SetFocus();
    wxGUIEventLoop loop;
    loop_ = &loop;
    loop.Run();
    loop_ = nullptr;
    Hide();
}

void CRunningDlg::ShowProgress() {
    if (run_ == nullptr) return;
    if (run_->Label() != shownLabel_) {
        shownLabel_ = run_->Label();
        statement_->SetLabel(Wx(RunningStatementText(shownLabel_)));
    }
    time_->SetLabel(Wx(RunningTimeText(run_->Elapsed())));
    rows_->SetLabel(Wx(RunningRowsText(run_->RowsSoFar())));
}

void CRunningDlg::EndLoopWhenDone() {
    if (loop_ != nullptr && run_ != nullptr && run_->Done()) {
        timer_.Stop();
        loop_->Exit();
        loop_ = nullptr;
    }
}

void CRunningDlg::OnTick(wxTimerEvent&) {
    // Between the statements of a batch no run is shown: the batch serves the window itself.
    if (run_ == nullptr) return;
    run_->Pump(true);
    if (loop_ != nullptr && run_->Done()) {
        EndLoopWhenDone();
        return;
    }
    ShowProgress();
}

void CRunningDlg::Stop() {
    if (onStop_) {
        onStop_();
    } else if (run_ != nullptr) {
        run_->RequestStop();
    }
}

void CRunningDlg::OnStop(wxCommandEvent&) {
    // The dialog stays until the work has ended; it closes on the next tick after that.
    Stop();
}

void CRunningDlg::OnCloseBox(wxCloseEvent& event) {
    Stop();
    event.Veto();
}

CWindowWorkWatcher::CWindowWorkWatcher(wxWindow* parent) : parent_(parent) {}

CWindowWorkWatcher::~CWindowWorkWatcher() = default;

void CWindowWorkWatcher::Watch(CWorkRun& run) {
    active_ = &run;
    if (batch_ > 0) {
        WatchInBatch(run);
    } else {
        WatchAlone(run);
    }
    active_ = nullptr;
    if (batch_ == 0) CloseIfPending();
}

void CWindowWorkWatcher::WatchAlone(CWorkRun& run) {
    const auto deadline = std::chrono::steady_clock::now() + kIndicatorDelay;
    // Quick work shows nothing of its own. Work that takes longer than a moment gets the busy
    // cursor, and what the command has changed so far (the status pane's text, say) is
    // painted now rather than when the command ends.
    std::optional<wxBusyCursor> busy;
    if (!run.WaitForSteps(kBusyDelay)) {
        run.Pump();
        busy.emplace();
        parent_->Update();
        while (!run.WaitForSteps(std::chrono::milliseconds(20))) {
            run.Pump();
            if (std::chrono::steady_clock::now() >= deadline) break;
        }
    }
    if (!run.Done()) CQueuedStopKeys::Take(run);
    if (!run.Done()) {
        CRunningDlg indicator(parent_, run);
        indicator_ = &indicator;
        indicator.RunUntilDone();
        indicator_ = nullptr;
    }
}

void CWindowWorkWatcher::WatchInBatch(CWorkRun& run) {
    if (batchIndicator_) batchIndicator_->Attach(run);
    while (!run.WaitForSteps(std::chrono::milliseconds(20))) {
        run.Pump(batchIndicator_ != nullptr);
        ServeBatch(run);
    }
    run.Pump(batchIndicator_ != nullptr);
    // Short statements one after the other: the window is served between them too.
    ServeBatch(run);
    // The run ends with this watch; the indicator waits for the next one.
    if (batchIndicator_) batchIndicator_->Detach();
}

void CWindowWorkWatcher::ServeBatch(CWorkRun& run) {
    const auto now = std::chrono::steady_clock::now();
    if (!batchIndicator_ && now - batchStart_ >= kIndicatorDelay) {
        // The batch has gone on for a moment, however short each of its runs: the indicator
        // shows until it ends, with the statement in progress, and the other windows wait.
        batchIndicator_ = std::make_unique<CRunningDlg>(parent_, run, [this] { StopActive(); });
        batchDisabler_ = std::make_unique<wxWindowDisabler>(batchIndicator_.get());
        indicator_ = batchIndicator_.get();
        batchIndicator_->Show();
        batchIndicator_->Raise();
        if (wxWindow* stop = batchIndicator_->FindWindow(wxID_CANCEL)) stop->SetFocus();
    }
    if (batchIndicator_ && now - lastYield_ >= kBatchYield) {
        lastYield_ = now;
        batchIndicator_->ShowProgress();
        // The Stop button, the close box and the painting are served here; the other windows
        // are disabled.
        ServeWindow();
    }
}

void CWindowWorkWatcher::BeginBatch() {
    if (batch_++ > 0) return;
    batchStopped_ = false;
    batchStart_ = std::chrono::steady_clock::now();
    lastYield_ = batchStart_;
}

void CWindowWorkWatcher::EndBatch() {
    if (batch_ == 0 || --batch_ > 0) return;
    batchDisabler_.reset();
    if (batchIndicator_) {
        indicator_ = nullptr;
        batchIndicator_->Hide();
        batchIndicator_.reset();
    }
    CloseIfPending();
}

void CWindowWorkWatcher::CloseIfPending() {
    if (!closePending_) return;
    // After the command's remaining steps, which run before the event loop takes this.
    closePending_ = false;
    parent_->CallAfter([parent = parent_] { parent->Close(); });
}

void CWindowWorkWatcher::CloseAfterStop() {
    closePending_ = true;
    StopActive();
}

void CWindowWorkWatcher::StopActive() {
    if (batch_ > 0) batchStopped_ = true;
    if (active_ != nullptr) active_->RequestStop();
}
