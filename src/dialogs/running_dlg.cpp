#include "dialogs/running_dlg.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <optional>

namespace {

wxString Wx(const std::string& text) { return wxString::FromUTF8(text); }

// Often enough for the clock and the growing list, seldom enough to cost nothing.
constexpr int kTickMs = 50;

}  // namespace

CRunningDlg::CRunningDlg(wxWindow* parent, CWorkRun& run)
    : wxDialog(parent, wxID_ANY, kRunningCaption, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      run_(run),
      timer_(this) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, Wx(RunningStatementText(run.Label()))), 0, wxALL,
               10);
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
    // A worker well ahead of the ticks wakes the window, whose next idle time moves its rows.
    Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
        run_.Pump();
        event.Skip();
    });
    run_.SetWakeUp([] { wxWakeUpIdle(); });
    timer_.Start(kTickMs);
}

CRunningDlg::~CRunningDlg() { run_.SetWakeUp({}); }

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
    time_->SetLabel(Wx(RunningTimeText(run_.Elapsed())));
    rows_->SetLabel(Wx(RunningRowsText(run_.RowsSoFar())));
}

void CRunningDlg::OnTick(wxTimerEvent&) {
    run_.Pump(true);
    if (run_.Done()) {
        timer_.Stop();
        if (loop_ != nullptr) loop_->Exit();
        return;
    }
    ShowProgress();
}

void CRunningDlg::OnStop(wxCommandEvent&) {
    // The dialog stays until the work has ended; it closes on the next tick after that.
    run_.RequestStop();
}

void CRunningDlg::OnCloseBox(wxCloseEvent& event) {
    run_.RequestStop();
    event.Veto();
}

void CWindowWorkWatcher::Watch(CWorkRun& run) {
    active_ = &run;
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
    if (!run.Done()) {
        CRunningDlg indicator(parent_, run);
        indicator_ = &indicator;
        indicator.RunUntilDone();
        indicator_ = nullptr;
    }
    active_ = nullptr;
    if (closePending_) {
        // After the command's remaining steps, which run before the event loop takes this.
        closePending_ = false;
        parent_->CallAfter([parent = parent_] { parent->Close(); });
    }
}

void CWindowWorkWatcher::CloseAfterStop() {
    closePending_ = true;
    StopActive();
}

void CWindowWorkWatcher::StopActive() {
    if (active_ != nullptr) active_->RequestStop();
}
