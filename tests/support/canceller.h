// Cancels a connection from a thread of its own, for the tests of Stop: once the statement that
// the test runs has reached the database (at once without a way to tell), and again until the
// statement has ended. A cancel finds nothing to stop before the statement runs, so it is
// repeated, not timed.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "ado/ado.h"

namespace test_support {

class Canceller {
  public:
    explicit Canceller(ado::Connection& connection, std::function<bool()> running = {})
        : thread_([this, &connection, running] {
              using namespace std::chrono_literals;
              std::unique_lock<std::mutex> lock(mutex_);
              while (!ended_ && running) {
                  lock.unlock();
                  const bool runs = running();
                  lock.lock();
                  if (runs) break;
                  endedSignal_.wait_for(lock, 5ms, [this] { return ended_; });
              }
              while (!ended_) {
                  lock.unlock();
                  connection.Cancel();
                  ++cancels_;
                  lock.lock();
                  endedSignal_.wait_for(lock, 20ms, [this] { return ended_; });
              }
          }) {}
    ~Canceller() { StatementEnded(); }
    Canceller(const Canceller&) = delete;
    Canceller& operator=(const Canceller&) = delete;
    // Stops the cancelling; returns when the thread has sent its last cancel.
    void StatementEnded() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ended_ = true;
        }
        endedSignal_.notify_all();
        if (thread_.joinable()) thread_.join();
    }
    int Cancels() const { return cancels_; }

  private:
    std::mutex mutex_;
    std::condition_variable endedSignal_;
    bool ended_ = false;
    std::atomic<int> cancels_{0};
    std::thread thread_;
};

}  // namespace test_support
