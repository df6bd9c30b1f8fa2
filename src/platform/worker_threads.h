// Threads for work that the window hands off. Each piece of work gets a thread of its own that
// ends with it, except while a long series of pieces runs (a SQL file of thousands of
// statements, each on a worker): then a thread waits for the next piece instead of ending, as
// starting a thread for each would cost more than many a statement itself. Threads end again
// with the series, so that no thread outlives the work that it was kept for: libraries that keep
// state per thread (the TLS library under libpq) free it when their thread ends.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

class CWorkerThreads {
    struct Slot;

  public:
    // One piece of work on one of the threads.
    class Job {
      public:
        Job() = default;
        Job(Job&& other) noexcept = default;
        Job& operator=(Job&& other) noexcept {
            if (this != &other) {
                Wait();
                threads_ = other.threads_;
                slot_ = std::move(other.slot_);
                number_ = other.number_;
            }
            return *this;
        }
        // A piece not waited for nor left is waited for here.
        ~Job() { Wait(); }
        // True until Wait or Leave.
        bool Valid() const { return slot_ != nullptr; }
        // Waits until the work has returned (and its thread has ended, unless it is kept).
        void Wait();
        // The work goes on alone: its thread ends once the work returns and is handed over to
        // be joined. Empty when the work has already returned.
        std::thread Leave();

      private:
        friend class CWorkerThreads;
        Job(CWorkerThreads* threads, std::shared_ptr<Slot> slot, std::uint64_t number)
            : threads_(threads), slot_(std::move(slot)), number_(number) {}
        CWorkerThreads* threads_ = nullptr;
        std::shared_ptr<Slot> slot_;
        std::uint64_t number_ = 0;
    };

    // While one lives, threads are kept between pieces of work; the last to end ends the
    // threads that wait.
    class KeepScope {
      public:
        explicit KeepScope(CWorkerThreads& threads);
        ~KeepScope();
        KeepScope(const KeepScope&) = delete;
        KeepScope& operator=(const KeepScope&) = delete;

      private:
        CWorkerThreads& threads_;
    };

    CWorkerThreads() = default;
    // Ends every kept thread; none runs work then (each piece was waited for or left).
    ~CWorkerThreads();
    CWorkerThreads(const CWorkerThreads&) = delete;
    CWorkerThreads& operator=(const CWorkerThreads&) = delete;

    // Those of the program.
    static CWorkerThreads& OfProgram();

    // Runs `work` on a waiting thread, or on a new one when none waits. The work must not
    // raise.
    Job Run(std::function<void()> work);
    // Threads kept, waiting or working.
    std::size_t Kept();

  private:
    struct Slot {
        std::mutex mutex;
        std::condition_variable signal;
        std::thread thread;
        std::function<void()> work;  // guarded by mutex
        std::uint64_t number = 0;    // guarded by mutex: the work given last
        bool running = false;        // guarded by mutex
        bool leave = false;          // guarded by mutex: ends after this work, joined by another
        bool once = false;           // guarded by mutex: ends after this work, joined by Wait
        bool quit = false;           // guarded by mutex: ends now, joined by whoever set it
    };
    void Loop(const std::shared_ptr<Slot>& slot);
    // Ends the threads that wait; those at work end after it.
    void EndKept();

    std::mutex mutex_;
    int keepers_ = 0;                          // guarded by mutex_
    std::vector<std::shared_ptr<Slot>> all_;   // guarded by mutex_
    std::vector<std::shared_ptr<Slot>> idle_;  // guarded by mutex_
};

}  // namespace platform
