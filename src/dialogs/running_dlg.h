// The "Running..." indicator and the window's watcher of work on the worker thread.
#pragma once

#include <wx/dialog.h>
#include <wx/timer.h>

#include <chrono>
#include <functional>
#include <memory>

#include "query/background_run.h"

class wxStaticText;
class wxEventLoopBase;
class wxWindowDisabler;

// Small and modal: the statement's first characters, the time and rows so far, and Stop
// (Escape does the same). It closes itself when the work is done.
class CRunningDlg final : public wxDialog {
  public:
    // `onStop` is what Stop (the button, Escape, the close box) does; without one it stops
    // the run.
    CRunningDlg(wxWindow* parent, CWorkRun& run, std::function<void()> onStop = {});
    ~CRunningDlg() override;
    // Shows the dialog, the other windows disabled, until the work is done.
    void RunUntilDone();
    // The run it shows from now on (the next statement of a batch), and none until the next.
    void Attach(CWorkRun& run);
    void Detach();
    // The statement, time and rows of the run shown, now.
    void ShowProgress();

  private:
    void OnTick(wxTimerEvent& event);
    void OnStop(wxCommandEvent& event);
    void OnCloseBox(wxCloseEvent& event);
    void Stop();
    void EndLoopWhenDone();

    CWorkRun* run_;
    std::function<void()> onStop_;
    wxTimer timer_;
    wxStaticText* statement_ = nullptr;
    wxStaticText* time_ = nullptr;
    wxStaticText* rows_ = nullptr;
    wxEventLoopBase* loop_ = nullptr;
    std::string shownLabel_;
};

// Waits on the window's thread: for a short moment without any display (quick work looks as
// it always did), then with the indicator while the window keeps painting. One run at a time.
//
// A batch (an SQL file's statements) is watched as one: the indicator shows once the batch has
// run for that short moment, whatever each statement takes, and stays until the batch ends; a
// Stop stops the statement in progress and the batch, which runs no further statement.
class CWindowWorkWatcher final : public IWorkWatcher {
  public:
    explicit CWindowWorkWatcher(wxWindow* parent);
    ~CWindowWorkWatcher() override;
    void Watch(CWorkRun& run) override;

    // True while a run or a batch is watched.
    bool Busy() const { return active_ != nullptr || batch_; }
    // Stops the watched run, if any, and the batch.
    void StopActive();
    // Stops the watched run and closes the parent window once the watch has ended.
    void CloseAfterStop();
    // The indicator shown now, if any (for the window tests).
    CRunningDlg* Indicator() const { return indicator_; }

    // The batch's start and end (they nest: the outermost counts).
    void BeginBatch();
    void EndBatch();
    // True once the user stopped the batch.
    bool BatchStopped() const { return batchStopped_; }

  private:
    void WatchAlone(CWorkRun& run);
    void WatchInBatch(CWorkRun& run);
    // Shows the batch's indicator once the batch has run for a moment, and lets the window
    // handle its events every little while.
    void ServeBatch(CWorkRun& run);
    void CloseIfPending();

    wxWindow* parent_;
    CWorkRun* active_ = nullptr;
    CRunningDlg* indicator_ = nullptr;
    bool closePending_ = false;
    // The batch under way, its indicator and what it keeps disabled.
    int batch_ = 0;
    bool batchStopped_ = false;
    std::chrono::steady_clock::time_point batchStart_;
    std::chrono::steady_clock::time_point lastYield_;
    std::unique_ptr<CRunningDlg> batchIndicator_;
    std::unique_ptr<wxWindowDisabler> batchDisabler_;
};

// The batch of a scope: begun at its start, ended at its end.
class CWatchedBatch {
  public:
    explicit CWatchedBatch(CWindowWorkWatcher& watcher) : watcher_(watcher) {
        watcher_.BeginBatch();
    }
    ~CWatchedBatch() { watcher_.EndBatch(); }
    CWatchedBatch(const CWatchedBatch&) = delete;
    CWatchedBatch& operator=(const CWatchedBatch&) = delete;

  private:
    CWindowWorkWatcher& watcher_;
};
