// The query runner on SQLite files.
#include "query/query_runner.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <fstream>

#include "query/cell_text.h"
#include "runner_cases.h"

namespace query_test {
namespace {

INSTANTIATE_TEST_SUITE_P(Sqlite, QueryRunnerCases,
                         ::testing::ValuesIn(RunnerBackendsOf(test_support::LocalProviderPaths())),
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

// A text value holding NUL bytes: each one shows as the symbol for null, counts as one
// character of the value limit, and no later cell or row goes missing.
TEST_F(QueryRunnerOnSqlite, NulBytesShowAsTheNullSymbolInEveryPresentation) {
    const std::string nul = kNulSymbol;
    const std::string statement =
        "select cast(x'610062' as text), 'after' union all select cast(x'00' as text), 'last'";
    runner_.SetMaxDataLength(2);

    RecordingPresentation list;
    ASSERT_EQ(runner_.RunQuery(statement, list, nullptr), 2);
    EXPECT_EQ(list.rows, (std::vector<std::vector<std::string>>{{"a" + nul, "af"}, {nul, "la"}}));

    CTextBlocks text;
    CResultTarget toText;
    toText.device = OutputDevice::Text;
    toText.text = &text;
    ASSERT_EQ(runner_.RunQuery(statement, toText, nullptr), 2);
    EXPECT_EQ(text.str().find('\0'), std::string::npos);
    EXPECT_NE(text.str().find("a" + nul + "\taf\r\n" + nul + "\tla\r\n"), std::string::npos)
        << text.str();

    CResultTarget toFile;
    toFile.device = OutputDevice::File;
    toFile.programDirectory = dir_.path().string();
    ASSERT_EQ(runner_.RunQuery(statement, toFile, nullptr), 2);
    const std::string file = test_support::ReadFile(dir_.File("SQL.TXT"));
    // The file ends with its one zero byte; the values hold none.
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file.back(), '\0');
    EXPECT_EQ(file.find('\0'), file.size() - 1);
    EXPECT_EQ(file.substr(0, file.size() - 1), text.str());
}

TEST_F(QueryRunnerOnSqlite, AMegabyteValueWithNulBytesIsShownWhole) {
    RecordingPresentation list;
    runner_.SetMaxDataLength(-1);
    ASSERT_EQ(runner_.RunQuery("select cast(zeroblob(1048576) as text) || 'end'", list, nullptr),
              1);
    const std::string& cell = list.rows[0][0];
    ASSERT_EQ(cell.size(), 1048576u * 3 + 3);
    EXPECT_EQ(cell.substr(cell.size() - 6), std::string(kNulSymbol) + "end");
}

// SQL.TXT that cannot be written: result -1, the box names the file and the system's reason
// once, and an earlier SQL.TXT stays whole. Root writes through read-only modes, so the
// failures used here stop root too: a missing directory, a file in place of the directory, and
// a file size limit standing in for a full disk.
TEST_F(QueryRunnerOnSqlite, AResultFileThatCannotBeWrittenSaysWhereAndWhy) {
    { std::ofstream(dir_.File("plain")) << "x"; }
    std::filesystem::create_directory(dir_.File("full"));
    const std::string old = "old result\r\n" + std::string(1, '\0');
    { std::ofstream(dir_.File("full") + "/SQL.TXT", std::ios::binary) << old; }
    struct Case {
        std::string directory;
        bool limitSize;
        std::string reason;
    };
    const Case cases[] = {
        {dir_.File("missing"), false, "No such file or directory"},
        {dir_.File("plain"), false, "Not a directory"},
        {dir_.File("full"), true, "File too large"},
    };
    // A big result: it outgrows the size limit on its way to the file.
    const std::string statement =
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 5000) "
        "select printf('%040d', i) from n";
    for (const Case& c : cases) {
        RecordingErrorDisplay errors;
        CResultTarget target;
        target.device = OutputDevice::File;
        target.programDirectory = c.directory;
        int rows;
        {
            rlimit saved{};
            ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
            auto previous = std::signal(SIGXFSZ, SIG_IGN);
            if (c.limitSize) {
                rlimit small = saved;
                small.rlim_cur = 4096;
                ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
            }
            runner_.SetMaxRecords(-1);
            rows = runner_.RunQuery(statement, target, &errors);
            setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, previous);
        }
        EXPECT_EQ(rows, -1) << c.directory;
        ASSERT_EQ(errors.shown.size(), 1u) << c.directory;
        const std::string& shown = errors.shown[0].text;
        EXPECT_NE(shown.find(c.directory), std::string::npos) << shown;
        EXPECT_NE(shown.find(c.reason), std::string::npos) << shown;
        EXPECT_EQ(shown.find(c.reason), shown.rfind(c.reason)) << "the reason twice: " << shown;
        EXPECT_EQ(errors.shown[0].caption, kResultFileCaption);
        // Without error display nothing is shown, and the result stays -1.
        if (!c.limitSize) {
            EXPECT_EQ(runner_.RunQuery(statement, target, nullptr), -1);
        }
    }
    EXPECT_EQ(test_support::ReadFile(dir_.File("full") + "/SQL.TXT"), old);
    std::size_t leftovers = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.File("full"))) {
        (void)entry;
        ++leftovers;
    }
    EXPECT_EQ(leftovers, 1u) << "a temporary file was left beside SQL.TXT";
}

}  // namespace
}  // namespace query_test
