// Export of a result to CSV and TSV on real SQLite files, read back with Python's csv module
// and compared with what Python's own sqlite3 module reads from the same file.
#include "query/result_export.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "query/background_run.h"
#include "query/query_runner.h"
#include "query/result_texts.h"
#include "query/rows_presentation.h"
#include "session/brindlex_doc.h"
#include "support/export_checks.h"
#include "support/test_support.h"

namespace {

using export_checks::FilesIn;
using export_checks::Quoted;
using export_checks::StopAfterRows;

// Each test works on its own SQLite file in a temporary directory. The exports go into a separate
// "out" directory beside it, so a listing of that directory shows what an export left behind and
// never the database itself.
class ExportOnSqlite : public ::testing::Test {
  protected:
    void SetUp() override {
        db_ = dir_.File("t.db");
        // An ASSERT that fails in SetUp keeps the test body from running, so no test goes on
        // without an open session.
        ASSERT_EQ(doc_.OpenSession("Provider=SQLite;Data Source=" + db_ + ";", "", ""), 1);
        out_ = dir_.path() / "out";
        std::filesystem::create_directory(out_);
    }
    void Exec(const std::string& sql) {
        doc_.m_pConnection->Execute(sql, nullptr, ado::adCmdUnspecified);
    }
    // 100,000 rows whose texts hold every character a CSV or TSV file must quote or keep: a
    // kind of value per last digit of the id.
    void MakeHostileTable() {
        // The real column holds multiples of 0.25, which a binary floating-point number stores
        // exactly, so their texts can be compared literally: id 1 gives 0.25, id 4 gives 1.
        Exec("create table t (id integer, v text, r real, b blob)");
        // The last digit of the id picks the text, and a blob is there only when the id divides by
        // 100: id 6 has NULL in both v and b, id 7 an empty text, id 100 the text "plain 100" and
        // the blob 00ff10. The final branch mixes quotes, a comma, a tab and characters of two and
        // three UTF-8 bytes in one value.
        Exec(
            "with recursive c(i) as (select 1 union all select i + 1 from c where i < 100000) "
            "insert into t select i, case i % 10 "
            "when 0 then 'plain ' || i "
            "when 1 then 'comma, ' || i "
            "when 2 then 'quote \"' || i || '\" end' "
            "when 3 then 'line' || char(10) || 'break ' || i "
            "when 4 then 'crlf' || char(13, 10) || 'break' "
            "when 5 then 'tab' || char(9) || 'inside' "
            "when 6 then null "
            "when 7 then '' "
            "when 8 then 'zero' || char(0) || 'byte' "
            "else '\"' || char(252, 241, 8364) || ',' || char(9) || '\"' end, "
            "i * 0.25, case when i % 100 = 0 then x'00ff10' end from c");
    }
    // Hands the checker the database, the statement, the exported file and the separator by name,
    // and returns what it printed. The statement must select the same rows as the export did; the
    // default fits only an export of the whole of table t.
    std::string ReadBack(const std::string& file, const std::string& separator,
                         const std::string& statement = "select * from t") {
        int status = 0;
        const std::string out =
            export_checks::ReadExport("sqlite " + Quoted(db_) + " " + Quoted(statement) + " " +
                                          Quoted(file) + " " + separator,
                                      status);
        // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void. A
        // failed check is recorded with the checker's output, and the caller still gets that
        // output to compare.
        EXPECT_EQ(status, 0) << out;
        return out;
    }

