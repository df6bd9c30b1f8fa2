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
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "ado/connection_lease.h"
#include "platform/worker_threads.h"
#include "query/presentation.h"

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
    // A step of the work's own (CPresentation::Mark).
    void Mark(int code, std::string_view text);

    bool Empty() const { return ops_.empty(); }
    std::uint64_t Rows() const { return rows_; }
    std::size_t TextBytes() const { return texts_.size(); }
    // The work's own steps (Mark): a file's report lines, each replayed as a line of text.
    std::uint64_t Marks() const { return marks_; }
    // Hands every step to `target` in order, then empties the batch. A step that raises
    // leaves the steps after it unplayed.
    void ReplayOnto(CPresentation& target);
    // Adds the steps of `other` after these.
    void Append(const CPresentationBatch& other);
    void Clear();

  private:
    enum class Kind : std::uint8_t { Start, Column, EndHeader, Row, Whole, Null, Finish, Mark };
    struct Op {
        Kind kind;
        int number;         // column index, row number or a mark's code
        std::size_t count;  // cells of a row; the column of Whole and Null
    };
    std::vector<Op> ops_;
    std::string texts_;              // column names and cells, one after the other
    std::vector<std::size_t> ends_;  // where each text ends in texts_
    std::uint64_t rows_ = 0;
    std::uint64_t marks_ = 0;
};

class CGivenUpWorkers;

// One piece of work on a worker thread. The window's thread starts it, then watches it
// (IWorkWatcher) until it is done: it moves the batched steps to the presentation (Pump),
// shows the time and rows so far, and may ask it to stop. The worker's result and any
// failure are taken on the window's thread after the watch (Result).
//
// A Stop is kept from the moment it is pressed: a worker that has not reached its statement
// yet sees it before it starts one, and the cancel goes again while the statement has not
// ended. A statement that a cancel does not end within kCutLinkAfter has its link to the
// server cut; a worker that still has not ended by kGiveUpAfter is given up, if its work
// allows it (GiveUpAfterDeadline): so a Stop returns within 2 seconds on any link.
class CWorkRun {
    struct State;

  public:
    // How far the worker may run ahead of the window's thread: once this many rows or bytes
    // of text wait to be moved, it waits too, so a presentation slower than the database
    // never makes the rows pile up in memory.
    static constexpr std::uint64_t kMaxPendingRows = 16384;
    static constexpr std::size_t kMaxPendingBytes = std::size_t{8} << 20;
    // The same for a work's own steps: a file of short statements makes a few each, and the
    // window replays them more slowly than rows, so a Stop's last lines show soon.
    static constexpr std::uint64_t kMaxPendingMarks = 4096;
    // After a Stop: how often the cancel goes again, when the link is cut, when the worker is
    // given up.
    static constexpr std::chrono::milliseconds kCancelAgainEvery{100};
    static constexpr std::chrono::milliseconds kCutLinkAfter{1000};
    static constexpr std::chrono::milliseconds kGiveUpAfter{1500};

    // What the worker sees of its run.
    class Side {
      public:
        explicit Side(State& state) : state_(state) {}
        // Adds the steps of `batch` to what the window's thread will replay, and empties it.
        void Hand(CPresentationBatch& batch);
        // The same, and waits until the window's thread has replayed them (a message box the
        // user answers before the work goes on), or until the run is stopped or given up.
        void HandAndWait(CPresentationBatch& batch);
        void CountRow();
        void CountRows(std::uint64_t rows);
        bool StopRequested() const;
        // True once a Stop past its deadline has cut the link.
        bool LinkCut() const;
        // The next statement of the work (a file's): the indicator shows it, its time and its
        // rows from now on.
        void NextStatement(std::string label);

      private:
        State& state_;
    };

    // `label` is what the indicator shows (the statement); `stopper`, when given, is how a
    // Stop reaches the connection that the work holds.
    explicit CWorkRun(std::string label, ado::ConnectionStopper stopper = nullptr);
    // Waits for the worker, unless the run was given up: then the worker goes to the given-up
    // workers (SetGivenUpWorkers), which join it once it ends. No worker is ever detached.
    ~CWorkRun();
    CWorkRun(const CWorkRun&) = delete;
    CWorkRun& operator=(const CWorkRun&) = delete;

