#include "query/background_run.h"

#include <algorithm>
#include <iterator>

#include "ado/ado.h"
#include "query/cell_text.h"
#include "query/execute_report.h"

// ---- CPresentationBatch ---------------------------------------------------------------

void CPresentationBatch::Column(int index, const std::string& name) {
    texts_ += name;
    ends_.push_back(texts_.size());
    ops_.push_back({Kind::Column, index, 1});
}

void CPresentationBatch::Mark(int code, std::string_view text) {
    texts_ += text;
    ends_.push_back(texts_.size());
    ops_.push_back({Kind::Mark, code, 1});
    ++marks_;
}

void CPresentationBatch::Row(int row, const std::string& cells,
                             const std::vector<std::size_t>& ends) {
    const std::size_t base = texts_.size();
    texts_ += cells;
    for (std::size_t end : ends) ends_.push_back(base + end);
    ops_.push_back({Kind::Row, row, ends.size()});
    ++rows_;
}

void CPresentationBatch::Append(const CPresentationBatch& other) {
    const std::size_t base = texts_.size();
    texts_ += other.texts_;
    for (std::size_t end : other.ends_) ends_.push_back(base + end);
    ops_.insert(ops_.end(), other.ops_.begin(), other.ops_.end());
    rows_ += other.rows_;
    marks_ += other.marks_;
}

void CPresentationBatch::Clear() {
    ops_.clear();
    texts_.clear();
    ends_.clear();
    rows_ = 0;
    marks_ = 0;
}

void CPresentationBatch::ReplayOnto(CPresentation& target) {
    std::size_t text = 0;  // index into ends_
    std::size_t from = 0;  // where the next text starts
    std::string cell;
    auto next = [&] {
        const std::size_t end = ends_[text++];
        cell.assign(texts_, from, end - from);
        from = end;
        return static_cast<const std::string&>(cell);
    };
    try {
        for (const Op& op : ops_) {
            switch (op.kind) {
                case Kind::Start:
                    target.Start();
                    break;
                case Kind::Column:
                    target.Column(op.number, next());
                    break;
                case Kind::EndHeader:
                    target.EndHeader();
                    break;
                case Kind::Row:
                    target.RowStart(op.number);
                    for (std::size_t i = 0; i < op.count; ++i) {
                        target.Cell(op.number, static_cast<int>(i), next());
                    }
                    target.RowEnd();
                    break;
                case Kind::Whole:
                    target.WholeCell(op.number, static_cast<int>(op.count), next());
                    break;
                case Kind::Null:
                    target.NullCell(op.number, static_cast<int>(op.count));
                    break;
                case Kind::Finish:
                    target.Finish();
                    break;
                case Kind::Mark:
                    target.Mark(op.number, next());
                    break;
            }
        }
    } catch (...) {
        Clear();
        throw;
    }
    Clear();
}

// ---- CWorkRun -------------------------------------------------------------------------

void CWorkRun::Side::Hand(CPresentationBatch& batch) {
    if (batch.Empty()) return;
    std::unique_lock<std::mutex> lock(state_.mutex);
    if (state_.givenUp) {
        // Nobody takes the steps of a given-up run any more.
        lock.unlock();
        batch.Clear();
        return;
    }
    auto past = [this](std::uint64_t rows, std::size_t bytes, std::uint64_t marks) {
        return state_.pending.Rows() >= rows || state_.pending.TextBytes() >= bytes ||
               state_.pending.Marks() >= marks;
    };
    auto full = [&] { return past(kMaxPendingRows, kMaxPendingBytes, kMaxPendingMarks); };
    auto ended = [this] { return state_.stop.load(std::memory_order_relaxed) || state_.givenUp; };
    // The window's thread is far behind: the worker waits until it has taken the rows.
    if (full() && !ended()) state_.takenSignal.wait(lock, [&] { return !full() || ended(); });
    ++state_.handed;
    if (state_.pending.Empty()) {
        std::swap(state_.pending, batch);
    } else {
        // The window's thread is behind: the steps wait together.
        state_.pending.Append(batch);
    }
    // Half way to the bound the window is asked to come now rather than at its next tick, so
    // that it takes the rows while the worker goes on.
    std::function<void()> wakeUp;
    if (!state_.called && past(kMaxPendingRows / 2, kMaxPendingBytes / 2, kMaxPendingMarks / 2)) {
        state_.called = true;
        state_.doneSignal.notify_all();
        wakeUp = state_.wakeUp;
    }
    lock.unlock();
    batch.Clear();
    if (wakeUp) wakeUp();
}

