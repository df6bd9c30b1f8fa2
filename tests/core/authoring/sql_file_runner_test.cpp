// SQL files: the splitter as a table of cases, the rules of a run, and whole runs on SQLite.
#include "authoring/sql_file_runner.h"

#include <gtest/gtest.h>

#include <fstream>

#include "sql_file_cases.h"
#include "support/test_support.h"

namespace {

using authoring::IsStatementToRun;
using authoring::SqlFileReportLine;
using authoring::StatementMayChangeTables;
using sql::Dialect;

// A piece needs more than one character, and something besides blanks and comments, to run. "x" is
// dropped, while "\nx" runs because the line break counts as a character.
TEST(SqlFileRules, PiecesThatRun) {
    for (const char* piece :
         {"", "x", "\n", "\n\n", " \t\r\n ", "\xc3\xa9", "-- note\n", " /* a */ ", ";"}) {
        EXPECT_FALSE(IsStatementToRun(piece, Dialect::Sqlite)) << piece;
    }
    // The length is counted in characters, not bytes: a byte count of two would let this piece
    // through.
    EXPECT_FALSE(IsStatementToRun("\xc3\xa9", Dialect::Sqlite));  // one character of two bytes
    EXPECT_TRUE(IsStatementToRun("\nx", Dialect::Sqlite));
    EXPECT_TRUE(IsStatementToRun("ab", Dialect::Sqlite));
    EXPECT_TRUE(IsStatementToRun("-- c\nab", Dialect::Sqlite));
}

// A tab, not a blank, stands between the number and "records", and the plural stays even for 1.
// Zero has wording of its own, and -1 stands for a failed statement.
TEST(SqlFileRules, ReportLines) {
    EXPECT_EQ(SqlFileReportLine(-1), "error in query");
    EXPECT_EQ(SqlFileReportLine(0), "query OK - no records returned");
    EXPECT_EQ(SqlFileReportLine(1), "query OK - 1\trecords returned");
    EXPECT_EQ(SqlFileReportLine(12345), "query OK - 12345\trecords returned");
}

// The number is that of the statements sent after the lost one, which is not counted in it. Only
// the noun changes between 1 and 96.
TEST(SqlFileRules, ALostConnectionWithStatementsSentAfterItSaysTheirOutcomeIsNotKnown) {
    EXPECT_EQ(authoring::SqlFileLostAheadLine(1),
              "connection lost - whether this statement and the 1 statement sent after it ran is "
              "not known - the rest of the file is not run");
    EXPECT_EQ(authoring::SqlFileLostAheadLine(96),
              "connection lost - whether this statement and the 96 statements sent after it ran "
              "is not known - the rest of the file is not run");
}

TEST(SqlFileRules, ClientCommandLines) {
    EXPECT_EQ(authoring::SqlFileClientCommandLine("\\echo"), "client command skipped - \\echo");
    EXPECT_EQ(authoring::SqlFileQuitLine("\\quit"),
              "client command \\quit - the rest of the file is not run");
}

TEST(SqlFileRules, TablesMayChangeWhateverTheCase) {
    EXPECT_TRUE(StatementMayChangeTables("CREATE TABLE t (a int)", Dialect::Sqlite));
    EXPECT_TRUE(StatementMayChangeTables("Drop table t", Dialect::Sqlite));
    // "created_at" counts as a match although the statement only reads. The answer may err towards
    // true, which costs one needless refresh; a wrong false would leave the tree out of date.
    EXPECT_TRUE(StatementMayChangeTables("select created_at from t", Dialect::Sqlite));
    EXPECT_FALSE(StatementMayChangeTables("select 1", Dialect::Sqlite));
    // The word stands in a comment here, so comments must not take part in the search.
    EXPECT_FALSE(StatementMayChangeTables("select 1 -- drop\n", Dialect::Sqlite));
}

// ---- whole runs ----

class SqlFileRunOnSqlite : public ::testing::Test {
  protected:
    // OpenSession returns 1 on success. A fatal failure here keeps the test body from running
    // without a session.
    void SetUp() override {
        ASSERT_EQ(
            doc_.OpenSession("Provider=SQLite;Data Source=" + dir_.File("t.db") + ";", "", ""), 1);
    }
    // Binary mode keeps CR LF and lone LF exactly as given on every platform. Each call overwrites
    // the same f.sql, so an earlier path then holds the new bytes.
    std::string Write(const std::string& bytes) {
        const std::string path = dir_.File("f.sql");
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Passes true for the connected flag. Events, reports and statements add up in target_ over
    // several calls, so a test that runs twice clears what it compares.
    authoring::SqlFileRunResult Run(const std::string& bytes) {
        return authoring::RunSqlFileStatements(Write(bytes), true, target_);
    }
    // Counts through a target of its own, so that the query leaves no trace in target_. If the
    // query yields no row, at(0) throws and the test fails.
    int Count(const std::string& table) {
        authoring_test::RecordingSqlFileTarget probe(doc_);
        probe.RunStatement("select count(*) from " + table);
        return std::stoi(probe.presentation.rows.at(0).at(0));
    }
    // The order of these three matters: doc_ must exist before target_ takes its reference to it,
    // and is destroyed after it.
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
    // A refresh follows only the create and the drop that succeeded; the failed drop of "missing"
    // has none. The two failures do not end the run, and a select without rows reads the same as
    // an insert.
    EXPECT_EQ(target_.events,
              (std::vector<std::string>{"run", "query OK - no records returned", "refresh",  //
                                        "run", "query OK - no records returned",             //
                                        "run", "query OK - no records returned",             //
                                        "run", "query OK - 2\trecords returned",             //
                                        "run", "error in query",                             //
                                        "run", "query OK - no records returned",             //
                                        "run", "error in query",                             //
                                        "run", "query OK - no records returned", "refresh"}));
    // The statement's bytes reach the database as the file holds them, CR LF included.
    EXPECT_EQ(target_.statements[1], "\r\ninsert into t values ('x;y')");
    // Progress must end at the full size, even though the file ends in a line break after the last
    // semicolon.
    EXPECT_EQ(target_.lastDone, target_.lastTotal);
}

TEST_F(SqlFileRunOnSqlite, BlankRestsAreSkippedAndTheLastStatementNeedsNoSemicolon) {
    Run("select 1;select 2;");
    EXPECT_EQ(target_.statements, (std::vector<std::string>{"select 1", "select 2"}));
    target_.statements.clear();
    Run("select 1;\n\n\n   \t\n");
    EXPECT_EQ(target_.statements, (std::vector<std::string>{"select 1"}));
    target_.statements.clear();
    // The lone "x" is a piece of one character and is dropped. The line break before "select 2"
    // belongs to that statement and is sent with it.
    Run("select 1;x;\nselect 2");
    EXPECT_EQ(target_.statements, (std::vector<std::string>{"select 1", "\nselect 2"}));
    // Pieces of comments alone run nothing.
    target_.statements.clear();
    Run("select 1;\n-- the end\n");
    EXPECT_EQ(target_.statements, (std::vector<std::string>{"select 1"}));
}

TEST_F(SqlFileRunOnSqlite, LiteralsKeepTheirLineBreaksAndBlanks) {
    // The file begins with a UTF-8 byte order mark, and the first statement must still run. The
    // semicolon inside 'x\ny;' must not split the last one.
    Run("\xEF\xBB\xBF"
        "create table t (a text);\r\n"
        "insert into t values ('a\r\nb  c\td');\r\n"
        "insert into [t] values ('x\ny;');");
    // Exactly three lines, one for each statement; a literal cut at its line break or semicolon
    // would change the number or bring an error.
    EXPECT_EQ(target_.reports, (std::vector<std::string>(3, "query OK - no records returned")));
    authoring_test::RecordingSqlFileTarget probe(doc_);
    probe.RunStatement("select a from t order by a");
    EXPECT_EQ(probe.presentation.rows,
              (std::vector<std::vector<std::string>>{{"a\r\nb  c\td"}, {"x\ny;"}}));
}

TEST_F(SqlFileRunOnSqlite, ClientCommandsAreReportedAndNeverRun) {
    // A client command takes the rest of its line, so the "drop table a;" behind \restrict is
    // never sent. A further backslash command on the same line still counts: \quit after "\echo
    // one" ends the run before table b is made.
    EXPECT_EQ(Run("\\echo Use \"CREATE EXTENSION x\" to load this file.\n"
                  "create table a (x);\n"
                  "\\restrict Key;drop table a;\n"
                  "select count(*) from a;\n"
                  "  \\echo one \\quit\n"
                  "create table b (x);\n"),
              authoring::SqlFileRunResult::Done);
    EXPECT_EQ(
        target_.events,
        (std::vector<std::string>{"client command skipped - \\echo",                   //
                                  "run", "query OK - no records returned", "refresh",  //
                                  "client command skipped - \\restrict",               //
                                  "run", "query OK - 1\trecords returned",             //
                                  "client command skipped - \\echo",
                                  "client command \\quit - the rest of the file is not run"}));
    // Works only if table a is still there, which shows that the drop was not run.
    EXPECT_EQ(Count("a"), 0);
    authoring_test::RecordingSqlFileTarget probe(doc_);
    // -1 means the select failed: b was never created.
    EXPECT_EQ(probe.RunStatement("select * from b"), -1);
}

TEST_F(SqlFileRunOnSqlite, CopyDataIsSkippedWholeWhereNoProviderTakesIt) {
    // The lines between COPY and \. are data, though they read as SQL. Neither they nor the COPY
    // itself may reach the database, so one report line without a "run" stands for the whole
    // block.
    Run("create table t (a text);\n"
        "COPY t (a) FROM stdin;\n"
        "insert into t values ('from the data');\n"
        "drop table t;\n"
        "$$\n"
        "\\.\n"
        "insert into t values ('after');\n");
    EXPECT_EQ(target_.events,
              (std::vector<std::string>{"run", "query OK - no records returned", "refresh",
                                        authoring::kSqlFileCopyNotTakenLine,  //
                                        "run", "query OK - no records returned"}));
    // The one row is 'after'. Had the data lines run as statements, the table would have been
    // dropped or would hold another row.
    EXPECT_EQ(Count("t"), 1);
}

TEST_F(SqlFileRunOnSqlite, AStoppedStatementEndsTheRun) {
    target_.stopAt = "\nselect nothing from nowhere";
    // The target compares stopAt with the whole statement, so it needs the leading line break. The
    // stop line takes the place of "error in query", and the result is still Done.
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
    // RunStopped is true once the chosen statement is in the target's list, and stays true from
    // then on. The runner must therefore ask after a statement has ended, not drop that
    // statement's report.
    EXPECT_EQ(Run("create table a(x);\ncreate table b(x);\ncreate table c(x);\nselect 3"),
              authoring::SqlFileRunResult::Done);
    EXPECT_EQ(target_.events,
              (std::vector<std::string>{"run", "query OK - no records returned", "refresh",  //
                                        "run", "query OK - no records returned", "refresh",  //
                                        "query stopped by the user - the rest of the file is "
                                        "not run"}));
    // A count of 0 rather than an exception shows that b was created; the next check shows that c
    // was not.
    EXPECT_EQ(Count("b"), 0);
    EXPECT_THROW(doc_.m_pConnection->Execute("select * from c", nullptr, -1), ado::DataAccessError);
    // A statement that failed on its own as the Stop came: its line, then the stop's.
    target_.events.clear();
    target_.statements.clear();
    // Unlike stopAt, which marks the statement itself as stopped, this marks the run, so the
    // failure keeps its own "error in query" line.
    target_.runStoppedAt = "\nselect nothing from nowhere";
    Run("select 1;\nselect nothing from nowhere;\nselect 2");
    EXPECT_EQ(target_.events, (std::vector<std::string>{
                                  "run", "query OK - 1\trecords returned", "run", "error in query",
                                  "query stopped by the user - the rest of the file is "
                                  "not run"}));
}

// Blanks and bare semicolons leave only pieces that are not run, so there is no report, no refresh
// and no message, and the result is Done all the same.
TEST_F(SqlFileRunOnSqlite, EmptyAndBlankFilesRunNothing) {
    for (const std::string bytes : {"", "\r\n\r\n", "   ", ";;;\n;"}) {
        target_.events.clear();
        EXPECT_EQ(Run(bytes), authoring::SqlFileRunResult::Done);
        EXPECT_TRUE(target_.events.empty()) << bytes;
    }
}

TEST_F(SqlFileRunOnSqlite, LongStatementsAndTriggersRunWhole) {
    std::string values;
    // Builds "(0),(1)" up to "(399)": 400 rows and 2289 characters, well past the 1500 checked
    // below.
    for (int i = 0; i < 400; ++i) values += (i ? ",(" : "(") + std::to_string(i) + ")";
    Run("create table n (v int);\ninsert into n values " + values +
        ";\n"
        "create table log (m text);\n"
        "create trigger t after insert on n begin insert into log values ('a;b'); end;\n"
        "insert into n values (1000);");
    EXPECT_GT(target_.statements[1].size(), 1500u);
    // Five lines for five statements: the semicolons in the trigger's body, in the literal and
    // before "end", must not split it.
    EXPECT_EQ(target_.reports, (std::vector<std::string>(5, "query OK - no records returned")));
    // The 400 rows of the long insert and the single one at the end.
    EXPECT_EQ(Count("n"), 401);
    // The trigger is made after the first 400 rows, so it fires only for the last insert.
    EXPECT_EQ(Count("log"), 1);
}

TEST_F(SqlFileRunOnSqlite, AnUnterminatedQuoteSendsTheRestAsOneStatement) {
    // The quote is never closed, so the semicolons and the line break after it belong to the
    // literal, and the piece runs to the end of the file. It is sent as it stands, and the
    // database refuses it.
    Run("select 1;\nselect 'a;b;\nc");
    EXPECT_EQ(target_.statements, (std::vector<std::string>{"select 1", "\nselect 'a;b;\nc"}));
    EXPECT_EQ(target_.reports.back(), "error in query");
}

TEST_F(SqlFileRunOnSqlite, NotConnectedComesBeforeTheOpenError) {
    CBrindlexDoc offline;
    authoring_test::RecordingSqlFileTarget target(offline);
    const std::string missing = dir_.File("missing.sql");
    // With the connected flag false, a missing file and a readable one must give the same answer
    // and the same message, with no word about the file and nothing run.
    EXPECT_EQ(authoring::RunSqlFileStatements(missing, false, target),
              authoring::SqlFileRunResult::NotConnected);
    EXPECT_EQ(authoring::RunSqlFileStatements(Write("select 1;"), false, target),
              authoring::SqlFileRunResult::NotConnected);
    EXPECT_EQ(target.events, (std::vector<std::string>{"message 32781", "message 32781"}));

    EXPECT_EQ(authoring::RunSqlFileStatements(missing, true, target_),
              authoring::SqlFileRunResult::OpenError);
    // "NULL" is taken as an ordinary relative path, so this relies on there being no file of that
    // name in the working directory.
    EXPECT_EQ(authoring::RunSqlFileStatements("NULL", true, target_),
              authoring::SqlFileRunResult::OpenError);
    // The message, then which file and why.
    EXPECT_EQ(target_.events,
              (std::vector<std::string>{
                  "message 32789", "could not read " + missing + ": No such file or directory",
                  "message 32789", "could not read NULL: No such file or directory"}));
}

}  // namespace
