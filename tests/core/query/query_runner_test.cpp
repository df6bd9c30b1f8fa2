// The query runner on SQLite files.
#include "query/query_runner.h"

#include <gtest/gtest.h>

#include "runner_cases.h"

namespace query_test {
namespace {

INSTANTIATE_TEST_SUITE_P(
    Sqlite, QueryRunnerCases,
    ::testing::Values(RunnerBackend{
        "SQLite",
        [](const std::string& directory) {
            return "Provider=SQLite;Data Source=" + directory + "/runner.db;";
        },
        false,
        // abs() of the smallest integer overflows: an error raised on that row only.
        "select case when n < 3 then n else abs(-9223372036854775808) end from %T order by n"}),
    [](const auto& info) { return info.param.name; });

TEST(QueryRunner, WithoutAConnectionAStatementFailsAndAnEmptyOneDoesNot) {
    CBrindlexDoc doc;
    CQueryRunner runner(doc);
    RecordingPresentation list;
    RecordingErrorDisplay errors;
    EXPECT_EQ(runner.RunQuery("", list, &errors), 0);
    EXPECT_EQ(runner.RunQuery("select 1", list, &errors), -1);
    EXPECT_EQ(errors.shown.size(), 1u);
    EXPECT_TRUE(list.steps.empty());
    EXPECT_EQ(runner.GetColumnCount(), 0);
}

class QueryRunnerOnSqlite : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(
            doc_.OpenSession("Provider=SQLite;Data Source=" + dir_.File("t.db") + ";", "", ""), 1);
    }
    test_support::TempDir dir_;
    CBrindlexDoc doc_;
    CQueryRunner runner_{doc_};
};

TEST_F(QueryRunnerOnSqlite, InvalidUtf8FromTheDataSourceIsReplaced) {
    RecordingPresentation list;
    runner_.SetMaxDataLength(2);
    ASSERT_EQ(runner_.RunQuery("select cast(x'41ff42c3' as text) as \"v\xff\"", list, nullptr), 1);
    EXPECT_EQ(list.columns[0], "v\xEF\xBF\xBD");
    EXPECT_EQ(list.rows[0][0], "A\xEF\xBF\xBD");
    runner_.SetMaxDataLength(-1);
    ASSERT_EQ(runner_.RunQuery("select cast(x'41ff42c3' as text)", list, nullptr), 1);
    EXPECT_EQ(list.rows[0][0],
              "A\xEF\xBF\xBD"
              "B\xEF\xBF\xBD");
}

TEST_F(QueryRunnerOnSqlite, ValuesOfEveryKindBecomeText) {
    RecordingPresentation list;
    ASSERT_EQ(runner_.RunQuery("select 1.5, x'00ff', -7, 'x'", list, nullptr), 1);
    EXPECT_EQ(list.rows[0], (std::vector<std::string>{"1.5", "0x00FF", "-7", "x"}));
}

}  // namespace
}  // namespace query_test