void CWorkRun::Side::HandAndWait(CPresentationBatch& batch) {
    Hand(batch);
    std::unique_lock<std::mutex> lock(state_.mutex);
    const std::uint64_t mine = state_.handed;
    auto over = [&] {
        return state_.replayed >= mine || state_.stop.load(std::memory_order_relaxed) ||
               state_.givenUp;
    };
    if (over()) return;
    // The window comes now rather than at its next tick: the user waits for what it shows.
    std::function<void()> wakeUp;
    if (!state_.called) {
        state_.called = true;
        state_.doneSignal.notify_all();
        wakeUp = state_.wakeUp;
    }
    if (wakeUp) {
        lock.unlock();
        wakeUp();
        lock.lock();
    }
    state_.takenSignal.wait(lock, over);
}

bool CWorkRun::Side::LinkCut() const { return state_.linkCut.load(std::memory_order_relaxed); }

void CWorkRun::Side::NextStatement(std::string label) {
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(state_.mutex);
    state_.label = std::move(label);
    state_.statementStart = now;
    state_.rows.store(0, std::memory_order_relaxed);
}

void CWorkRun::Side::CountRow() { state_.rows.fetch_add(1, std::memory_order_relaxed); }

void CWorkRun::Side::CountRows(std::uint64_t rows) {
    state_.rows.fetch_add(rows, std::memory_order_relaxed);
}

bool CWorkRun::Side::StopRequested() const { return state_.stop.load(std::memory_order_relaxed); }

CWorkRun::CWorkRun(std::string label, ado::ConnectionStopper stopper)
    : stopper_(std::move(stopper)),
      start_(std::chrono::steady_clock::now()),
      state_(std::make_shared<State>()) {
    state_->label = std::move(label);
}

std::string CWorkRun::Label() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->label;
}

CWorkRun::~CWorkRun() {
    if (job_.Valid()) {
        if (GivenUp()) {
            CGivenUpWorkers& workers =
                givenUpWorkers_ != nullptr ? *givenUpWorkers_ : CGivenUpWorkers::OfProgram();
            std::thread worker = job_.Leave();
            if (worker.joinable()) {
                workers.Keep(std::move(worker),
                             std::shared_ptr<const std::atomic<bool>>(state_, &state_->ended));
            }
            if (cancellerThread_.joinable()) {
                bool busy;
                {
                    std::lock_guard<std::mutex> lock(canceller_->mutex);
                    canceller_->end = true;
                    canceller_->cancel = false;
                    canceller_->abort = false;
                    busy = canceller_->busy;
                }
                canceller_->signal.notify_all();
                if (busy) {
                    // It waits in the driver, maybe as long as the worker does.
                    workers.Keep(
                        std::move(cancellerThread_),
                        std::shared_ptr<const std::atomic<bool>>(canceller_, &canceller_->ended));
                } else {
                    cancellerThread_.join();
                }
            }
            return;
        }
        Halt();
        job_.Wait();
    }
    EndCanceller();
}

void CWorkRun::AskCanceller(bool abort) {
    if (!stopper_) return;
    if (!canceller_) {
        canceller_ = std::make_shared<Canceller>();
        canceller_->stopper = stopper_;
        cancellerThread_ = std::thread([c = canceller_] {
            std::unique_lock<std::mutex> lock(c->mutex);
            while (true) {
                c->signal.wait(lock, [&] { return c->cancel || c->abort || c->end; });
                if (c->abort) {
                    c->abort = false;
                    c->cancel = false;
                    c->busy = true;
                    lock.unlock();
                    c->stopper.Abort();
                    lock.lock();
                } else if (c->cancel) {
                    c->cancel = false;
                    c->busy = true;
                    lock.unlock();
                    c->stopper.Cancel();
                    lock.lock();
                } else {
                    break;
                }
                c->busy = false;
            }
            lock.unlock();
            c->ended.store(true, std::memory_order_release);
        });
    }
    {
        std::lock_guard<std::mutex> lock(canceller_->mutex);
        if (abort) {
            canceller_->abort = true;
        } else if (!canceller_->busy) {
            // A cancel still under way is not asked for again.
            canceller_->cancel = true;
        }
    }
    canceller_->signal.notify_all();
}

void CWorkRun::EndCanceller() {
    if (!cancellerThread_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(canceller_->mutex);
        canceller_->end = true;
        // Nothing is left to stop.
        canceller_->cancel = false;
        canceller_->abort = false;
    }
    canceller_->signal.notify_all();
    cancellerThread_.join();
}

void CWorkRun::Start(ado::ConnectionLease lease, std::function<int(Side&, ado::Connection&)> work) {
    stopper_ = lease.Stopper();
    // The lease travels with the work and ends with it, on the worker.
    auto held = std::make_shared<ado::ConnectionLease>(std::move(lease));
    Start([held, work = std::move(work)](Side& side) {
        struct Return {
            ado::ConnectionLease& lease;
            ~Return() { lease.Return(); }
        } giveBack{*held};
        return work(side, **held);
    });
}

