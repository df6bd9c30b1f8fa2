// Database work on a worker thread, watched from the window's thread: the worker owns the
// session's connection while it runs; rows it reads travel to the window's thread in batches
// and reach the presentation there, in the order the worker produced them.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "query/presentation.h"

namespace ado {
class Connection;
}

// The presentation steps of a result, batched: the worker records them, the window's thread
// replays them onto the real presentation.
class CPresentationBatch {
  public:
    void Start() { ops_.push_back({Kind::Start, 0, 0}); }
    void Column(int index, const std::string& name);
    void EndHeader() { ops_.push_back({Kind::EndHeader, 0, 0}); }
    // One whole row, its cells in `cells` (text) ending at `ends`.
    void Row(int row, const std::string& cells, const std::vector<std::size_t>& ends);
    // The same row built cell by cell, each text copied once, straight into the batch.
    void BeginRow(int row) { ops_.push_back({Kind::Row, row, 0}); }
    void AddCell(std::string_view text) {
        texts_.append(text);
        ends_.push_back(texts_.size());
        ++ops_.back().count;
    }
    void EndRow() { ++rows_; }
    // The values behind a row's texts (see CPresentation::KeepsValues), after its cells.
    void WholeCell(int row, int column, std::string_view text) {
        texts_.append(text);
        ends_.push_back(texts_.size());
        ops_.push_back({Kind::Whole, row, static_cast<std::size_t>(column)});
    }
    void NullCell(int row, int column) {
        ops_.push_back({Kind::Null, row, static_cast<std::size_t>(column)});
    }
    void Finish() { ops_.push_back({Kind::Finish, 0, 0}); }

    bool Empty() const { return ops_.empty(); }
    std::uint64_t Rows() const { return rows_; }
    std::size_t TextBytes() const { return texts_.size(); }
    // Hands every step to `target` in order, then empties the batch. A step that raises
    // leaves the steps after it unplayed.
    void ReplayOnto(CPresentation& target);
    // Adds the steps of `other` after these.
    void Append(const CPresentationBatch& other);
    void Clear();

  private:
    enum class Kind : std::uint8_t { Start, Column, EndHeader, Row, Whole, Null, Finish };
    struct Op {
        Kind kind;
        int number;         // column index or row number
        std::size_t count;  // cells of a row; the column of Whole and Null
    };
    std::vector<Op> ops_;
    std::string texts_;              // column names and cells, one after the other
    std::vector<std::size_t> ends_;  // where each text ends in texts_
    std::uint64_t rows_ = 0;
};

// One piece of work on a worker thread. The window's thread starts it, then watches it
// (IWorkWatcher) until it is done: it moves the batched steps to the presentation (Pump),
// shows the time and rows so far, and may ask it to stop. The worker's result and any
// failure are taken on the window's thread after the watch (Result).
class CWorkRun {
    struct State;

  public:
    // How far the worker may run ahead of the window's thread: once this many rows or bytes
    // of text wait to be moved, it waits too, so a presentation slower than the database
    // never makes the rows pile up in memory.
    static constexpr std::uint64_t kMaxPendingRows = 16384;
    static constexpr std::size_t kMaxPendingBytes = std::size_t{8} << 20;

    // What the worker sees of its run.
    class Side {
      public:
        explicit Side(State& state) : state_(state) {}
        // Adds the steps of `batch` to what the window's thread will replay, and empties it.
        void Hand(CPresentationBatch& batch);
        void CountRow();
        void CountRows(std::uint64_t rows);
        bool StopRequested() const;

      private:
        State& state_;
    };

    // `label` is what the indicator shows (the statement); `connection`, when given, is
    // cancelled by a Stop.
    CWorkRun(std::string label, ado::Connection* connection);
    ~CWorkRun();
    CWorkRun(const CWorkRun&) = delete;
    CWorkRun& operator=(const CWorkRun&) = delete;

    // Work that cannot be cancelled (a connection being opened) is given up on a Stop: the
    // run is done at once and fails with `reason`; the worker ends on its own later, touching
    // only what the work itself holds. Set before Start.
    void GiveUpOnStop(std::string reason) { giveUpReason_ = std::move(reason); }

    // Starts `work` on a worker thread; its return value becomes the result. A failure it
    // raises is kept and raised again by Result.
    void Start(std::function<int(Side&)> work);

