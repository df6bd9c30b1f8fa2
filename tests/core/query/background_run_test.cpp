// Work on a worker thread without a display: the batched steps reach the presentation whole
// and in order, a Stop cancels through the connection, a given-up run ends at once, and the
// indicator's texts.
#include "query/background_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "query/query_runner.h"
#include "recorders.h"
#include "session/brindlex_doc.h"
#include "support/test_support.h"

namespace query_test {
namespace {

using namespace std::chrono_literals;

TEST(PresentationBatch, StepsReplayInOrderAcrossAppendedBatches) {
    CPresentationBatch first;
    first.Start();
    first.Column(0, "A");
    first.Column(1, "");
    first.EndHeader();
    first.Row(0, std::string("x") + "", {1, 1});  // "x" and an empty cell
    CPresentationBatch second;
    second.Row(1, "yz\xE2\x90\x80", {2, 5});
    second.Finish();
    first.Append(second);
    EXPECT_EQ(first.Rows(), 2u);
    RecordingPresentation target;
    first.ReplayOnto(target);
    EXPECT_TRUE(first.Empty());
    EXPECT_EQ(target.steps,
              (std::vector<std::string>{"start", "column 0 A", "column 1 ", "header", "row 0",
                                        "cell 0 0 x", "cell 0 1 ", "end", "row 1", "cell 1 0 yz",
                                        "cell 1 1 \xE2\x90\x80", "end", "finish"}));
}

TEST(WorkRun, ResultFailureAndRowsComeBackToTheWatchingThread) {
    CBlockingWatcher watcher;
    {
        CWorkRun run("one", nullptr);
        RecordingPresentation target;
        run.SetPresentation(&target);
        run.Start([](CWorkRun::Side& side) {
            CPresentationBatch batch;
            batch.Start();
            batch.EndHeader();
            for (int i = 0; i < 1000; ++i) {
                batch.Row(i, std::to_string(i), {std::to_string(i).size()});
                side.CountRow();
                if (i % 7 == 0) side.Hand(batch);
            }
            batch.Finish();
            side.Hand(batch);
            return 1000;
        });
        watcher.Watch(run);
        EXPECT_EQ(run.Result(), 1000);
        EXPECT_EQ(run.RowsSoFar(), 1000u);
        ASSERT_EQ(target.rows.size(), 1000u);
        for (int i = 0; i < 1000; ++i) EXPECT_EQ(target.rows[i][0], std::to_string(i));
        EXPECT_EQ(target.steps.back(), "finish");
    }
    CWorkRun failing("two", nullptr);
    failing.Start([](CWorkRun::Side&) -> int { throw ado::DataAccessError(1, "broken"); });
    watcher.Watch(failing);
    EXPECT_THROW(failing.Result(), ado::DataAccessError);
}

TEST(WorkRun, GivenUpWorkEndsAtOnceAndLeavesTheWorkerAlone) {
    auto release = std::make_shared<std::atomic<bool>>(false);
    const auto start = std::chrono::steady_clock::now();
    {
        CWorkRun run("slow", nullptr);
        run.GiveUpOnStop("given up");
        run.Start([release](CWorkRun::Side&) {
            while (!*release) std::this_thread::sleep_for(5ms);
            return 1;
        });
        EXPECT_FALSE(run.WaitFor(50ms));
        run.RequestStop();
        EXPECT_TRUE(run.WaitFor(0ms));
        EXPECT_TRUE(run.UserStopped());
        try {
            run.Result();
            ADD_FAILURE() << "a given-up run has no result";
        } catch (const ado::DataAccessError& error) {
            EXPECT_EQ(error.Description(), "given up");
        }
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    *release = true;  // the detached worker ends on its own
}

// Hands `rows` rows of one cell each, one row per hand, as fast as it can.
int HandRows(CWorkRun::Side& side, int rows, const std::string& cell) {
    CPresentationBatch batch;
    batch.Start();
    batch.EndHeader();
    side.Hand(batch);
    for (int i = 0; i < rows && !side.StopRequested(); ++i) {
        batch.Row(i, cell, {cell.size()});
        side.CountRow();
        side.Hand(batch);
    }
    batch.Finish();
    side.Hand(batch);
    return rows;
}

// Counts the rows each Pump moves.
class CountingPresentation final : public CPresentation {
  public:
    void Start() override {}
    void Column(int, const std::string&) override {}
    void EndHeader() override {}
    void RowStart(int row) override {
        EXPECT_EQ(row, next++);
        ++sincePump;
    }
    void Cell(int, int, const std::string&) override {}
    void RowEnd() override {}
    void Finish() override {}
    int next = 0;
    std::uint64_t sincePump = 0;
};

// A window slower than the database: the worker never gets further ahead than the bound, in
// rows or in bytes, and every row still arrives, in order.
TEST(WorkRun, TheWorkerWaitsForASlowWindowInsteadOfPilingUpRows) {
    struct Case {
        const char* name;
        int rows;
        std::string cell;
        std::uint64_t bound;  // most rows one Pump may find
    };
    const std::string big(64 << 10, 'b');
    const Case cases[] = {
        {"short rows: bounded by rows", 60000, "x", CWorkRun::kMaxPendingRows + 1},
        {"long rows: bounded by bytes", 1000, big, CWorkRun::kMaxPendingBytes / big.size() + 1},
    };
    for (const Case& c : cases) {
        CWorkRun run(c.name, nullptr);
        CountingPresentation target;
        run.SetPresentation(&target);
        run.Start([&c](CWorkRun::Side& side) { return HandRows(side, c.rows, c.cell); });
        std::uint64_t most = 0;
        while (!run.WaitFor(2ms)) {
            target.sincePump = 0;
            run.Pump();
            most = std::max(most, target.sincePump);
        }
        EXPECT_EQ(run.Result(), c.rows) << c.name;
        EXPECT_EQ(target.next, c.rows) << c.name;
        EXPECT_LE(most, c.bound) << c.name;
        EXPECT_GT(most, 0u) << c.name;
    }
}

// Waits until the worker of `run` has counted `rows` rows; false if it has not within half a
// minute, which only a fault takes.
bool WaitForRows(const CWorkRun& run, std::uint64_t rows) {
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (run.RowsSoFar() < rows) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// A worker waiting for a window that does not come is freed by a Stop and by the end of the
// run; the wake-up is called when steps begin to wait.
TEST(WorkRun, AWaitingWorkerEndsOnAStopAndWithItsRun) {
    {
        CWorkRun run("stopped", nullptr);
        std::atomic<int> wakeUps{0};
        run.SetWakeUp([&wakeUps] { ++wakeUps; });
        run.Start([](CWorkRun::Side& side) { return HandRows(side, 1000000, "x"); });
        EXPECT_TRUE(WaitForRows(run, CWorkRun::kMaxPendingRows)) << run.RowsSoFar();
        EXPECT_FALSE(run.WaitFor(100ms)) << "the worker waits for Pump";
        EXPECT_LT(run.RowsSoFar(), 1000000u);
        EXPECT_GE(wakeUps.load(), 1);
        run.RequestStop();
        EXPECT_TRUE(run.WaitFor(30s));
    }
    {
        // A watcher that leaves before the end: Result still moves every row.
        CWorkRun run("left early", nullptr);
        CountingPresentation target;
        run.SetPresentation(&target);
        run.Start([](CWorkRun::Side& side) { return HandRows(side, 100000, "x"); });
        EXPECT_EQ(run.Result(), 100000);
        EXPECT_EQ(target.next, 100000);
    }
    const auto start = std::chrono::steady_clock::now();
    {
        CWorkRun run("abandoned", nullptr);
        run.Start([](CWorkRun::Side& side) { return HandRows(side, 1000000, "x"); });
        EXPECT_TRUE(WaitForRows(run, CWorkRun::kMaxPendingRows)) << run.RowsSoFar();
    }  // the run ends here, its worker waiting
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST(QueryRunnerOnWorker, StopCancelsASqliteStatementAndTheNextOneRuns) {
    test_support::TempDir dir;
    CBrindlexDoc doc;
    ASSERT_EQ(doc.OpenSession("Provider=SQLite;Data Source=" + dir.File("w.db") + ";", "", ""), 1);
    // Presses Stop 100 ms into the run.
    class StoppingWatcher final : public IWorkWatcher {
      public:
        void Watch(CWorkRun& run) override {
            if (!run.WaitFor(100ms)) run.RequestStop();
            ASSERT_TRUE(run.WaitFor(30s));
        }
    } watcher;
    CQueryRunner runner(doc);
    runner.SetWatcher(&watcher);
    RecordingPresentation list;
    RecordingErrorDisplay errors;
    EXPECT_EQ(runner.RunQuery("with recursive c(x) as (select 1 union all select x + 1 from c "
                              "where x < 2000000000) select count(*) from c",
                              list, &errors),
              -1);
    EXPECT_TRUE(runner.WasStopped());
    ASSERT_EQ(errors.shown.size(), 1u);
    EXPECT_EQ(errors.shown[0].text, "interrupted");
    EXPECT_EQ(runner.RunQuery("select 7", list, &errors), 1);
    EXPECT_FALSE(runner.WasStopped());
    EXPECT_EQ(list.rows, (std::vector<std::vector<std::string>>{{"7"}}));
}

TEST(RunningTexts, StatementTimeAndRows) {
    EXPECT_EQ(RunningStatementText("  select\r\n  1  "), "select 1");
    const std::string longText(70, 'a');
    EXPECT_EQ(RunningStatementText(longText), std::string(60, 'a') + "...");
    // Cut by characters, never inside one.
    std::string wide;
    for (int i = 0; i < 61; ++i) wide += "\xC3\xA9";
    std::string sixty;
    for (int i = 0; i < 60; ++i) sixty += "\xC3\xA9";
    EXPECT_EQ(RunningStatementText(wide), sixty + "...");
    EXPECT_EQ(RunningStatementText(sixty), sixty);
    EXPECT_EQ(RunningTimeText(std::chrono::milliseconds(2999)), "Time: 2 s");
    EXPECT_EQ(RunningRowsText(12345), "Rows: 12345");
}

}  // namespace
}  // namespace query_test
