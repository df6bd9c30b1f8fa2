// SQL files: the splitter as a table of cases, the rules of a run, and whole runs on SQLite.
#include "authoring/sql_file_runner.h"

#include <gtest/gtest.h>

#include <fstream>

#include "sql_file_cases.h"
#include "support/test_support.h"

namespace {

using authoring::IsStatementToRun;
using authoring::SqlFileReportLine;
using authoring::SqlStatementSplitter;
using authoring::StatementMayChangeTables;

// Every piece the splitter yields for `text`, fed in chunks of `chunk` bytes, the rest included.
std::vector<std::string> Split(const std::string& text, std::size_t chunk = 1 << 20) {
    SqlStatementSplitter splitter;
    std::vector<std::string> pieces;
    for (std::size_t at = 0; at < text.size(); at += chunk) {
        splitter.Feed(std::string_view(text).substr(at, chunk), [&](const std::string& piece) {
            pieces.push_back(piece);
            return true;
        });
    }
    pieces.push_back(splitter.Finish());
    return pieces;
}

struct SplitCase {
    const char* name;
    std::string text;
    std::vector<std::string> pieces;  // the last one is the rest after the last ";"
};

class Splitter : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Splitter, YieldsThePieces) {
    EXPECT_EQ(Split(GetParam().text), GetParam().pieces);
    // A statement split across reads comes out the same.
    EXPECT_EQ(Split(GetParam().text, 1), GetParam().pieces);
    EXPECT_EQ(Split(GetParam().text, 3), GetParam().pieces);
}

const std::string kTrigger =
    "create trigger t after insert on a begin\n"
    "  insert into log values ('x;y');\n"
    "  update a set n = n + 1;\n"
    "end";