void CWorkRun::Start(std::function<int(Side&)> work) {
    start_ = std::chrono::steady_clock::now();
    job_ = platform::CWorkerThreads::OfProgram().Run(
        [state = state_, work = std::move(work)]() mutable {
            int result = -1;
            std::exception_ptr failure;
            try {
                Side side(*state);
                result = work(side);
            } catch (...) {
                failure = std::current_exception();
            }
            // What the work holds (its lease, its captures) goes here, on the worker.
            work = nullptr;
            std::function<void()> wakeUp;
            {
                std::lock_guard<std::mutex> lock(state->mutex);
                if (!state->givenUp) {
                    state->result = result;
                    state->failure = failure;
                    state->done = true;
                    state->doneSignal.notify_all();
                    wakeUp = state->wakeUp;
                }
            }
            // A window waiting in its event loop comes at once instead of at its next tick.
            if (wakeUp) wakeUp();
            state->ended.store(true, std::memory_order_release);
        });
}

bool CWorkRun::WaitFor(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(state_->mutex);
    return state_->doneSignal.wait_for(lock, timeout, [this] { return state_->done; });
}

namespace {

// How long the window's thread looks for the worker's end before it sleeps: a quick statement
// ends within microseconds, and waking a sleeping thread costs far more.
constexpr std::chrono::microseconds kSpin{50};

}  // namespace

bool CWorkRun::WaitForSteps(std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + kSpin;
    while (!state_->ended.load(std::memory_order_acquire) &&
           std::chrono::steady_clock::now() < until) {
    }
    std::unique_lock<std::mutex> lock(state_->mutex);
    state_->doneSignal.wait_for(lock, timeout, [this] { return state_->done || state_->called; });
    return state_->done;
}

void CWorkRun::SetWakeUp(std::function<void()> wakeUp) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->wakeUp = std::move(wakeUp);
}

bool CWorkRun::Done() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->done;
}

bool CWorkRun::GivenUp() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->givenUp;
}

bool CWorkRun::StopRequested() const { return state_->stop.load(std::memory_order_relaxed); }

std::uint64_t CWorkRun::RowsSoFar() const { return state_->rows.load(std::memory_order_relaxed); }

bool CWorkRun::Pump(bool showRows) {
    if (pumping_) {
        // A step being replayed runs a loop of its own (a message box of the work's): the
        // steps after it wait for it, in their order.
        if (userStop_) CarryStopOn();
        return false;
    }
    pumping_ = true;
    struct Over {
        bool& pumping;
        ~Over() { pumping = false; }
    } over{pumping_};
    std::uint64_t taken;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        std::swap(state_->pending, replaying_);
        state_->called = false;
        taken = state_->handed;
        state_->takenSignal.notify_all();
    }
    const bool moved = !replaying_.Empty();
    if (presentation_ == nullptr || presentError_) {
        replaying_.Clear();
    } else {
        try {
            replaying_.ReplayOnto(*presentation_);
            if (showRows) presentation_->ShowRowsSoFar();
        } catch (...) {
            // The presentation cannot go on (SQL.TXT cannot be written): the statement stops,
            // and this failure is the run's outcome.
            presentError_ = std::current_exception();
            Halt();
        }
    }
    if (moved) {
        // A worker waiting for these steps to be shown goes on.
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->replayed = taken;
        state_->takenSignal.notify_all();
    }
    if (userStop_) CarryStopOn();
    return moved;
}

void CWorkRun::RequestStop() {
    if (!userStop_) stoppedAt_ = std::chrono::steady_clock::now();
    userStop_ = true;
    Halt();
}

void CWorkRun::Halt() {
    {
        // Under the lock, so that a worker about to wait for Pump sees the stop.
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->stop.store(true, std::memory_order_relaxed);
        state_->takenSignal.notify_all();
    }
    AskCanceller(false);
    cancelledAt_ = std::chrono::steady_clock::now();
    if (!giveUpReason_.empty()) GiveUp();
}

void CWorkRun::CarryStopOn() {
    if (Done()) return;
    const auto now = std::chrono::steady_clock::now();
    if (!linkCut_ && now - stoppedAt_ >= kCutLinkAfter && stopper_) {
        // The server has not ended the statement in time (a far or frozen server, a link that
        // trickles): what the worker waits for is cut off, and the connection is lost.
        linkCut_ = true;
        state_->linkCut.store(true, std::memory_order_relaxed);
        AskCanceller(true);
    } else if (!linkCut_ && now - cancelledAt_ >= kCancelAgainEvery) {
        // A statement that reached the server after the first cancel is stopped by this one.
        AskCanceller(false);
        cancelledAt_ = now;
    }
    if (!deadlineReason_.empty() && now - stoppedAt_ >= kGiveUpAfter) {
        giveUpReason_ = deadlineReason_;
        GiveUp();
    }
}

