// The "Running..." indicator and the window's watcher of work on the worker thread.
#pragma once

#include <wx/dialog.h>
#include <wx/timer.h>

#include "query/background_run.h"

class wxStaticText;
class wxEventLoopBase;

// Small and modal: the statement's first characters, the time and rows so far, and Stop
// (Escape does the same). It closes itself when the work is done.
class CRunningDlg final : public wxDialog {
  public:
    CRunningDlg(wxWindow* parent, CWorkRun& run);
    ~CRunningDlg() override;
    // Shows the dialog, the other windows disabled, until the work is done.
    void RunUntilDone();

  private:
    void OnTick(wxTimerEvent& event);
    void OnStop(wxCommandEvent& event);
    void OnCloseBox(wxCloseEvent& event);
    void ShowProgress();

    CWorkRun& run_;
    wxTimer timer_;
    wxStaticText* time_ = nullptr;
    wxStaticText* rows_ = nullptr;
    wxEventLoopBase* loop_ = nullptr;
};

// Waits on the window's thread: for a short moment without any display (quick work looks as
// it always did), then with the indicator while the window keeps painting. One run at a time.
class CWindowWorkWatcher final : public IWorkWatcher {
  public:
    explicit CWindowWorkWatcher(wxWindow* parent) : parent_(parent) {}
    void Watch(CWorkRun& run) override;

    // True while a run is watched.
    bool Busy() const { return active_ != nullptr; }
    // Stops the watched run, if any.
    void StopActive();
    // Stops the watched run and closes the parent window once the watch has ended.
    void CloseAfterStop();
    // The indicator shown now, if any (for the window tests).
    CRunningDlg* Indicator() const { return indicator_; }

  private:
    wxWindow* parent_;
    CWorkRun* active_ = nullptr;
    CRunningDlg* indicator_ = nullptr;
    bool closePending_ = false;
};