    // ---- the window's thread ----
    const std::string& Label() const { return label_; }
    // Waits until the work is done or `timeout` passes; true when done.
    bool WaitFor(std::chrono::milliseconds timeout);
    // The same, but also returns as soon as the worker asks for Pump (see SetWakeUp).
    bool WaitForSteps(std::chrono::milliseconds timeout);
    // Called on the worker's thread once the rows waiting for Pump are half way to the bound
    // (kMaxPendingRows), so that a window busy elsewhere comes to move them before the worker
    // has to wait; it must be safe to call from any thread. Empty: none.
    void SetWakeUp(std::function<void()> wakeUp);
    bool Done() const;
    // Moves what the worker has batched so far onto `presentation` (see SetPresentation).
    // With `showRows`, the presentation is then told to show the rows so far. A failure of
    // the presentation is kept (raised by Result) and stops the work.
    // Returns true when it moved any.
    bool Pump(bool showRows = false);
    // The user's Stop: the running statement is cancelled through the connection.
    void RequestStop();
    // True after the user's Stop.
    bool UserStopped() const { return userStop_; }
    // True after any stop: the user's, or a presentation that cannot go on.
    bool StopRequested() const;
    std::chrono::steady_clock::duration Elapsed() const;
    std::uint64_t RowsSoFar() const;
    // After the watch: waits for the worker, moves the last steps, then returns the work's
    // result or raises its failure (a failure of the presentation first).
    int Result();

    // Where Pump replays the batched steps; set before Start.
    void SetPresentation(CPresentation* presentation) { presentation_ = presentation; }

  private:
    // Shared by the window's thread and the worker; the worker holds it as long as it runs.
    struct State {
        std::atomic<bool> stop{false};
        std::atomic<std::uint64_t> rows{0};
        std::mutex mutex;
        std::condition_variable doneSignal;
        bool done = false;           // guarded by mutex
        bool givenUp = false;        // guarded by mutex
        CPresentationBatch pending;  // guarded by mutex
        // Signalled when Pump has taken the pending steps, or on a stop.
        std::condition_variable takenSignal;
        std::function<void()> wakeUp;  // guarded by mutex
        // The worker has asked the window's thread to come (see SetWakeUp).
        bool called = false;         // guarded by mutex
        int result = 0;              // guarded by mutex
        std::exception_ptr failure;  // guarded by mutex
    };

    void Halt();

    std::string label_;
    ado::Connection* connection_;
    std::string giveUpReason_;
    CPresentation* presentation_ = nullptr;
    std::chrono::steady_clock::time_point start_;
    std::shared_ptr<State> state_;
    std::thread thread_;
    bool userStop_ = false;
    std::exception_ptr presentError_;
    CPresentationBatch replaying_;
};

// How the window's thread waits for a run: keeps the window alive, shows the indicator after a
// short moment, offers Stop.
class IWorkWatcher {
  public:
    virtual ~IWorkWatcher() = default;
    // Returns once run.Done() holds.
    virtual void Watch(CWorkRun& run) = 0;
};

// A watcher without display: waits, moving the batches as they come.
class CBlockingWatcher final : public IWorkWatcher {
  public:
    void Watch(CWorkRun& run) override;
};

// Runs `work` on a worker thread while `watcher` keeps the window alive (on the calling thread
// without a watcher); a Stop cancels through `connection`. Returns the work's result or
// raises its failure.
int RunOnWorker(IWorkWatcher* watcher, const std::string& label, ado::Connection* connection,
                const std::function<int()>& work);

// The indicator's texts: the statement's first characters (blanks and line breaks as one
// space, at most 60 characters, "..." when cut), the time so far in whole seconds and the
// rows so far.
std::string RunningStatementText(const std::string& statement);
std::string RunningTimeText(std::chrono::steady_clock::duration elapsed);
std::string RunningRowsText(std::uint64_t rows);

// The indicator's caption and its button.
inline constexpr const char* kRunningCaption = "Running...";
inline constexpr const char* kStopButtonText = "Stop";
// How long work runs before the indicator shows.
inline constexpr std::chrono::milliseconds kIndicatorDelay{300};
// The message of a stop that the provider did not turn into a failure of its own (the rows
// were already read when the stop came).
inline constexpr const char* kStoppedText = "The statement was stopped by the user.";
