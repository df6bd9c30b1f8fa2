// Threads for work that the window hands off, kept between pieces of work: a SQL file of
// thousands of statements runs each on a worker, and starting a thread for each would cost
// more than many a statement itself.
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
        // True until Wait or Leave.
        bool Valid() const { return slot_ != nullptr; }
        // Waits until the work has returned; the thread goes back to wait for the next.
        void Wait();
        // The work goes on alone: its thread leaves the kept ones, ends once the work returns
        // and is handed over to be joined. Empty when the work has already returned.
        std::thread Leave();

      private:
        friend class CWorkerThreads;
        Job(CWorkerThreads* threads, std::shared_ptr<Slot> slot, std::uint64_t number)
            : threads_(threads), slot_(std::move(slot)), number_(number) {}
        CWorkerThreads* threads_ = nullptr;
        std::shared_ptr<Slot> slot_;
        std::uint64_t number_ = 0;
    };

    CWorkerThreads() = default;
    // Ends every kept thread; none runs work then (each piece was waited for or left).
    ~CWorkerThreads();
    CWorkerThreads(const CWorkerThreads&) = delete;
    CWorkerThreads& operator=(const CWorkerThreads&) = delete;

    // Those of the program, ended when it ends.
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
        bool leave = false;          // guarded by mutex: end after this work
        bool quit = false;           // guarded by mutex
    };
    void Loop(const std::shared_ptr<Slot>& slot);

    std::mutex mutex_;
    std::vector<std::shared_ptr<Slot>> all_;   // guarded by mutex_
    std::vector<std::shared_ptr<Slot>> idle_;  // guarded by mutex_
};

}  // namespace platform
