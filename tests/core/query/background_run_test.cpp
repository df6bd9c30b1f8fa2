// Work on a worker thread without a display: the batched steps reach the presentation whole
// and in order, a Stop cancels through the connection, a given-up run ends at once, and the
// indicator's texts.
#include "query/background_run.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <set>
#include <thread>

#include "query/query_runner.h"
#include "recorders.h"
#include "session/brindlex_doc.h"
#include "support/silent_server.h"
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

// Marks of the work (a file run's report lines, its error boxes) between the results: in order
// with the rows; a worker that hands one and waits goes on only once the window has replayed it,
// and a mark whose handling pumps again (a message box's own event loop) leaves the later
// steps in their place.
TEST(WorkRun, MarksComeInOrderAndAWaitingWorkerGoesOnOnceTheyAreShown) {
    class Marks final : public CPresentation {
      public:
        explicit Marks(CWorkRun& run) : run_(run) {}
        void Start() override { steps.push_back("start"); }
        void Column(int, const std::string&) override {}
        void EndHeader() override {}
        void RowStart(int row) override { steps.push_back("row " + std::to_string(row)); }
        void Cell(int, int, const std::string&) override {}
        void RowEnd() override {}
        void Finish() override { steps.push_back("finish"); }
        void Mark(int code, const std::string& text) override {
            steps.push_back(std::to_string(code) + " " + text);
            if (code == 2) {
                // As a message box does: an event loop of its own, which pumps.
                EXPECT_FALSE(run_.Pump());
                shownBeforeGoingOn = goneOn.load();
            }
        }
        std::vector<std::string> steps;
        bool shownBeforeGoingOn = true;
        std::atomic<bool> goneOn{false};

      private:
        CWorkRun& run_;
    };
    CBlockingWatcher watcher;
    CWorkRun run("marks", nullptr);
    Marks target(run);
    run.SetPresentation(&target);
    run.Start([&target](CWorkRun::Side& side) {
        CPresentationBatch batch;
        batch.Mark(1, "first");
        batch.Start();
        batch.Row(0, "a", {1});
        batch.Finish();
        side.Hand(batch);
        batch.Mark(2, "box");
        side.HandAndWait(batch);
        target.goneOn = true;
        batch.Mark(3, "after");
        side.Hand(batch);
        return 0;
    });
    watcher.Watch(run);
    EXPECT_EQ(run.Result(), 0);
    EXPECT_EQ(target.steps, (std::vector<std::string>{"1 first", "start", "row 0", "finish",
                                                      "2 box", "3 after"}));
    EXPECT_FALSE(target.shownBeforeGoingOn);
}

