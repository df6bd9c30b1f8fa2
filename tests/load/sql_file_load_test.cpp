// A 100 MB SQL file run statement by statement: memory stays flat, whatever the file's size
// (the reader holds one statement at a time). Figures printed as a "load:" line.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "authoring/sql_file_runner.h"
#include "load_support.h"
#include "query/query_runner.h"
#include "session/brindlex_doc.h"
#include "support/test_support.h"

namespace {

// Each statement through the query runner on an SQLite session, as the window runs them.
class RunnerTarget final : public authoring::ISqlFileTarget {
  public:
    explicit RunnerTarget(CBrindlexDoc& doc) : runner_(doc) {}
    int RunStatement(const std::string& statement) override {
        const int rows = runner_.RunQuery(statement, list_, nullptr);
        ++statements;
        if (rows < 0) ++failures;
        return rows;
    }
    void Report(const std::string&) override {}
    void RefreshTables() override {}
    void ShowMessage(int id) override { messages.push_back(id); }

    long statements = 0;
    long failures = 0;
    std::vector<int> messages;

  private:
    CQueryRunner runner_;
    load_test::Discard list_;
};

TEST(SqlFileLoad, AHundredMegabyteFileRunsWithFlatMemory) {
    test_support::TempDir dir;
    const std::string path = dir.File("big.SQL");
    const std::string filler(1000, 'x');
    long written = 0;
    {
        std::ofstream out(path, std::ios::binary);
        // Statements of about a kilobyte, with the separators the splitter must see through.
        for (std::size_t bytes = 0; bytes < 100u * 1024 * 1024; ++written) {
            const std::string statement =
                "select " + std::to_string(written) + ", '" + filler + ";' /* ; */ -- ;\r\n;\r\n";
            out << statement;
            bytes += statement.size();
        }
    }
    CBrindlexDoc doc;
    ASSERT_EQ(doc.OpenSession("Provider=SQLite;Data Source=" + dir.File("run.db") + ";", "", ""),
              1);
    RunnerTarget target(doc);
    const long before = load_test::RssKib();
    load_test::ResetPeak();
    const auto start = std::chrono::steady_clock::now();
    const auto result = authoring::RunSqlFileStatements(path, true, target);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long peak = load_test::PeakKib();
    std::printf(
        "load: 100 MB SQL file: %ld statements in %.1f s, peak memory %ld KB above the "
        "%ld KB before\n",
        target.statements, seconds, peak - before, before);
    EXPECT_EQ(result, authoring::SqlFileRunResult::Done);
    EXPECT_EQ(target.statements, written);
    EXPECT_EQ(target.failures, 0);
    // Flat: far below the file's 100 MB.
    EXPECT_LT(peak - before, 16 * 1024) << "KiB";
}

}  // namespace
