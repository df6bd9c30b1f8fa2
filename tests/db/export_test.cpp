// Export on the PostgreSQL server: 100,000 rows whose texts hold quotes, line breaks, commas,
// tabs, NULL and empty texts, read back with Python's csv module beside what psql's own
// \copy writes for the same statement; and a Stop in the middle.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "query/background_run.h"
#include "query/query_runner.h"
#include "query/result_export.h"
#include "query/rows_presentation.h"
#include "session/brindlex_doc.h"
#include "support/export_checks.h"
#include "support/test_support.h"

namespace {

using export_checks::FilesIn;
using export_checks::Quoted;

// Checks an export from outside the program. The fixture opens a document session on the test
// server and gives each test a table name and an empty directory of its own. A test fills the
// table through that session, exports with ExportStatement, and then looks at what lies in the
// directory. psql connects separately with the same conninfo, so the table has to be an ordinary,
// committed one: a temporary table would be invisible to it.
class ExportOnPostgres : public ::testing::Test {
  protected:
    void SetUp() override {
        REQUIRE_TEST_SERVERS();
        info_ = test_support::Env("TARVOLENT_PG_CONNINFO");
        ASSERT_EQ(doc_.OpenSession("Provider=PostgreSQL;Data Source={" + info_ + "};", "", ""), 1)
            << doc_.LastOpenError();
        // Set only once the session is open, so after a failed SetUp the name is still empty.
        table_ = test_support::UniqueName("export");
        out_ = dir_.path() / "out";
        std::filesystem::create_directory(out_);
    }
    void TearDown() override {
        // GoogleTest runs TearDown even when SetUp failed, hence both conditions; "if exists"
        // covers the Stop test, which creates no table.
        if (doc_.m_bConnected == 1 && !table_.empty()) Exec("drop table if exists " + table_);
    }
    void Exec(const std::string& sql) {
        doc_.m_pConnection->Execute(sql, nullptr, ado::adCmdUnspecified);
    }
    // What psql's \copy writes for `statement` with `options`, into `path`.
    void PsqlCopy(const std::string& statement, const std::string& path,
                  const std::string& options) {
        int status = 0;
        // -X keeps a user's psqlrc from changing the output, and 2>&1 brings psql's error text
        // into the failure message.
        const std::string out =
            export_checks::Capture("psql -X -q -d " + Quoted(info_) + " -c " +
                                       Quoted("\\copy (" + statement + ") to " + Quoted(path) +
                                              " with (" + options + ")") +
                                       " 2>&1",
                                   status);
        // A failure here leaves only this helper; the calling test goes on to its comparison.
        ASSERT_EQ(status, 0) << out;
    }

    test_support::TempDir dir_;
    CBrindlexDoc doc_;
    std::string info_;
    std::string table_;
    std::filesystem::path out_;
};

TEST_F(ExportOnPostgres, AHundredThousandRowsReadBackAsPsqlWritesThem) {
    Exec("create table " + table_ + " (id integer, v text, r double precision, n numeric(12,3))");
    // The doubled backslashes leave the escapes to the server's E'' strings. Row 5 gets a tab
    // text, 1.25 and a NULL n; row 6 a NULL text, 1.5 and 6 / 7.0 rounded to 0.857; row 7 an empty
    // text.
    Exec("insert into " + table_ +
         " select i, case i % 9 "
         "when 0 then 'plain ' || i "
         "when 1 then 'comma, ' || i "
         "when 2 then 'quote \"' || i || '\" end' "
         "when 3 then E'line\\nbreak ' || i "
         "when 4 then E'crlf\\r\\nbreak' "
         "when 5 then E'tab\\tinside' "
         "when 6 then null "
         "when 7 then '' "
         "else E'\"\\u00fc\\u20ac,\\t\"' end, "
         "i * 0.25, case when i % 5 = 0 then null else i / 7.0 end "
         "from generate_series(1, 100000) i");
    // The statement runs once for the export and once for psql, so only the ordering makes the
    // rows of both files line up.
    const std::string statement = "select * from " + table_ + " order by id";
    CBlockingWatcher watcher;
    struct FormatCase {
        ExportFormat format;
        const char* name;
        const char* separator;
        const char* psqlOptions;
    };
    // The tab case keeps psql's csv format and changes just the delimiter, as its text format
    // would escape with backslashes instead of quoting.
    const FormatCase cases[] = {
        {ExportFormat::Csv, "all.csv", "comma", "format csv, header"},
        {ExportFormat::Tsv, "all.tsv", "tab", "format csv, header, delimiter E'\\t'"},
    };
    for (const auto& c : cases) {
        const std::string path = (out_ / c.name).string();
        const ExportOutcome outcome = ExportStatement(doc_, &watcher, statement, path, c.format);
        ASSERT_TRUE(outcome.Written()) << outcome.failure;
        EXPECT_EQ(outcome.rows, 100000u);
        const std::string reference = (out_ / (std::string("psql-") + c.name)).string();
        PsqlCopy(statement, reference, c.psqlOptions);
        int status = 0;
        const std::string read =
            export_checks::ReadExport("files " + Quoted(path) + " " + c.separator + " " +
                                          Quoted(reference) + " " + c.separator,
                                      status);
        EXPECT_EQ(status, 0) << read;
        EXPECT_EQ(read, "rows 100000\n");
    }
}

TEST_F(ExportOnPostgres, StopInTheMiddleCancelsTheStatementAndLeavesNoFile) {
    const std::string path = (out_ / "endless.csv").string();
    export_checks::StopAfterRows watcher(20000, out_);
    // The recursion has no end condition: unless stopped, it runs until the integer i overflows
    // past 2147483647.
    const ExportOutcome outcome = ExportStatement(
        doc_, &watcher,
        "with recursive c(i) as (select 1 union all select i + 1 from c) select i from c", path,
        ExportFormat::Csv);
    // Without this, the empty directory below would also pass for an export that never began a
    // file.
    EXPECT_TRUE(watcher.sawTemporary);
    EXPECT_TRUE(outcome.stopped) << outcome.failure;
    EXPECT_TRUE(FilesIn(out_).empty());
    // The session is ready for the next statement.
    CQueryRunner runner(doc_);
    CResultRows rows;
    CRowsPresentation keep(rows);
    // RunQuery returns the number of rows, here 1; the 42 shows that they belong to this statement
    // and not to the cancelled one.
    EXPECT_EQ(runner.RunQuery("select 42", keep, nullptr), 1);
    EXPECT_EQ(rows.Shown(0, 0), "42");
}

}  // namespace
