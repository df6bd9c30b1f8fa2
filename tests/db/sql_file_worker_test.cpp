// An SQL file run as one work of the worker against the same file run a statement at a time:
// the same report lines in the same order, the same rows of the last result, the same state of
// the session; errors inside and outside transactions, COPY data, client commands, "\q", the
// lost connection, on SQLite and on the real PostgreSQL server.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "../core/authoring/sql_file_cases.h"
#include "support/test_support.h"

namespace {

using authoring_test::KeptRows;
using authoring_test::WorkerRecordingTarget;
using test_support::Env;

struct FileCase {
    const char* name;
    const char* text;
};

class SqlFileOnWorker : public ::testing::Test {
  protected:
    std::string Write(const std::string& bytes) {
        const std::string path = dir_.File("f.sql");
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // The file run both ways, each on a session of its own; the lines, the rows and the
    // sessions' state must agree.
    void Compare(const std::string& connection, const std::string& bytes) {
        CBrindlexDoc one, whole;
        ASSERT_EQ(one.OpenSession(connection, "", ""), 1);
        ASSERT_EQ(whole.OpenSession(connection, "", ""), 1);
        const std::string path = Write(bytes);
        authoring_test::RecordingSqlFileTarget byStatement(one);
        authoring::RunSqlFileStatements(path, true, byStatement);
        WorkerRecordingTarget onWorker(whole);
        CBlockingWatcher watcher;
        EXPECT_EQ(authoring::RunSqlFile(path, true, onWorker, whole, watcher),
                  authoring::SqlFileRunResult::Done);
        EXPECT_FALSE(byStatement.reports.empty());
        EXPECT_EQ(onWorker.reports, byStatement.reports);
        EXPECT_EQ(onWorker.presentation.rows, byStatement.presentation.rows);
        EXPECT_EQ(whole.m_bConnected, one.m_bConnected);
        const bool lost = one.m_bConnected != 1;
        // The tree once, after the run, when a statement may have changed it; never after a
        // lost connection.
        const bool changed =
            std::count(byStatement.events.begin(), byStatement.events.end(), "refresh") > 0;
        EXPECT_EQ(std::count(onWorker.events.begin(), onWorker.events.end(), "refresh"),
                  changed && !lost ? 1 : 0);
        EXPECT_EQ(std::count(onWorker.events.begin(), onWorker.events.end(), "lost"), lost ? 1 : 0);
        if (!onWorker.events.empty() && onWorker.events.back() == "refresh") {
            EXPECT_EQ(onWorker.events.end()[-2], onWorker.reports.back());
        }
        EXPECT_EQ(onWorker.lastDone, onWorker.lastTotal);
        EXPECT_EQ(std::count(onWorker.events.begin(), onWorker.events.end(),
                             "a statement on the window's thread"),
                  0);
        // The connection is back with the session once the run has ended.
        if (!lost) {
            EXPECT_FALSE(whole.m_pConnection.Lent());
            WorkerRecordingTarget after(whole);
            authoring::RunSqlFile(Write("select 7 as s;"), true, after, whole, watcher);
            EXPECT_EQ(after.reports, (std::vector<std::string>{"query OK - 1\trecords returned"}));
        }
    }
    test_support::TempDir dir_;
};

class SqlFileOnWorkerFiles : public SqlFileOnWorker,
                             public ::testing::WithParamInterface<FileCase> {};

const FileCase kPostgresCases[] = {
    {"ErrorsInsideAndOutsideTransactions",
     "create temp table w (a int primary key, b text);\n"
     "insert into w values (1, 'one');\n"
     "insert into w values (1, 'again');\n"
     "begin;\n"
     "insert into w values (2, 'two');\n"
     "select 1 / 0;\n"
     "insert into w values (3, 'three');\n"
     "commit;\n"
     "select a, b from w order by a;\n"
     "\\echo between\n"
     "begin;\n"
     "insert into w values (4, 'four');\n"
     "savepoint s;\n"
     "select nothing from nowhere;\n"
     "rollback to s;\n"
     "insert into w values (5, 'five');\n"
     "commit;\n"
     "select a, b from w order by a;\n"},
    {"CopyDataAndQuit",
     "create temp table c (a int, b text);\n"
     "COPY c FROM stdin;\n1\tx;y\n2\t$$\n\\.\n"
     "COPY c (a) FROM stdin;\nnot a number\n\\.\n"
     "select a, b from c order by a;\n"
     "\\q\n"
     "select 'not run';\n"},
    {"ALostConnectionEndsTheRun",
     "select 1;\nselect pg_terminate_backend(pg_backend_pid());\nselect 2;\n"},
};

TEST_P(SqlFileOnWorkerFiles, PostgresReportsAndRowsAsAStatementAtATime) {
    REQUIRE_TEST_SERVERS();
    Compare("Provider=PostgreSQL;Data Source={" + Env("TARVOLENT_PG_CONNINFO") + "};",
            GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Postgres, SqlFileOnWorkerFiles, ::testing::ValuesIn(kPostgresCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SqlFileOnWorker, SqliteReportsAndRowsAsAStatementAtATime) {
    // Each session its own database file, the same statements.
    const std::string file =
        "create table t (a text);\r\n"
        "insert into t values ('x;y');\r\n"
        "select a from t;\r\n"
        "select nothing from nowhere;\r\n"
        "begin;\r\ninsert into t values ('z');\r\nselect 1 from missing;\r\ncommit;\r\n"
        "drop table missing;\r\n"
        "select a, length(a) from t order by a;\r\n";
    test_support::TempDir a, b;
    CBrindlexDoc one, whole;
    ASSERT_EQ(one.OpenSession("Provider=SQLite;Data Source=" + a.File("x.db") + ";", "", ""), 1);
    ASSERT_EQ(whole.OpenSession("Provider=SQLite;Data Source=" + b.File("x.db") + ";", "", ""), 1);
    const std::string path = Write(file);
    authoring_test::RecordingSqlFileTarget byStatement(one);
    authoring::RunSqlFileStatements(path, true, byStatement);
    WorkerRecordingTarget onWorker(whole);
    CBlockingWatcher watcher;
    authoring::RunSqlFile(path, true, onWorker, whole, watcher);
    EXPECT_EQ(onWorker.reports, byStatement.reports);
    EXPECT_EQ(onWorker.presentation.rows, byStatement.presentation.rows);
    EXPECT_EQ(onWorker.presentation.rows,
              (std::vector<std::vector<std::string>>{{"x;y", "3"}, {"z", "1"}}));
    EXPECT_EQ(std::count(onWorker.events.begin(), onWorker.events.end(), "refresh"), 1);
    EXPECT_EQ(onWorker.shown, 10);
    // Each result is told its statement, as the database got it, and whether its header came
    // (the result on show for Export is the last one whose header did).
    EXPECT_EQ(onWorker.presented, byStatement.statements);
    EXPECT_EQ(onWorker.headers, 2);
}

// With the error box on, each failing statement's box comes before its report line, in the
// provider's words, and the run goes on after it.
TEST_F(SqlFileOnWorker, EachErrorBoxComesBeforeItsLine) {
    test_support::TempDir db;
    CBrindlexDoc doc;
    ASSERT_EQ(doc.OpenSession("Provider=SQLite;Data Source=" + db.File("x.db") + ";", "", ""), 1);
    WorkerRecordingTarget onWorker(doc);
    onWorker.showErrors = true;
    CBlockingWatcher watcher;
    authoring::RunSqlFile(Write("select 1;\nselect nothing from nowhere;\nselect 2;\n"
                                "select * from missing_too;\n"),
                          true, onWorker, doc, watcher);
    EXPECT_EQ(onWorker.events, (std::vector<std::string>{
                                   "query OK - 1\trecords returned", "box", "error in query",
                                   "query OK - 1\trecords returned", "box", "error in query"}));
    ASSERT_EQ(onWorker.boxes.size(), 2u);
    EXPECT_NE(onWorker.boxes[0].find("nothing"), std::string::npos) << onWorker.boxes[0];
    EXPECT_NE(onWorker.boxes[1].find("missing_too"), std::string::npos) << onWorker.boxes[1];
}

// Not connected, or a file that does not open: the message, and nothing runs.
TEST_F(SqlFileOnWorker, TheMessagesOfTheStart) {
    test_support::TempDir db;
    CBrindlexDoc doc;
    ASSERT_EQ(doc.OpenSession("Provider=SQLite;Data Source=" + db.File("x.db") + ";", "", ""), 1);
    CBlockingWatcher watcher;
    WorkerRecordingTarget missing(doc);
    EXPECT_EQ(authoring::RunSqlFile(dir_.File("missing.sql"), true, missing, doc, watcher),
              authoring::SqlFileRunResult::OpenError);
    authoring_test::RecordingSqlFileTarget byStatement(doc);
    authoring::RunSqlFileStatements(dir_.File("missing.sql"), true, byStatement);
    EXPECT_EQ(missing.events, byStatement.events);
    EXPECT_EQ(missing.events.front(), "message 32789");
    EXPECT_FALSE(doc.m_pConnection.Lent());
    WorkerRecordingTarget disconnected(doc);
    EXPECT_EQ(authoring::RunSqlFile(Write("select 1;"), false, disconnected, doc, watcher),
              authoring::SqlFileRunResult::NotConnected);
    EXPECT_EQ(disconnected.events, (std::vector<std::string>{"message 32781"}));
}

}  // namespace
