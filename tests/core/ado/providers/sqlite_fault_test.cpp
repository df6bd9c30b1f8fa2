// An SQLite file that changes under an open connection: deleted, replaced, overwritten with
// garbage, or locked by another process. Every statement ends as rows or as one clean error,
// never a crash, and a new connect afterwards opens what is there now.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <thread>

#include "../../query/recorders.h"
#include "session/brindlex_doc.h"
#include "support/test_support.h"

namespace {

using test_support::TempDir;
using Clock = std::chrono::steady_clock;

std::string SqliteString(const std::string& path) {
    return "Provider=SQLite;Data Source=" + path + ";";
}

void MakeDatabase(const std::string& path, const std::string& value) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const std::string sql = "CREATE TABLE t(x); INSERT INTO t VALUES('" + value + "');";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// Another process (the sqlite3 shell) holding an exclusive transaction on the file.
class Locker {
  public:
    explicit Locker(const std::string& path) : path_(path) {
        shell_ = ::popen(("sqlite3 '" + path + "' >/dev/null 2>&1").c_str(), "w");
        if (!shell_) return;
        std::fputs("BEGIN EXCLUSIVE;\n", shell_);
        std::fflush(shell_);
        // Until the shell has the lock, a reader without busy time gets in. The shell takes it
        // at once; only a fault keeps it from doing so for half a minute.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!Held() && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~Locker() { Release(); }
    bool Held() const {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        const int rc = sqlite3_exec(db, "SELECT count(*) FROM t", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return rc == SQLITE_BUSY;
    }
    void Release() {
        if (!shell_) return;
        std::fputs("COMMIT;\n.quit\n", shell_);
        ::pclose(shell_);
        shell_ = nullptr;
    }

  private:
    std::string path_;
    FILE* shell_ = nullptr;
};

struct Outcome {
    int rows;            // what the runner returned
    std::size_t errors;  // message boxes shown
    double seconds;      // how long the run took
    std::string value;   // the first cell, when there was one
};

Outcome RunSql(CBrindlexDoc& doc, const std::string& statement) {
    CQueryRunner runner(doc);
    query_test::RecordingPresentation list;
    query_test::RecordingErrorDisplay errors;
    const auto start = Clock::now();
    Outcome outcome{runner.RunQuery(statement, list, &errors), errors.shown.size(), 0, ""};
    outcome.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!list.rows.empty() && !list.rows[0].empty()) outcome.value = list.rows[0][0];
    return outcome;
}

struct FaultCase {
    const char* name;
    // Does the fault to the file at `path` while `doc` has it open.
    std::function<void(const std::string& path, const TempDir& dir)> fault;
    // What the open connection's next "select x from t" gives: 1 row with this value, or
    // an error (empty).
    const char* valueOnOpenConnection;
    // What a new connect to the path gives: the value read, "" when the table is missing, or
    // nullptr when the open itself fails.
    const char* valueAfterReconnect;
};

const FaultCase kCases[] = {
    // The open connection keeps the deleted file; a new connect creates an empty one.
    {"Deleted", [](const std::string& path, const TempDir&) { std::filesystem::remove(path); },
     "old", ""},
    // The open connection keeps the file it had; a new connect reads the new one.
    {"Replaced",
     [](const std::string& path, const TempDir& dir) {
         const std::string other = dir.File("other.db");
         MakeDatabase(other, "new");
         std::filesystem::rename(other, path);
     },
     "old", "new"},
    // The same file, its bytes garbage: both the open connection and a new one refuse it.
    {"Garbage",
     [](const std::string& path, const TempDir&) {
         const auto size = std::filesystem::file_size(path);
         std::mt19937 random(13);
         std::string garbage(size, '\0');
         for (char& c : garbage) c = static_cast<char>(random());
         std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
         file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
     },
     nullptr, nullptr},
};

class SqliteFileFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(SqliteFileFault, EndsAsRowsOrOneCleanErrorAndANewConnectOpensWhatIsThere) {
    TempDir dir;
    const std::string path = dir.File("data.db");
    MakeDatabase(path, "old");
    CBrindlexDoc doc;
    ASSERT_EQ(doc.OpenSession(SqliteString(path), "", ""), 1) << doc.LastOpenError();
    ASSERT_EQ(RunSql(doc, "select x from t").value, "old");

    GetParam().fault(path, dir);

    const Outcome open = RunSql(doc, "select x from t");
    if (const char* value = GetParam().valueOnOpenConnection) {
        EXPECT_EQ(open.rows, 1);
        EXPECT_EQ(open.value, value);
        EXPECT_EQ(open.errors, 0u);
    } else {
        EXPECT_EQ(open.rows, -1);
        EXPECT_EQ(open.errors, 1u);
    }

    CBrindlexDoc again;
    const int opened = again.OpenSession(SqliteString(path), "", "");
    if (const char* value = GetParam().valueAfterReconnect) {
        ASSERT_EQ(opened, 1) << again.LastOpenError();
        const Outcome read = RunSql(again, "select x from t");
        if (*value) {
            EXPECT_EQ(read.rows, 1);
            EXPECT_EQ(read.value, value);
        } else {
            EXPECT_EQ(read.rows, -1);  // no such table
            EXPECT_EQ(read.errors, 1u);
        }
    } else {
        EXPECT_EQ(opened, 0);
        EXPECT_NE(again.LastOpenError().find(path), std::string::npos) << again.LastOpenError();
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, SqliteFileFault, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Locked by another process: a statement waits the provider's busy time (5 s), and ends as a
// clean error if the lock outlasts it, or reads once the lock ends within it.
TEST(SqliteFileLocked, WaitsTheBusyTimeThenFailsCleanlyOrReadsWhenTheLockEnds) {
    TempDir dir;
    const std::string path = dir.File("data.db");
    MakeDatabase(path, "old");
    CBrindlexDoc doc;
    ASSERT_EQ(doc.OpenSession(SqliteString(path), "", ""), 1) << doc.LastOpenError();
    {
        Locker locker(path);
        ASSERT_TRUE(locker.Held()) << "the sqlite3 shell did not take the lock";
        const Outcome locked = RunSql(doc, "select x from t");
        EXPECT_EQ(locked.rows, -1);
        EXPECT_EQ(locked.errors, 1u);
        EXPECT_GE(locked.seconds, 4.5);
        EXPECT_LT(locked.seconds, 30.0);
    }
    EXPECT_EQ(RunSql(doc, "select x from t").value, "old");

    Locker locker(path);
    ASSERT_TRUE(locker.Held());
    // The other process keeps the lock for a second of the statement's busy time.
    std::atomic<Clock::rep> releasing{0};
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        releasing = Clock::now().time_since_epoch().count();
        locker.Release();
    });
    const Outcome waited = RunSql(doc, "insert into t values('later')");
    const Clock::rep ended = Clock::now().time_since_epoch().count();
    release.join();
    EXPECT_EQ(waited.errors, 0u);
    EXPECT_GE(ended, releasing.load()) << "the statement ended before the lock did";
    EXPECT_EQ(RunSql(doc, "select count(*) from t").value, "2");
}

}  // namespace
