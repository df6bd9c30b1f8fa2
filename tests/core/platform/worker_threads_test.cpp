#include "platform/worker_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <set>
#include <thread>

#include "support/silent_server.h"

using platform::CWorkerThreads;

namespace {

std::thread::id RunAndWait(CWorkerThreads& threads) {
    std::thread::id id;
    CWorkerThreads::Job job = threads.Run([&id] { id = std::this_thread::get_id(); });
    job.Wait();
    EXPECT_FALSE(job.Valid());
    return id;
}

}  // namespace

// Outside a series each piece has a thread of its own that has ended when Wait returns. (The
// counts allow for threads of other cases that end meanwhile.)
TEST(WorkerThreads, APieceOutsideASeriesEndsWithItsThread) {
    CWorkerThreads threads;
    const int before = test_support::ThreadCount();
    for (int i = 0; i < 20; ++i) {
        RunAndWait(threads);
        EXPECT_EQ(threads.Kept(), 0u);
        EXPECT_TRUE(test_support::ThreadCountFallsTo(before));
    }
}

// Within a series, one piece after the other runs on one kept thread; pieces at the same time
// get threads of their own; the threads end with the series.
TEST(WorkerThreads, ASeriesKeepsItsThreadsAndEndsThem) {
    CWorkerThreads threads;
    const int before = test_support::ThreadCount();
    {
        CWorkerThreads::KeepScope keep(threads);
        std::set<std::thread::id> seen;
        for (int i = 0; i < 50; ++i) seen.insert(RunAndWait(threads));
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
    EXPECT_EQ(threads.Kept(), 0u);
    EXPECT_TRUE(test_support::ThreadCountFallsTo(before));
}

// A series that ends while a piece still works: that piece's thread ends after it, and the
// Wait for it joins it.
TEST(WorkerThreads, ASeriesEndingUnderAPieceAtWork) {
    CWorkerThreads threads;
    const int before = test_support::ThreadCount();
    std::promise<void> go;
    std::shared_future<void> release = go.get_future().share();
    CWorkerThreads::Job job;
    {
        CWorkerThreads::KeepScope keep(threads);
        RunAndWait(threads);
        job = threads.Run([release] { release.wait(); });
    }
    EXPECT_EQ(threads.Kept(), 0u);
    go.set_value();
    job.Wait();
    EXPECT_TRUE(test_support::ThreadCountFallsTo(before));
}

// What a piece holds is let go on its thread before Wait returns.
TEST(WorkerThreads, WaitReturnsAfterThePieceAndWhatItHeld) {
    CWorkerThreads threads;
    CWorkerThreads::KeepScope keep(threads);
    auto held = std::make_shared<int>(7);
    std::weak_ptr<int> watch = held;
    CWorkerThreads::Job job = threads.Run([held = std::move(held)] {});
    job.Wait();
    EXPECT_TRUE(watch.expired());
}

// A piece that goes on alone takes its thread along, kept or not; the thread ends after the
// piece and is joined by whoever took it.
TEST(WorkerThreads, ALeftPieceTakesItsThreadAlong) {
    for (const bool series : {false, true}) {
        SCOPED_TRACE(series ? "in a series" : "alone");
        CWorkerThreads threads;
        std::optional<CWorkerThreads::KeepScope> keep;
        if (series) keep.emplace(threads);
        std::promise<void> go;
        std::shared_future<void> release = go.get_future().share();
        std::atomic<bool> ended{false};
        CWorkerThreads::Job job = threads.Run([&ended, release] {
            release.wait();
            ended = true;
        });
        std::thread left = job.Leave();
        ASSERT_TRUE(left.joinable());
        EXPECT_FALSE(job.Valid());
        EXPECT_EQ(threads.Kept(), 0u);
        // The next piece gets a thread of its own.
        EXPECT_NE(RunAndWait(threads), left.get_id());
        go.set_value();
        left.join();
        EXPECT_TRUE(ended);
    }
}
