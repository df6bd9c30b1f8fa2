// The query runner against the PostgreSQL server and through ODBC: the same cases as on
// SQLite files.
#include "../core/query/runner_cases.h"
#include "query/cell_text.h"

namespace query_test {
namespace {

INSTANTIATE_TEST_SUITE_P(Servers, QueryRunnerCases,
                         ::testing::ValuesIn(RunnerBackendsOf(test_support::ServerProviderPaths())),
                         [](const auto& info) { return info.param.name; });

// Valid UTF-8 comes out of FitCellText unchanged.
bool IsValidUtf8(const std::string& text) {
    std::string copy = text;
    FitCellText(copy, UINT32_MAX);
    return copy == text;
}

TEST(QueryRunnerOdbc, InvalidUtf8FromTheDriverBecomesValidText) {
    REQUIRE_TEST_SERVERS();
    CBrindlexDoc doc;
    ASSERT_EQ(
        doc.OpenSession("DSN=" + test_support::Env("TARVOLENT_ODBC_SQLITE_DSN") + ";", "", ""), 1)
        << doc.LastOpenError();
    CQueryRunner runner(doc);
    RecordingPresentation list;
    ASSERT_EQ(runner.RunQuery("select cast(x'41ff42c3' as text) as v", list, nullptr), 1);
    ASSERT_EQ(list.rows.size(), 1u);
    EXPECT_TRUE(IsValidUtf8(list.rows[0][0])) << list.rows[0][0];
    EXPECT_EQ(list.rows[0][0].substr(0, 1), "A");
}

}  // namespace
}  // namespace query_test
