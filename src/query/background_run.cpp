#include "query/background_run.h"

#include "query/cell_text.h"
#include "query/execute_report.h"
#include "session/ado/ado.h"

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

CWorkRun::CWorkRun(std::string label, ado::Connection* connection)
    : label_(std::move(label)), connection_(connection), start_(std::chrono::steady_clock::now()) {}

CWorkRun::~CWorkRun() {
    if (thread_.joinable()) {
        Halt();
        thread_.join();
    }
}

void CWorkRun::Start(std::function<int(CWorkRun&)> work) {
    start_ = std::chrono::steady_clock::now();
    thread_ = std::thread([this, work = std::move(work)] {
        int result = -1;
        std::exception_ptr failure;
        try {
            result = work(*this);
        } catch (...) {
            failure = std::current_exception();
        }
        std::lock_guard<std::mutex> lock(mutex_);
        result_ = result;
        failure_ = failure;
        done_ = true;
        doneSignal_.notify_all();
    });
}

bool CWorkRun::WaitFor(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    return doneSignal_.wait_for(lock, timeout, [this] { return done_; });
}

bool CWorkRun::Done() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return done_;
}

void CWorkRun::Hand(CPresentationBatch& batch) {
    if (batch.Empty()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (pending_.Empty()) {
            std::swap(pending_, batch);
        } else {
            // The window's thread is behind: the steps wait together.
            pending_.Append(batch);
        }
    }
    batch.Clear();
}

void CWorkRun::Pump(bool showRows) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::swap(pending_, replaying_);
    }
    if (presentation_ == nullptr || presentError_) {
        replaying_.Clear();
        return;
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
}

void CWorkRun::RequestStop() {
    userStop_.store(true, std::memory_order_relaxed);
    Halt();
}

void CWorkRun::Halt() {
    stop_.store(true, std::memory_order_relaxed);
    if (connection_ != nullptr) connection_->Cancel();
}

std::chrono::steady_clock::duration CWorkRun::Elapsed() const {
    return std::chrono::steady_clock::now() - start_;
}

void CWorkRun::Join() {
    if (thread_.joinable()) thread_.join();
}

int CWorkRun::Result() {
    Join();
    Pump();
    if (presentError_) std::rethrow_exception(presentError_);
    if (failure_) std::rethrow_exception(failure_);
    return result_;
}

// ---- CBlockingWatcher -----------------------------------------------------------------

void CBlockingWatcher::Watch(CWorkRun& run) {
    while (!run.WaitFor(std::chrono::milliseconds(20))) run.Pump();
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