INSTANTIATE_TEST_SUITE_P(
    Cases, Splitter,
    ::testing::Values(
        SplitCase{"Empty", "", {""}},
        SplitCase{"TwoOnOneLine", "select 1;select 2;", {"select 1", "select 2", ""}},
        SplitCase{"LastWithoutSemicolon", "select 1;\nselect 2", {"select 1", "\nselect 2"}},
        SplitCase{"OneLineEndAfterLast", "select 1;\n", {"select 1", "\n"}},
        SplitCase{"CrLfReadsAsLf",
                  "select 1;\r\nselect\r\n2;\r\n\r\n",
                  {"select 1", "\nselect\n2", "\n\n"}},
        SplitCase{"LoneCrStays", "a\rb;c\r", {"a\rb", "c\r"}},
        SplitCase{"NoSemicolonIsOneStatement", "select\n1", {"select\n1"}},
        SplitCase{"SemicolonInLiteral",
                  "insert into t values ('a;b');x",
                  {"insert into t values ('a;b')", "x"}},
        SplitCase{"DoubledQuoteInLiteral", "select 'it''s;';x", {"select 'it''s;'", "x"}},
        SplitCase{
            "SemicolonInIdentifier", "select \"a;b\" from t;x", {"select \"a;b\" from t", "x"}},
        SplitCase{
            "SemicolonInLineComment", "select 1 -- one; two\n;x", {"select 1 -- one; two\n", "x"}},
        SplitCase{"LineCommentEndsAtLineEnd", "-- c\nselect 1;x", {"-- c\nselect 1", "x"}},
        SplitCase{"SemicolonInBlockComment", "select /* a; b */ 1;x", {"select /* a; b */ 1", "x"}},
        SplitCase{"SlashStarSlashDoesNotClose", "/*/;*/a;b", {"/*/;*/a", "b"}},
        SplitCase{"MinusAfterLiteralIsNoComment", "select '-'-1;x", {"select '-'-1", "x"}},
        SplitCase{
            "DollarQuotedBody",
            "create function f() returns int as $$ begin; return 1; end $$ language sql;x",
            {"create function f() returns int as $$ begin; return 1; end $$ language sql", "x"}},
        SplitCase{"TaggedDollarQuote", "select $a$ $$; $a$;x", {"select $a$ $$; $a$", "x"}},
        SplitCase{
            "ParameterIsNoDollarQuote", "select $1;select $2;", {"select $1", "select $2", ""}},
        SplitCase{"DollarInsideNameIsNoQuote", "select a$b$ from t;x", {"select a$b$ from t", "x"}},
        SplitCase{
            "TriggerBodyIsOneStatement", kTrigger + ";\nselect 1;", {kTrigger, "\nselect 1", ""}},
        SplitCase{"TemporaryTriggerToo",
                  "CREATE TEMP TRIGGER t AFTER DELETE ON a BEGIN DELETE FROM b; END;x",
                  {"CREATE TEMP TRIGGER t AFTER DELETE ON a BEGIN DELETE FROM b; END", "x"}},
        SplitCase{"TransactionBeginIsNoTriggerBody",
                  "begin;insert into a values (1);commit;",
                  {"begin", "insert into a values (1)", "commit", ""}},
        SplitCase{"TriggerNamedInACommentOnly",
                  "-- create trigger x begin\nselect 1;x",
                  {"-- create trigger x begin\nselect 1", "x"}},
        SplitCase{"TriggerWithoutBeginEndsAtItsSemicolon",
                  "create trigger t before insert on a for each row execute function f();x",
                  {"create trigger t before insert on a for each row execute function f()", "x"}},
        SplitCase{"UnterminatedLiteralTakesTheRest",
                  "select 1;select 'a;b;\nc",
                  {"select 1", "select 'a;b;\nc"}},
        SplitCase{"UnterminatedCommentTakesTheRest", "select 1;/* a;b", {"select 1", "/* a;b"}},
        SplitCase{"InvalidUtf8PassesAsItIs", "select '\xff\xfe';x", {"select '\xff\xfe'", "x"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SqlFileRules, PiecesThatRun) {
    EXPECT_FALSE(IsStatementToRun(""));
    EXPECT_FALSE(IsStatementToRun("x"));
    EXPECT_FALSE(IsStatementToRun("\n"));
    EXPECT_FALSE(IsStatementToRun("\n\n"));
    EXPECT_FALSE(IsStatementToRun(" \t\r\n "));
    EXPECT_FALSE(IsStatementToRun("\xc3\xa9"));  // one character of two bytes
    EXPECT_TRUE(IsStatementToRun("\nx"));
    EXPECT_TRUE(IsStatementToRun("ab"));
}

TEST(SqlFileRules, ReportLines) {
    EXPECT_EQ(SqlFileReportLine(-1), "error in query");
    EXPECT_EQ(SqlFileReportLine(0), "query OK - no records returned");
    EXPECT_EQ(SqlFileReportLine(1), "query OK - 1\trecords returned");
    EXPECT_EQ(SqlFileReportLine(12345), "query OK - 12345\trecords returned");
}

TEST(SqlFileRules, TablesMayChangeWhateverTheCase) {
    EXPECT_TRUE(StatementMayChangeTables("CREATE TABLE t (a int)"));
    EXPECT_TRUE(StatementMayChangeTables("Drop table t"));
    EXPECT_TRUE(StatementMayChangeTables("select created_at from t"));
    EXPECT_FALSE(StatementMayChangeTables("select 1"));
}

// ---- whole runs ----

class SqlFileRunOnSqlite : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(
            doc_.OpenSession("Provider=SQLite;Data Source=" + dir_.File("t.db") + ";", "", ""), 1);
    }
    std::string Write(const std::string& bytes) {
        const std::string path = dir_.File("f.sql");
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    authoring::SqlFileRunResult Run(const std::string& bytes) {
        return authoring::RunSqlFileStatements(Write(bytes), true, target_);
    }
    int Count(const std::string& table) {
        authoring_test::RecordingSqlFileTarget probe(doc_);
        probe.RunStatement("select count(*) from " + table);
        return std::stoi(probe.presentation.rows.at(0).at(0));
    }
    test_support::TempDir dir_;
    CBrindlexDoc doc_;
    authoring_test::RecordingSqlFileTarget target_{doc_};
};

TEST_F(SqlFileRunOnSqlite, EachStatementRunsAndReportsOneLine) {
    EXPECT_EQ(Run("create table t (a text);\r\n"
                  "insert into t values ('x;y');\r\n"
                  "insert into t values ('z');\r\n"
                  "select a from t order by a;\r\n"
                  "select nothing from nowhere;\r\n"
                  "select a from t where a = 'none';\r\n"
                  "drop table missing;\r\n"
                  "drop table t;\r\n"),
              authoring::SqlFileRunResult::Done);
    EXPECT_EQ(target_.events,
              (std::vector<std::string>{"run", "query OK - no records returned", "refresh",  //
                                        "run", "query OK - no records returned",             //
                                        "run", "query OK - no records returned",             //
                                        "run", "query OK - 2\trecords returned",             //
                                        "run", "error in query",                             //
                                        "run", "query OK - no records returned",             //
                                        "run", "error in query",                             //
                                        "run", "query OK - no records returned", "refresh"}));
    // Leading line ends reach the database unchanged; CR LF arrives as LF.
    EXPECT_EQ(target_.statements[1], "\ninsert into t values ('x;y')");
    EXPECT_EQ(target_.lastDone, target_.lastTotal);
}

TEST_F(SqlFileRunOnSqlite, BlankRestsAreSkippedAndTheLastStatementNeedsNoSemicolon) {
    Run("select 1;select 2;");
    EXPECT_EQ(target_.statements, (std::vector<std::string>{"select 1", "select 2"}));
    target_.statements.clear();
    Run("select 1;\n\n\n   \t\n");
    EXPECT_EQ(target_.statements, (std::vector<std::string>{"select 1"}));
    target_.statements.clear();
    Run("select 1;x;\nselect 2");
    EXPECT_EQ(target_.statements, (std::vector<std::string>{"select 1", "\nselect 2"}));
}

TEST_F(SqlFileRunOnSqlite, AStoppedStatementEndsTheRun) {
    target_.stopAt = "\nselect nothing from nowhere";
    EXPECT_EQ(Run("create table a(x);\nselect nothing from nowhere;\ncreate table b(x);\nselect 3"),
              authoring::SqlFileRunResult::Done);
    EXPECT_EQ(target_.events,
              (std::vector<std::string>{"run", "query OK - no records returned", "refresh",  //
                                        "run",
                                        "query stopped by the user - the rest of the file is "
                                        "not run"}));
    // A failure that is no stop goes on as before.
    target_.events.clear();
    target_.stopAt = "something else";
    Run("select nothing from nowhere;select 3");
    EXPECT_EQ(target_.events, (std::vector<std::string>{"run", "error in query", "run",
                                                        "query OK - 1\trecords returned"}));
}

TEST_F(SqlFileRunOnSqlite, AStopOfTheRunEndsItAfterTheStatementInProgress) {
    // Pressed while "create table b(x)" ran, which still ended on its own: its line and its
    // tree refresh come first, then the stop's own line, and no statement after it starts.
    target_.runStoppedAt = "\ncreate table b(x)";
    EXPECT_EQ(Run("create table a(x);\ncreate table b(x);\ncreate table c(x);\nselect 3"),
              authoring::SqlFileRunResult::Done);
    EXPECT_EQ(target_.events,
              (std::vector<std::string>{"run", "query OK - no records returned", "refresh",  //
                                        "run", "query OK - no records returned", "refresh",  //
                                        "query stopped by the user - the rest of the file is "
                                        "not run"}));
    EXPECT_EQ(Count("b"), 0);
    EXPECT_THROW(doc_.m_pConnection->Execute("select * from c", nullptr, -1), ado::DataAccessError);
    // A statement that failed on its own as the Stop came: its line, then the stop's.
    target_.events.clear();
    target_.statements.clear();
    target_.runStoppedAt = "\nselect nothing from nowhere";
    Run("select 1;\nselect nothing from nowhere;\nselect 2");
    EXPECT_EQ(target_.events, (std::vector<std::string>{
                                  "run", "query OK - 1\trecords returned", "run", "error in query",
                                  "query stopped by the user - the rest of the file is "
                                  "not run"}));
}

TEST_F(SqlFileRunOnSqlite, EmptyAndBlankFilesRunNothing) {
    for (const std::string bytes : {"", "\r\n\r\n", "   ", ";;;\n;"}) {
        target_.events.clear();
        EXPECT_EQ(Run(bytes), authoring::SqlFileRunResult::Done);
        EXPECT_TRUE(target_.events.empty()) << bytes;
    }
}

TEST_F(SqlFileRunOnSqlite, LongStatementsAndTriggersRunWhole) {
    std::string values;
    for (int i = 0; i < 400; ++i) values += (i ? ",(" : "(") + std::to_string(i) + ")";
    Run("create table n (v int);\ninsert into n values " + values +
        ";\n"
        "create table log (m text);\n"
        "create trigger t after insert on n begin insert into log values ('a;b'); end;\n"
        "insert into n values (1000);");
    EXPECT_GT(target_.statements[1].size(), 1500u);
    EXPECT_EQ(target_.reports, (std::vector<std::string>(5, "query OK - no records returned")));
    EXPECT_EQ(Count("n"), 401);
    EXPECT_EQ(Count("log"), 1);
}

TEST_F(SqlFileRunOnSqlite, AnUnterminatedQuoteSendsTheRestAsOneStatement) {
    Run("select 1;\nselect 'a;b;\nc");
    EXPECT_EQ(target_.statements, (std::vector<std::string>{"select 1", "\nselect 'a;b;\nc"}));
    EXPECT_EQ(target_.reports.back(), "error in query");
}

TEST_F(SqlFileRunOnSqlite, NotConnectedComesBeforeTheOpenError) {
    CBrindlexDoc offline;
    authoring_test::RecordingSqlFileTarget target(offline);
    const std::string missing = dir_.File("missing.sql");
    EXPECT_EQ(authoring::RunSqlFileStatements(missing, false, target),
              authoring::SqlFileRunResult::NotConnected);
    EXPECT_EQ(authoring::RunSqlFileStatements(Write("select 1;"), false, target),
              authoring::SqlFileRunResult::NotConnected);
    EXPECT_EQ(target.events, (std::vector<std::string>{"message 32781", "message 32781"}));

    EXPECT_EQ(authoring::RunSqlFileStatements(missing, true, target_),
              authoring::SqlFileRunResult::OpenError);
    EXPECT_EQ(authoring::RunSqlFileStatements("NULL", true, target_),
              authoring::SqlFileRunResult::OpenError);
    EXPECT_EQ(target_.events, (std::vector<std::string>{"message 32789", "message 32789"}));
}

}  // namespace
