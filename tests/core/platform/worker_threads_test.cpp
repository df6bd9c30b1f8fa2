#include "platform/worker_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <set>
#include <thread>

#include "support/silent_server.h"

using namespace std::chrono_literals;
using platform::CWorkerThreads;

// One piece after the other runs on one kept thread; pieces at the same time get threads of
// their own.
TEST(WorkerThreads, OneThreadServesPiecesInTurnAndBusyOnesGetMore) {
    CWorkerThreads threads;
    std::set<std::thread::id> seen;
    for (int i = 0; i < 50; ++i) {
        std::thread::id id;
        CWorkerThreads::Job job = threads.Run([&id] { id = std::this_thread::get_id(); });
        job.Wait();
        EXPECT_FALSE(job.Valid());
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(threads.Kept(), 1u);

    std::promise<void> go;
    std::shared_future<void> started = go.get_future().share();
    std::atomic<int> running{0};
    std::vector<CWorkerThreads::Job> jobs;
    for (int i = 0; i < 3; ++i) {
        jobs.push_back(threads.Run([&running, started] {
            ++running;
            started.wait();
        }));
    }
    go.set_value();
    for (auto& job : jobs) job.Wait();
    EXPECT_EQ(running.load(), 3);
    EXPECT_EQ(threads.Kept(), 3u);
}

// What a piece holds is let go on its thread before Wait returns.
TEST(WorkerThreads, WaitReturnsAfterThePieceAndWhatItHeld) {
    CWorkerThreads threads;
    auto held = std::make_shared<int>(7);
    std::weak_ptr<int> watch = held;
    CWorkerThreads::Job job = threads.Run([held = std::move(held)] {});
    job.Wait();
    EXPECT_TRUE(watch.expired());
}

// A piece that goes on alone takes its thread out of the kept ones; the thread ends after the
// piece and is joined by whoever took it. A piece already returned leaves nothing to join.
TEST(WorkerThreads, ALeftPieceTakesItsThreadAlong) {
    CWorkerThreads threads;
    std::atomic<bool> release{false};
    std::atomic<bool> ended{false};
    CWorkerThreads::Job job = threads.Run([&] {
        while (!release) std::this_thread::sleep_for(1ms);
        ended = true;
    });
    std::thread left = job.Leave();
    ASSERT_TRUE(left.joinable());
    EXPECT_FALSE(job.Valid());
    EXPECT_EQ(threads.Kept(), 0u);
    // The next piece gets a thread of its own.
    std::thread::id next;
    CWorkerThreads::Job other = threads.Run([&next] { next = std::this_thread::get_id(); });
    other.Wait();
    EXPECT_NE(next, left.get_id());
    release = true;
    left.join();
    EXPECT_TRUE(ended);

    CWorkerThreads::Job done = threads.Run([] {});
    done.Wait();
    CWorkerThreads::Job again = threads.Run([] {});
    again.Wait();
    EXPECT_FALSE(again.Leave().joinable());
}

// The kept threads end with their owner.
TEST(WorkerThreads, KeptThreadsEndWithTheirOwner) {
    const int before = test_support::ThreadCount();
    {
        CWorkerThreads threads;
        std::promise<void> go;
        std::shared_future<void> started = go.get_future().share();
        std::vector<CWorkerThreads::Job> jobs;
        for (int i = 0; i < 4; ++i) jobs.push_back(threads.Run([started] { started.wait(); }));
        EXPECT_GE(test_support::ThreadCount(), before + 4);
        go.set_value();
        for (auto& job : jobs) job.Wait();
    }
    EXPECT_EQ(test_support::ThreadCount(), before);
}