void CWorkRun::GiveUp() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (!state_->done) {
        // Nothing of the failure is shared with the worker, which may still be running.
        state_->givenUp = true;
        state_->done = true;
        state_->pending.Clear();
        state_->takenSignal.notify_all();
        state_->doneSignal.notify_all();
    }
}

std::chrono::steady_clock::duration CWorkRun::Elapsed() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return std::chrono::steady_clock::now() - state_->statementStart.value_or(start_);
}

int CWorkRun::Result() {
    // A watcher that left early must not leave a worker waiting for Pump behind the join;
    // pumping also carries a Stop on to its deadline.
    while (job_.Valid() && !WaitForSteps(std::chrono::milliseconds(20))) Pump();
    if (GivenUp()) throw ado::DataAccessError(ado::kErrUnspecified, giveUpReason_);
    job_.Wait();
    EndCanceller();
    Pump();
    if (presentError_) std::rethrow_exception(presentError_);
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (state_->failure) std::rethrow_exception(state_->failure);
    return state_->result;
}

// ---- CGivenUpWorkers ------------------------------------------------------------------

CGivenUpWorkers::~CGivenUpWorkers() { JoinAll(); }

CGivenUpWorkers& CGivenUpWorkers::OfProgram() {
    // Destroyed, and so joined, when the program ends.
    static CGivenUpWorkers workers;
    return workers;
}

void CGivenUpWorkers::Keep(std::thread worker, std::shared_ptr<const std::atomic<bool>> ended) {
    JoinEnded();
    std::lock_guard<std::mutex> lock(mutex_);
    workers_.push_back({std::move(worker), std::move(ended)});
}

std::size_t CGivenUpWorkers::JoinEnded() {
    std::vector<Worker> ended;
    std::size_t running = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto still = std::partition(workers_.begin(), workers_.end(), [](const Worker& w) {
            return !w.ended->load(std::memory_order_acquire);
        });
        std::move(still, workers_.end(), std::back_inserter(ended));
        workers_.erase(still, workers_.end());
        running = workers_.size();
    }
    for (Worker& worker : ended) worker.thread.join();
    return running;
}

void CGivenUpWorkers::JoinAll() {
    std::vector<Worker> all;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        all.swap(workers_);
    }
    for (Worker& worker : all) worker.thread.join();
}

// ---- CBlockingWatcher -----------------------------------------------------------------

void CBlockingWatcher::Watch(CWorkRun& run) {
    while (!run.WaitForSteps(std::chrono::milliseconds(20))) run.Pump();
}

int RunOnWorker(IWorkWatcher* watcher, const std::string& label, IConnectionSource& source,
                const std::function<int(ado::Connection&)>& work) {
    ado::ConnectionLease lease = source.LeaseConnection();
    if (watcher == nullptr) return work(*lease);
    CWorkRun run(label);
    // The run is joined before this returns, so the work may refer to the caller's objects.
    run.Start(std::move(lease),
              [&work](CWorkRun::Side&, ado::Connection& connection) { return work(connection); });
    watcher->Watch(run);
    struct Lost {
        CWorkRun& run;
        IConnectionSource& source;
        ~Lost() {
            if (run.LinkCut()) source.ConnectionLost();
        }
    } lost{run, source};
    return run.Result();
}

// ---- texts ----------------------------------------------------------------------------

std::string RunningStatementText(const std::string& statement) {
    constexpr std::size_t kShown = 60;
    // One line to look at: every run of blanks and line breaks shows as one space.
    std::string text;
    for (char c : statement) {
        const bool blank = c == ' ' || c == '\r' || c == '\n' || c == '\t';
        if (!blank) {
            text += c;
        } else if (!text.empty() && text.back() != ' ') {
            text += ' ';
        }
    }
    if (!text.empty() && text.back() == ' ') text.pop_back();
    FitCellText(text, UINT32_MAX);  // valid UTF-8 from here on
    std::size_t characters = 0;
    for (unsigned char c : text) characters += (c & 0xC0) != 0x80;
    if (characters <= kShown) return text;
    FitCellText(text, kShown);
    return text + "...";
}

std::string RunningTimeText(std::chrono::steady_clock::duration elapsed) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
    return "Time: " + std::to_string(seconds) + " s";
}

std::string RunningRowsText(std::uint64_t rows) { return "Rows: " + std::to_string(rows); }