    // Work that cannot be cancelled (a connection being opened) is given up on a Stop: the
    // run is done at once and fails with `reason`; the worker ends on its own later, touching
    // only what the work itself holds. Set before Start.
    void GiveUpOnStop(std::string reason) { giveUpReason_ = std::move(reason); }
    // Work that holds nothing of the caller's may be given up once a Stop has passed its
    // deadline; the run then fails with `reason`. Set before Start.
    void GiveUpAfterDeadline(std::string reason) { deadlineReason_ = std::move(reason); }
    // Where a given-up worker goes until it ends; without one, to those of the program, which
    // are joined when the program ends.
    void SetGivenUpWorkers(CGivenUpWorkers* workers) { givenUpWorkers_ = workers; }

    // Starts `work` on a worker thread; its return value becomes the result. A failure it
    // raises is kept and raised again by Result.
    void Start(std::function<int(Side&)> work);
    // The same for work on a connection: the worker holds `lease` until the work has ended,
    // and a Stop reaches the connection through the lease.
    void Start(ado::ConnectionLease lease, std::function<int(Side&, ado::Connection&)> work);

    // ---- the window's thread ----
    std::string Label() const;
    // Waits until the work is done or `timeout` passes; true when done.
    bool WaitFor(std::chrono::milliseconds timeout);
    // The same, but also returns as soon as the worker asks for Pump (see SetWakeUp).
    bool WaitForSteps(std::chrono::milliseconds timeout);
    // Called on the worker's thread once the rows waiting for Pump are half way to the bound
    // (kMaxPendingRows), and when the work ends, so that a window busy elsewhere comes to move
    // them before the worker has to wait; it must be safe to call from any thread. Empty: none.
    void SetWakeUp(std::function<void()> wakeUp);
    bool Done() const;
    // Moves what the worker has batched so far onto `presentation` (see SetPresentation).
    // With `showRows`, the presentation is then told to show the rows so far. A failure of
    // the presentation is kept (raised by Result) and stops the work. After a Stop it also
    // carries the Stop on (the cancel again, the cut, the give-up), so every watcher that pumps
    // keeps the deadline. Returns true when it moved any.
    bool Pump(bool showRows = false);
    // The user's Stop: the running statement is cancelled through the connection; a worker
    // that has not started its statement yet starts none.
    void RequestStop();
    // True after the user's Stop.
    bool UserStopped() const { return userStop_; }
    // True after any stop: the user's, or a presentation that cannot go on.
    bool StopRequested() const;
    // True once a Stop past its deadline has cut the link: the connection is lost.
    bool LinkCut() const { return linkCut_; }
    // True once the run was given up: its worker goes on alone.
    bool GivenUp() const;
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
        // The worker's thread has nothing left to do: it can be joined without waiting.
        std::atomic<bool> ended{false};
        std::atomic<bool> linkCut{false};
        std::string label;  // guarded by mutex
        // When the statement shown began, once the work has told its statements apart.
        std::optional<std::chrono::steady_clock::time_point> statementStart;  // guarded by mutex
        // How many hands the worker has made, and how many of them Pump has replayed.
        std::uint64_t handed = 0;    // guarded by mutex
        std::uint64_t replayed = 0;  // guarded by mutex
    };

    // What asks the connection to stop, on a thread of its own: a driver may hold the cancel
    // until the server answers, and the window's thread must not wait for that.
    struct Canceller {
        ado::ConnectionStopper stopper;
        std::mutex mutex;
        std::condition_variable signal;
        bool cancel = false;  // guarded by mutex: a cancel is asked for
        bool abort = false;   // guarded by mutex: the cut is asked for
        bool busy = false;    // guarded by mutex: a call is under way
        bool end = false;     // guarded by mutex: the run has ended
        std::atomic<bool> ended{false};
    };

    void Halt();
    // A Stop past a deadline: cancels again, cuts the link, gives up.
    void CarryStopOn();
    void GiveUp();
    // Hands a cancel, or the cut, to the canceller, which starts on the first.
    void AskCanceller(bool abort);
    void EndCanceller();

    ado::ConnectionStopper stopper_;
    std::string giveUpReason_;
    std::string deadlineReason_;
    CGivenUpWorkers* givenUpWorkers_ = nullptr;
    CPresentation* presentation_ = nullptr;
    std::chrono::steady_clock::time_point start_;
    std::shared_ptr<State> state_;
    platform::CWorkerThreads::Job job_;
    std::shared_ptr<Canceller> canceller_;
    std::thread cancellerThread_;
    bool userStop_ = false;
    bool linkCut_ = false;
    std::chrono::steady_clock::time_point stoppedAt_;
    std::chrono::steady_clock::time_point cancelledAt_;
    std::exception_ptr presentError_;
    CPresentationBatch replaying_;
    // Pump is under way (a step it replays may run an event loop that pumps again).
    bool pumping_ = false;
};