TEST(WorkRun, GivenUpWorkEndsAtOnceAndLeavesTheWorkerAlone) {
    auto release = std::make_shared<std::atomic<bool>>(false);
    // Keeps the worker past the run and joins it at the end of the case, so that no thread of
    // this case is left to the cases after it (a process forked later would report it).
    CGivenUpWorkers workers;
    const auto start = std::chrono::steady_clock::now();
    {
        CWorkRun run("slow", nullptr);
        run.GiveUpOnStop("given up");
        run.SetGivenUpWorkers(&workers);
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
    EXPECT_EQ(workers.JoinEnded(), 1u);
    *release = true;  // the worker ends on its own and is joined with `workers`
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

// A work of many short steps of its own (a file's report lines), one hand each.
int HandMarks(CWorkRun::Side& side, int marks) {
    CPresentationBatch batch;
    for (int i = 0; i < marks && !side.StopRequested(); ++i) {
        batch.Mark(i, "query OK - no records returned");
        side.Hand(batch);
    }
    return marks;
}

// Counts the rows and the marks each Pump moves.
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
    void Mark(int code, const std::string&) override {
        EXPECT_EQ(code, next++);
        ++sincePump;
    }
    int next = 0;
    std::uint64_t sincePump = 0;
};

// A window slower than the database: the worker never gets further ahead than the bound, in
// rows, in bytes or in report lines, and every step still arrives, in order.
TEST(WorkRun, TheWorkerWaitsForASlowWindowInsteadOfPilingUpRows) {
    struct Case {
        const char* name;
        int rows;
        std::string cell;
        std::uint64_t bound;  // most rows or marks one Pump may find
        bool marks = false;   // the work hands marks, not rows
    };
    const std::string big(64 << 10, 'b');
    const Case cases[] = {
        {"short rows: bounded by rows", 60000, "x", CWorkRun::kMaxPendingRows + 1},
        {"long rows: bounded by bytes", 1000, big, CWorkRun::kMaxPendingBytes / big.size() + 1},
        {"report lines: bounded by marks", 60000, "", CWorkRun::kMaxPendingMarks + 1, true},
    };
    for (const Case& c : cases) {
        CWorkRun run(c.name, nullptr);
        CountingPresentation target;
        run.SetPresentation(&target);
        run.Start([&c](CWorkRun::Side& side) {
            return c.marks ? HandMarks(side, c.rows) : HandRows(side, c.rows, c.cell);
        });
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
    return test_support::PollUntil([&] { return run.RowsSoFar() >= rows; });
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

// A Stop pressed as the statement starts: the worker either sees it before it starts one, or
// the cancel that goes again meets the statement; it ends long before the link would be cut,
// and it is told as a stop in SQLite's own words.
TEST(QueryRunnerOnWorker, AStopPressedAsTheStatementStartsStillStopsIt) {
    test_support::TempDir dir;
    CBrindlexDoc doc;
    ASSERT_EQ(doc.OpenSession("Provider=SQLite;Data Source=" + dir.File("w.db") + ";", "", ""), 1);
    class StopAtOnce final : public IWorkWatcher {
      public:
        void Watch(CWorkRun& run) override {
            run.RequestStop();
            const auto stopAt = std::chrono::steady_clock::now();
            while (!run.WaitForSteps(20ms)) run.Pump();
            took = std::chrono::steady_clock::now() - stopAt;
        }
        std::chrono::steady_clock::duration took{};
    } watcher;
    CQueryRunner runner(doc);
    runner.SetWatcher(&watcher);
    RecordingPresentation list;
    RecordingErrorDisplay errors;
    for (int i = 0; i < 20; ++i) {
        errors.shown.clear();
        EXPECT_EQ(runner.RunQuery("with recursive c(x) as (select 1 union all select x + 1 from "
                                  "c where x < 2000000000) select count(*) from c",
                                  list, &errors),
                  -1);
        EXPECT_TRUE(runner.WasStopped());
        EXPECT_FALSE(runner.LostConnection());
        EXPECT_LT(watcher.took, CWorkRun::kCutLinkAfter);
        ASSERT_EQ(errors.shown.size(), 1u);
        EXPECT_EQ(errors.shown[0].caption, "Query stopped by the user");
        // Stopped before it started, or by SQLite while it ran.
        EXPECT_TRUE(errors.shown[0].text == kStoppedText || errors.shown[0].text == "interrupted")
            << errors.shown[0].text;
    }
    EXPECT_FALSE(doc.m_pConnection.Lent());
    runner.SetWatcher(nullptr);
    EXPECT_EQ(runner.RunQuery("select 8", list, &errors), 1);
    EXPECT_EQ(doc.m_bConnected, 1);
}

// A stopped statement is told as a stop, never by the code's message ("Unspecified error",
// "IDispatch error #..."), whether the provider ended it or the runner did after the rows it
// had read.
TEST(QueryRunnerOnWorker, AStoppedStatementIsToldAsStopped) {
    test_support::TempDir dir;
    CBrindlexDoc doc;
    ASSERT_EQ(doc.OpenSession("Provider=SQLite;Data Source=" + dir.File("w.db") + ";", "", ""), 1);
    doc.m_pConnection->Execute("create table one (x integer)", nullptr, -1);
    doc.m_pConnection->Execute("insert into one values (1)", nullptr, -1);
    // Presses Stop once `ready` holds.
    class StopWhen final : public IWorkWatcher {
      public:
        explicit StopWhen(std::function<bool(CWorkRun&)> ready) : ready_(std::move(ready)) {}
        void Watch(CWorkRun& run) override {
            bool pressed = false;
            while (!run.WaitForSteps(5ms)) {
                run.Pump();
                if (!pressed && ready_(run)) {
                    run.RequestStop();
                    pressed = true;
                }
            }
        }

      private:
        std::function<bool(CWorkRun&)> ready_;
    };
    // The statement runs in SQLite once it holds the file's lock (it reads the table one).
    const std::string file = dir.File("w.db");
    auto fileInUse = [&file](CWorkRun&) {
        sqlite3* db = nullptr;
        bool inUse = false;
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            inUse = sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_BUSY;
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        sqlite3_close(db);
        return inUse;
    };
    struct Case {
        const char* name;
        std::string statement;
        std::function<bool(CWorkRun&)> ready;
        std::vector<std::string> texts;  // one of them
    };
    const Case cases[] = {
        {"ended by SQLite",
         "with recursive c(x) as (select 1 union all select x + 1 from c where x < 2000000000) "
         "select count(*) from c, one",
         fileInUse,
         {"interrupted"}},
        {"ended after the rows read",
         "with recursive c(x) as (select 1 union all select x + 1 from c where x < 2000000000) "
         "select x from c",
         // The runner sees the Stop after a row, unless SQLite's cancel meets the next step.
         [](CWorkRun& run) { return run.RowsSoFar() >= 100; },
         {kStoppedText, "interrupted"}},
    };
    for (const Case& c : cases) {
        StopWhen watcher(c.ready);
        CQueryRunner runner(doc);
        runner.SetMaxRecords(-1);
        runner.SetWatcher(&watcher);
        RecordingPresentation list;
        RecordingErrorDisplay errors;
        EXPECT_EQ(runner.RunQuery(c.statement, list, &errors), -1) << c.name;
        ASSERT_EQ(errors.shown.size(), 1u) << c.name;
        EXPECT_EQ(errors.shown[0].caption, "Query stopped by the user") << c.name;
        EXPECT_NE(std::find(c.texts.begin(), c.texts.end(), errors.shown[0].text), c.texts.end())
            << c.name << ": " << errors.shown[0].text;
    }
    // A failure that is no stop keeps the code's message.
    CQueryRunner runner(doc);
    RecordingPresentation list;
    RecordingErrorDisplay errors;
    EXPECT_EQ(runner.RunQuery("select nothing from nowhere", list, &errors), -1);
    ASSERT_EQ(errors.shown.size(), 1u);
    EXPECT_EQ(errors.shown[0].caption.find("IDispatch error #"), 0u) << errors.shown[0].caption;
}

// A worker that does not end after a Stop is given up past the deadline, within 2 seconds of
// the Stop; it is never detached: the given-up workers join it once it ends.
TEST(WorkRun, AStopPastItsDeadlineGivesTheRunUpAndItsWorkerIsJoinedLater) {
    auto release = std::make_shared<std::atomic<bool>>(false);
    const int threadsBefore = test_support::ThreadCount();
    const std::set<int> threadIdsBefore = test_support::ThreadIds();
    CGivenUpWorkers workers;
    {
        CWorkRun run("deaf");
        run.GiveUpAfterDeadline("given up past the deadline");
        run.SetGivenUpWorkers(&workers);
        run.Start([release](CWorkRun::Side&) {
            while (!*release) std::this_thread::sleep_for(5ms);
            return 1;
        });
        run.RequestStop();
        const auto stopAt = std::chrono::steady_clock::now();
        CBlockingWatcher().Watch(run);
        const auto took = std::chrono::steady_clock::now() - stopAt;
        EXPECT_GE(took, CWorkRun::kGiveUpAfter);
        EXPECT_LT(took, 2s);
        EXPECT_TRUE(run.GivenUp());
        try {
            run.Result();
            ADD_FAILURE() << "a given-up run has no result";
        } catch (const ado::DataAccessError& error) {
            EXPECT_EQ(error.Description(), "given up past the deadline");
        }
    }
    // The worker goes on, kept; once it ends it is joined.
    EXPECT_EQ(workers.JoinEnded(), 1u);
    EXPECT_EQ(test_support::ThreadsStartedSince(threadIdsBefore), 1);
    *release = true;
    workers.JoinAll();
    EXPECT_EQ(workers.JoinEnded(), 0u);
    EXPECT_TRUE(test_support::ThreadCountFallsTo(threadsBefore));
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
