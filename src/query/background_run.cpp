#include "query/background_run.h"

#include "ado/ado.h"
#include "query/cell_text.h"
#include "query/execute_report.h"

// ---- CPresentationBatch ---------------------------------------------------------------

void CPresentationBatch::Column(int index, const std::string& name) {
    texts_ += name;
    ends_.push_back(texts_.size());
    ops_.push_back({Kind::Column, index, 1});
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
}

void CPresentationBatch::Clear() {
    ops_.clear();
    texts_.clear();
    ends_.clear();
    rows_ = 0;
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
    auto past = [this](std::uint64_t rows, std::size_t bytes) {
        return state_.pending.Rows() >= rows || state_.pending.TextBytes() >= bytes;
    };
    auto full = [&] { return past(kMaxPendingRows, kMaxPendingBytes); };
    auto ended = [this] { return state_.stop.load(std::memory_order_relaxed) || state_.givenUp; };
    // The window's thread is far behind: the worker waits until it has taken the rows.
    if (full() && !ended()) state_.takenSignal.wait(lock, [&] { return !full() || ended(); });
    if (state_.pending.Empty()) {
        std::swap(state_.pending, batch);
    } else {
        // The window's thread is behind: the steps wait together.
        state_.pending.Append(batch);
    }
    // Half way to the bound the window is asked to come now rather than at its next tick, so
    // that it takes the rows while the worker goes on.
    std::function<void()> wakeUp;
    if (!state_.called && past(kMaxPendingRows / 2, kMaxPendingBytes / 2)) {
        state_.called = true;
        state_.doneSignal.notify_all();
        wakeUp = state_.wakeUp;
    }
    lock.unlock();
    batch.Clear();
    if (wakeUp) wakeUp();
}

void CWorkRun::Side::CountRow() { state_.rows.fetch_add(1, std::memory_order_relaxed); }

void CWorkRun::Side::CountRows(std::uint64_t rows) {
    state_.rows.fetch_add(rows, std::memory_order_relaxed);
}

bool CWorkRun::Side::StopRequested() const { return state_.stop.load(std::memory_order_relaxed); }

CWorkRun::CWorkRun(std::string label, ado::Connection* connection)
    : label_(std::move(label)),
      connection_(connection),
      start_(std::chrono::steady_clock::now()),
      state_(std::make_shared<State>()) {}

CWorkRun::~CWorkRun() {
    if (!thread_.joinable()) return;
    bool givenUp;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        givenUp = state_->givenUp;
    }
    if (givenUp) {
        thread_.detach();
        return;
    }
    Halt();
    thread_.join();
}

void CWorkRun::Start(std::function<int(Side&)> work) {
    start_ = std::chrono::steady_clock::now();
    thread_ = std::thread([state = state_, work = std::move(work)] {
        int result = -1;
        std::exception_ptr failure;
        try {
            Side side(*state);
            result = work(side);
        } catch (...) {
            failure = std::current_exception();
        }
        std::lock_guard<std::mutex> lock(state->mutex);
        if (state->givenUp) return;
        state->result = result;
        state->failure = failure;
        state->done = true;
        state->doneSignal.notify_all();
    });
}

bool CWorkRun::WaitFor(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(state_->mutex);
    return state_->doneSignal.wait_for(lock, timeout, [this] { return state_->done; });
}

bool CWorkRun::WaitForSteps(std::chrono::milliseconds timeout) {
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

bool CWorkRun::StopRequested() const { return state_->stop.load(std::memory_order_relaxed); }

std::uint64_t CWorkRun::RowsSoFar() const { return state_->rows.load(std::memory_order_relaxed); }

bool CWorkRun::Pump(bool showRows) {
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        std::swap(state_->pending, replaying_);
        state_->called = false;
        state_->takenSignal.notify_all();
    }
    const bool moved = !replaying_.Empty();
    if (presentation_ == nullptr || presentError_) {
        replaying_.Clear();
        return moved;
    }
    try {
        replaying_.ReplayOnto(*presentation_);
        if (showRows) presentation_->ShowRowsSoFar();
    } catch (...) {
        // The presentation cannot go on (SQL.TXT cannot be written): the statement stops,
        // and this failure is the run's outcome.
        presentError_ = std::current_exception();
        Halt();
    }
    return moved;
}

void CWorkRun::RequestStop() {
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
    if (connection_ != nullptr) connection_->Cancel();
    if (!giveUpReason_.empty()) {
        std::lock_guard<std::mutex> lock(state_->mutex);
        if (!state_->done) {
            // Nothing of the failure is shared with the worker, which may still be running.
            state_->givenUp = true;
            state_->done = true;
            state_->doneSignal.notify_all();
        }
    }
}

std::chrono::steady_clock::duration CWorkRun::Elapsed() const {
    return std::chrono::steady_clock::now() - start_;
}

int CWorkRun::Result() {
    bool givenUp;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        givenUp = state_->givenUp;
    }
    if (givenUp) throw ado::DataAccessError(ado::kErrUnspecified, giveUpReason_);
    // A watcher that left early must not leave a worker waiting for Pump behind the join.
    while (thread_.joinable() && !WaitForSteps(std::chrono::milliseconds(20))) Pump();
    if (thread_.joinable()) thread_.join();
    Pump();
    if (presentError_) std::rethrow_exception(presentError_);
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (state_->failure) std::rethrow_exception(state_->failure);
    return state_->result;
}

// ---- CBlockingWatcher -----------------------------------------------------------------

void CBlockingWatcher::Watch(CWorkRun& run) {
    while (!run.WaitForSteps(std::chrono::milliseconds(20))) run.Pump();
}

int RunOnWorker(IWorkWatcher* watcher, const std::string& label, ado::Connection* connection,
                const std::function<int()>& work) {
    if (watcher == nullptr) return work();
    CWorkRun run(label, connection);
    // The run is joined before this returns, so the work may refer to the caller's objects.
    run.Start([&work](CWorkRun::Side&) { return work(); });
    watcher->Watch(run);
    return run.Result();
}

// ---- texts ----------------------------------------------------------------------------

std::string RunningStatementText(const std::string& statement) {
    constexpr std::size_t kShown = 60;
    std::string text = TrimStatementEnds(CollapseWhitespace(statement));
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