// The workers of runs that were given up: each goes on until its work ends and is joined then
// (at the next Keep or JoinEnded), or when this ends, waiting for it if need be.
class CGivenUpWorkers {
  public:
    CGivenUpWorkers() = default;
    ~CGivenUpWorkers();
    CGivenUpWorkers(const CGivenUpWorkers&) = delete;
    CGivenUpWorkers& operator=(const CGivenUpWorkers&) = delete;

    // Those of the program, joined when it ends.
    static CGivenUpWorkers& OfProgram();

    void Keep(std::thread worker, std::shared_ptr<const std::atomic<bool>> ended);
    // Joins the workers whose work has ended; returns how many are still running.
    std::size_t JoinEnded();
    // Waits for every worker.
    void JoinAll();

  private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<const std::atomic<bool>> ended;
    };
    std::mutex mutex_;
    std::vector<Worker> workers_;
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

// Where work on the worker gets its connection: the session lends it to each run, which holds
// it until the work has ended.
class IConnectionSource {
  public:
    virtual ~IConnectionSource() = default;
    // Refused (ado::DataAccessError) while another run holds it.
    virtual ado::ConnectionLease LeaseConnection() = 0;
    // A Stop past its deadline cut the link of the lent connection: it is lost.
    virtual void ConnectionLost() {}
    // After a failed statement, once the connection is back: when its link to the server was
    // gone, the connection is lost as above, and what went with the link is returned.
    virtual ado::ConnectionLoss NoteConnectionLoss() { return ado::ConnectionLoss::None; }
    // Where a run leaves a worker that it gave up on; null: with those of the program.
    virtual CGivenUpWorkers* GivenUpWorkers() { return nullptr; }
};

// Runs `work` on a connection lent by `source`, on a worker thread while `watcher` keeps the
// window alive (on the calling thread without a watcher); the worker holds the lease until the
// work has ended, and a Stop cancels through it (and past its deadline cuts the link, which
// `source` is told). Returns the work's result or raises its failure.
int RunOnWorker(IWorkWatcher* watcher, const std::string& label, IConnectionSource& source,
                const std::function<int(ado::Connection&)>& work);

// The indicator's texts: the statement's first characters (blanks and line breaks as one
// space, at most 60 characters, "..." when cut), the time so far in whole seconds and the
// rows so far.
std::string RunningStatementText(const std::string& statement);
std::string RunningTimeText(std::chrono::steady_clock::duration elapsed);
std::string RunningRowsText(std::uint64_t rows);

// The indicator's caption and its button.
inline constexpr const char* kRunningCaption = "Running...";
inline constexpr const char* kStopButtonText = "Stop";
// How long work runs before the busy cursor shows and the window paints what the command has
// changed so far.
inline constexpr std::chrono::milliseconds kBusyDelay{10};
// How long work runs before the indicator shows.
inline constexpr std::chrono::milliseconds kIndicatorDelay{300};
// The message of a stop that the provider did not turn into a failure of its own (the rows
// were already read when the stop came).
inline constexpr const char* kStoppedText = "The statement was stopped by the user.";
// What the user is told when the server did not end a stopped statement in time.
inline constexpr const char* kConnectionLostText =
    "The server did not stop the statement in time: the connection was closed and is lost.";