    // Declared first and so destroyed last: the directory outlives the session that has the
    // database file in it open.
    test_support::TempDir dir_;
    CBrindlexDoc doc_;
    std::string db_;
    std::filesystem::path out_;
};

// A field gets quotes only when it holds the separator in use, a double quote, a CR or an LF, and
// inner quotes are doubled. A single quote character therefore becomes four: one opens, two stand
// for the character, one closes. Leading and trailing spaces do not call for quotes.
TEST(ExportFields, QuotingFollowsRfc4180WithEitherSeparator) {
    struct Case {
        const char* value;
        const char* csv;
        const char* tsv;
    };
    const Case cases[] = {
        {"plain", "plain", "plain"},
        {"a,b", "\"a,b\"", "a,b"},
        {"a\tb", "a\tb", "\"a\tb\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\"", "\"say \"\"hi\"\"\""},
        {"\"", "\"\"\"\"", "\"\"\"\""},
        {"two\nlines", "\"two\nlines\"", "\"two\nlines\""},
        {"cr\rhere", "\"cr\rhere\"", "\"cr\rhere\""},
        {" spaces ", " spaces ", " spaces "},
        {"\xC3\xBC", "\xC3\xBC", "\xC3\xBC"},
    };
    for (const auto& c : cases) {
        std::string csv, tsv;
        AppendField(csv, c.value, ',');
        AppendField(tsv, c.value, '\t');
        EXPECT_EQ(csv, c.csv) << c.value;
        EXPECT_EQ(tsv, c.tsv) << c.value;
    }
    std::string empty;
    // An empty value appends nothing, so the same string can serve for the second call. With the
    // last argument true the field becomes a pair of quotes, which is how an exported empty text
    // stays different from a NULL.
    AppendField(empty, "", ',');
    EXPECT_EQ(empty, "");
    AppendField(empty, "", ',', true);
    EXPECT_EQ(empty, "\"\"");
}

// The decision sees only the statement's text and must lean towards false: a wrong true would
// carry out a change a second time, while after a false the rows already read can still be
// written. So a leading "with" is not enough when a delete follows inside it, and a ";" may only
// be trailed by blanks.
TEST(ExportDecision, OnlyOnePlainReadRunsAgain) {
    struct Case {
        const char* statement;
        bool again;
    };
    const Case cases[] = {
        {"select * from t", true},
        {"  SELECT 1;  ", true},
        {"values (1), (2)", true},
        {"with x as (select 1) select * from x", true},
        {"-- note\nselect 1", true},
        {"insert into t values (1) returning *", false},
        {"with d as (delete from t returning *) select * from d", false},
        {"update t set v = 1 returning v", false},
        {"select 1; delete from t", false},
        // A ";" inside a literal errs towards not running the text again.
        {"select ';'", false},
        {"pragma table_info(t)", false},
        {"explain analyze select 1", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ExportRunsAgain(c.statement), c.again) << c.statement;
}

TEST_F(ExportOnSqlite, AHundredThousandRowsReadBackAsTheDatabaseHoldsThem) {
    MakeHostileTable();
    CBlockingWatcher watcher;
    for (const auto format : {ExportFormat::Csv, ExportFormat::Tsv}) {
        const bool csv = format == ExportFormat::Csv;
        const std::string path = (out_ / (csv ? "all.csv" : "all.tsv")).string();
        const ExportOutcome outcome =
            ExportStatement(doc_, &watcher, "select * from t", path, format);
        ASSERT_TRUE(outcome.Written()) << outcome.failure;
        EXPECT_EQ(outcome.source, ExportSource::RanAgain);
        EXPECT_EQ(outcome.rows, 100000u);
        EXPECT_EQ(ExportOutcomeText(outcome), "Exported 100000 rows to " + path);
        // The checker must print exactly this line; any further output makes the comparison fail.
        EXPECT_EQ(ReadBack(path, csv ? "comma" : "tab"), "rows 100000\n");
        // The first rows byte for byte: a NULL is an empty field, an empty text "", CR LF
        // ends each line, a zero byte stays.
        const std::string text = test_support::ReadFile(path);
        const std::string s = csv ? "," : "\t";
        // Each of these rows ends with a separator and nothing after it, because b is NULL in
        // them. Row 6 has two separators in a row for its NULL text, row 7 a pair of quotes
        // between them. The text of row 8 is built with its length, 4 + 1 + 4 = 9, since a plain
        // literal would end at the zero byte.
        const std::string expected =
            "id" + s + "v" + s + "r" + s + "b\r\n" +                                   //
            "1" + s + (csv ? "\"comma, 1\"" : "comma, 1") + s + "0.25" + s + "\r\n" +  //
            "2" + s + "\"quote \"\"2\"\" end\"" + s + "0.5" + s + "\r\n" +             //
            "3" + s + "\"line\nbreak 3\"" + s + "0.75" + s + "\r\n" +                  //
            "4" + s + "\"crlf\r\nbreak\"" + s + "1" + s + "\r\n" +                     //
            "5" + s + (csv ? "tab\tinside" : "\"tab\tinside\"") + s + "1.25" + s + "\r\n" + "6" +
            s + s + "1.5" + s + "\r\n" +                  //
            "7" + s + "\"\"" + s + "1.75" + s + "\r\n" +  //
            "8" + s + std::string("zero\0byte", 9) + s + "2" + s + "\r\n" + "9" + s +
            "\"\"\"\xC3\xBC\xC3\xB1\xE2\x82\xAC,\t\"\"\"" + s + "2.25" + s + "\r\n";
        EXPECT_EQ(text.substr(0, expected.size()), expected);
        // A blob is written as 0x and upper-case hex digits. The first one belongs to id 100, far
        // behind the rows compared above, so it is searched for in the whole text.
        EXPECT_NE(text.find(s + "0x00FF10\r\n"), std::string::npos);
    }
    // Nothing is left beside the two files.
    EXPECT_EQ(FilesIn(out_), (std::vector<std::string>{"all.csv", "all.tsv"}));
}

// Both sources are on offer here, the connection and the 70 rows already kept, so the test shows
// which one a plain read prefers. The kept rows would give 70 lines; only a new run can give 1000.
TEST_F(ExportOnSqlite, APlainReadRunsAgainWithoutTheLimitsTheWindowShowedItWith) {
    MakeHostileTable();
    CQueryRunner runner(doc_);
    runner.SetMaxRecords(70);
    runner.SetMaxDataLength(3);
    CResultRows shown;
    CRowsPresentation keep(shown);
    ASSERT_EQ(runner.RunQuery("select * from t where id <= 1000", keep, nullptr), 70);
    ExportRequest request;
    request.statement = "select * from t where id <= 1000";
    request.source = &doc_;
    request.rowsRead = &shown;
    request.path = (out_ / "again.csv").string();
    const ExportOutcome outcome = ExportResult(request);
    ASSERT_TRUE(outcome.Written()) << outcome.failure;
    EXPECT_EQ(outcome.source, ExportSource::RanAgain);
    EXPECT_EQ(outcome.rows, 1000u);
    // The request's own statement goes along, because the default would compare the file with all
    // 100,000 rows.
    EXPECT_EQ(ReadBack(request.path, "comma", request.statement), "rows 1000\n");
}

TEST_F(ExportOnSqlite, AStatementThatChangesDataIsNotRunAgainItsRowsReadAreWritten) {
    Exec("create table log (id integer primary key, v text)");
    CQueryRunner runner(doc_);
    // Two characters are fewer than "first, one" has, so the kept rows hold a cut text beside the
    // whole value, and the export has to pick the whole one.
    runner.SetMaxDataLength(2);
    CResultRows read;
    CRowsPresentation keep(read);
    const std::string insert =
        "insert into log (v) values ('first, one'), (null), ('') returning id, v";
    ASSERT_EQ(runner.RunQuery(insert, keep, nullptr), 3);
    for (const auto format : {ExportFormat::Csv, ExportFormat::Tsv}) {
        ExportRequest request;
        request.statement = insert;
        request.source = &doc_;
        request.rowsRead = &read;
        request.format = format;
        // Both formats write to the same path, so the second export also has to replace the first
        // one's file. The path has no extension, which leaves request.format alone to decide the
        // separator.
        request.path = (out_ / "returned").string();
        const ExportOutcome outcome = ExportResult(request);
        ASSERT_TRUE(outcome.Written()) << outcome.failure;
        EXPECT_EQ(outcome.source, ExportSource::RowsRead);
        EXPECT_EQ(outcome.rows, 3u);
        // The whole values, not the two characters the window showed.
        EXPECT_EQ(test_support::ReadFile(request.path),
                  format == ExportFormat::Csv ? "id,v\r\n1,\"first, one\"\r\n2,\r\n3,\"\"\r\n"
                                              : "id\tv\r\n1\tfirst, one\r\n2\t\r\n3\t\"\"\r\n");
        EXPECT_EQ(ExportOutcomeText(outcome),
                  "Exported the 3 rows that were read to " + request.path +
                      ": the statement is not a plain read, so it did not run again");
    }
    // The insert ran once.
    ASSERT_EQ(runner.RunQuery("select count(*) from log", keep, nullptr), 1);
    // The same presentation refills the kept rows, so this reads the count. Had the two exports
    // run the insert again, it would be 3 + 3 + 3 = 9.
    EXPECT_EQ(read.Shown(0, 0), "3");
}

// The request's source is left unset. The statement alone would qualify for another run, so the
// reason in the text must be the lack of a connection and not the kind of statement. The text also
// has to use the singular for one row.
TEST_F(ExportOnSqlite, WithoutAConnectionThePlainReadsRowsReadAreWrittenAndSaidSo) {
    CQueryRunner runner(doc_);
    CResultRows read;
    CRowsPresentation keep(read);
    ASSERT_EQ(runner.RunQuery("select 1 as a", keep, nullptr), 1);
    ExportRequest request;
    request.statement = "select 1 as a";
    request.rowsRead = &read;
    request.path = (out_ / "kept.csv").string();
    ExportOutcome outcome = ExportResult(request);
    ASSERT_TRUE(outcome.Written());
    EXPECT_EQ(test_support::ReadFile(request.path), "a\r\n1\r\n");
    EXPECT_EQ(ExportOutcomeText(outcome),
              "Exported the 1 row that was read to " + request.path +
                  ": there is no connection to run the statement again on");
    // Neither a connection nor rows: nothing is written, and the text says why.
    request.rowsRead = nullptr;
    // A new name, because kept.csv exists from the first export and would make the check for a
    // missing file pointless.
    request.path = (out_ / "none.csv").string();
    outcome = ExportResult(request);
    EXPECT_FALSE(outcome.Written());
    EXPECT_EQ(ExportOutcomeText(outcome),
              "Export failed: You must connect to a datasource first !");
    EXPECT_FALSE(std::filesystem::exists(request.path));
}

TEST_F(ExportOnSqlite, StopInTheMiddleLeavesNoHalfFileAndTheOldFileWhole) {
    const std::string path = (out_ / "endless.csv").string();
    {
        FILE* old = std::fopen(path.c_str(), "w");
        ASSERT_NE(old, nullptr);
        std::fputs("the old file\n", old);
        std::fclose(old);
    }
    // A statement without end: only Stop ends it.
    StopAfterRows watcher(50000, out_);
    // The recursion has no "where" to end it, unlike the one that fills the hostile table, so the
    // call returns only if the stop request reaches the running statement.
    const ExportOutcome outcome = ExportStatement(
        doc_, &watcher,
        "with recursive c(i) as (select 1 union all select i + 1 from c) select i, 'text, ' || i "
        "from c",
        path, ExportFormat::Csv);
    // Without this the checks below would prove little: an export that had not yet begun to write
    // would also leave the old file whole and nothing beside it.
    EXPECT_TRUE(watcher.sawTemporary);
    EXPECT_TRUE(outcome.stopped);
    EXPECT_FALSE(outcome.Written());
    EXPECT_EQ(ExportOutcomeText(outcome), "Export stopped: no file was written");
    EXPECT_EQ(test_support::ReadFile(path), "the old file\n");
    // The old file is the only entry, so the temporary one was removed and not merely left unused.
    EXPECT_EQ(FilesIn(out_), (std::vector<std::string>{"endless.csv"}));
    // The connection goes on working.
    CQueryRunner runner(doc_);
    CResultRows read;
    CRowsPresentation keep(read);
    // A statement still busy on the shared connection could get in the way of this one; it has to
    // run and give its row.
    EXPECT_EQ(runner.RunQuery("select 1", keep, nullptr), 1);
}

// These exports run without a watcher. The outcome carries the cause in its failure text, which is
// searched for parts and not compared whole, so that the wording around the cause may vary.
TEST_F(ExportOnSqlite, FailuresNameTheirCauseAndLeaveNoFile) {
    MakeHostileTable();
    // A folder that is not there: nothing runs, the reason names the folder.
    ExportOutcome outcome = ExportStatement(
        doc_, nullptr, "select * from t", (out_ / "missing" / "x.csv").string(), ExportFormat::Csv);
    EXPECT_FALSE(outcome.Written());
    EXPECT_NE(outcome.failure.find((out_ / "missing").string()), std::string::npos)
        << outcome.failure;
    EXPECT_NE(outcome.failure.find("No such file or directory"), std::string::npos);
    // A statement that fails when run again (its table went): the database's own text.
    Exec("create table gone (a)");
    // Creating and dropping the table leaves a statement that passes as a plain read and fails
    // only when the database is asked to run it.
    Exec("drop table gone");
    outcome = ExportStatement(doc_, nullptr, "select * from gone", (out_ / "gone.csv").string(),
                              ExportFormat::Csv);
    EXPECT_FALSE(outcome.Written());
    EXPECT_NE(outcome.failure.find("no such table: gone"), std::string::npos) << outcome.failure;
    // The directory must be empty, which rules out gone.csv as well as a temporary file under
    // another name.
    EXPECT_TRUE(FilesIn(out_).empty());
}

}  // namespace
