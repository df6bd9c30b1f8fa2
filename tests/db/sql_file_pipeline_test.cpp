// SQL files run on PostgreSQL with their statements sent ahead of their results, against the
// same run one statement at a time and against psql -f on the same file: the same report lines,
// the same rows on show, and databases that come out the same (every table's rows, the
// routines). Errors inside and outside transactions, a result over the record limit, COPY data
// in the middle, a client command, a BEGIN ATOMIC body, a file of a Debian package; a Stop and
// a lost connection in the middle of statements in flight.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <regex>

#include "../core/authoring/sql_file_cases.h"
#include "support/test_support.h"
#include "throwaway_databases.h"

namespace {

using authoring_test::WorkerRecordingTarget;
using test_support::Env;
using test_support::ReadFile;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using db_test::ErrorLines;
using db_test::Quoted;
using db_test::Shell;

// What is compared of a database, written by psql: every table's rows (count and a hash of the
// ordered rows), the routines with their definitions, the sequences.
const char* const kFingerprint = R"(\pset tuples_only on
\pset format unaligned
\pset pager off
SELECT 'routine ' || p.oid::regprocedure::text || E'\n' || CASE WHEN p.prokind IN ('f', 'p') THEN pg_get_functiondef(p.oid) ELSE '' END FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname !~ '^pg_' AND n.nspname <> 'information_schema' ORDER BY 1;
SELECT format('SELECT %L || '' '' || count(*) || '' '' || md5(coalesce(string_agg(t::text, E''\n'' ORDER BY t::text), '''')) FROM %s t', c.oid::regclass::text, c.oid::regclass) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE c.relkind IN ('r', 'm', 'p') AND n.nspname !~ '^pg_' AND n.nspname <> 'information_schema' ORDER BY c.oid::regclass::text
\gexec
SELECT format('SELECT %L || '' '' || last_value || '' '' || is_called FROM %s', c.oid::regclass::text, c.oid::regclass) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE c.relkind = 'S' AND n.nspname !~ '^pg_' AND n.nspname <> 'information_schema' ORDER BY 1
\gexec
)";

// Errors outside and inside BEGIN ... COMMIT (the statements after one fail until the block
// ends, as the server says), a result of rows over the record limit that is not a plain read,
// a plain read, COPY data in the middle, a client command, savepoints, a BEGIN ATOMIC body,
// statements that refuse a transaction block, and DDL.
const char* const kMixedFile = R"(create table w (a int primary key, b text);
insert into w values (1, 'one');
insert into w values (1, 'again');
begin;
insert into w values (2, 'two');
insert into w values (2, 'dup');
insert into w values (3, 'three');
update w set b = 'never';
commit;
insert into w select g, 'g' || g from generate_series(10, 200) g returning a, b;
insert into w values (4, 'four; with a semicolon'), (5, $$dollar; quoted$$);
select a, b from w order by a;
\echo between
COPY w FROM stdin;
500	copy;one
501	copy two
\.
insert into w values (502, 'after the copy');
begin;
insert into w values (600, 'six');
savepoint s;
insert into w values (600, 'again');
rollback to s;
insert into w values (601, 'x');
commit;
create function f(x int) returns int language sql begin atomic select x + 1; end;
insert into w values (f(700), 'f');
vacuum w;
create table t2 as select * from w where a > 500;
update w set b = b || ';' where a < 20;
delete from w where a between 100 and 150;
insert into w values (1/0, 'never');
/* a comment; with a semicolon */ insert into w values (999, 'last') returning a;
begin;
insert into w values (1000, 'open');
insert into nowhere values (1);
rollback;
insert into w values (1001, 'after the rollback');
)";

class SqlFilePipeline : public db_test::ThrowawayDatabases {
  protected:
    void TearDown() override {
        authoring::SetSendStatementsAhead(true);
        ThrowawayDatabases::TearDown();
    }

    std::string Fingerprint(const std::string& database) {
        const std::string script = dir_.File("fingerprint.sql");
        std::ofstream(script, std::ios::binary) << kFingerprint;
        const std::string out = dir_.File("fingerprint-" + database + ".txt");
        EXPECT_EQ(Shell(Psql(database) + " -v ON_ERROR_STOP=1 -f " + script + " > " + out), 0);
        return ReadFile(out);
    }

    struct Run {
        std::vector<std::string> reports;
        // The report lines with the error boxes, each before its line, and the tree refreshes.
        std::vector<std::string> events;
        std::vector<std::string> boxes;
        std::vector<std::string> columns;
        std::vector<std::vector<std::string>> rows;
        std::string fingerprint;
    };
    // The file run on the worker into a fresh database, statements sent ahead or not.
    Run RunOnWorker(const std::string& file, bool sendAhead) {
        const std::string database = NewDatabase(sendAhead ? "pipe_ahead" : "pipe_one");
        authoring::SetSendStatementsAhead(sendAhead);
        Run run;
        {
            CBrindlexDoc doc;
            EXPECT_EQ(doc.OpenSession(Connection(database), "", ""), 1);
            WorkerRecordingTarget target(doc);
            target.showErrors = true;
            CBlockingWatcher watcher;
            EXPECT_EQ(authoring::RunSqlFile(file, true, target, doc, watcher),
                      authoring::SqlFileRunResult::Done);
            run.reports = target.reports;
            run.events = target.events;
            run.boxes = target.boxes;
            run.columns = target.columns;
            run.rows = target.presentation.rows;
            // The connection is the session's again, and takes a statement alone.
            EXPECT_FALSE(doc.m_pConnection.Lent());
            WorkerRecordingTarget after(doc);
            const std::string next = dir_.File("next.sql");
            std::ofstream(next, std::ios::binary) << "select 7 as s;";
            authoring::RunSqlFile(next, true, after, doc, watcher);
            EXPECT_EQ(after.reports, (std::vector<std::string>{"query OK - 1\trecords returned"}));
        }
        authoring::SetSendStatementsAhead(true);
        run.fingerprint = Fingerprint(database);
        return run;
    }

    // The three runs of `file`; returns the report lines of the run sent ahead.
    std::vector<std::string> CompareAll(const std::string& label, const std::string& file) {
        const std::string reference = NewDatabase("pipe_psql");
        const std::string errors = dir_.File(reference + ".err");
        Shell(Psql(reference) + " -f " + file + " > /dev/null 2> " + errors);
        const Run ahead = RunOnWorker(file, true);
        const Run one = RunOnWorker(file, false);
        EXPECT_EQ(ahead.reports, one.reports) << label;
        EXPECT_EQ(ahead.rows, one.rows) << label;
        EXPECT_EQ(ahead.events, one.events) << label;
        EXPECT_EQ(ahead.boxes, one.boxes) << label;
        EXPECT_EQ(ahead.columns, one.columns) << label;
        EXPECT_EQ(ahead.fingerprint, one.fingerprint) << label;
        EXPECT_EQ(ahead.fingerprint, Fingerprint(reference)) << label;
        EXPECT_EQ(std::count(ahead.reports.begin(), ahead.reports.end(), "error in query"),
                  ErrorLines(ReadFile(errors)))
            << label << ": the statements that failed differ\n"
            << ReadFile(errors);
        return ahead.reports;
    }

    test_support::TempDir dir_;
};

TEST_F(SqlFilePipeline, MixedFileAsOneAtATimeAndAsPsql) {
    const std::string file = dir_.File("mixed.sql");
    std::ofstream(file, std::ios::binary) << kMixedFile;
    const std::vector<std::string> reports = CompareAll("mixed", file);
    const std::vector<std::string> expected = {
        "query OK - no records returned",  // create table
        "query OK - no records returned",
        "error in query",                  // duplicate key outside a block
        "query OK - no records returned",  // begin
        "query OK - no records returned",
        "error in query",  // duplicate key inside the block
        "error in query",  // the transaction is aborted
        "error in query",
        "query OK - no records returned",   // commit, which rolls back
        "query OK - 70\trecords returned",  // 191 rows returned, the record limit shows 70
        "query OK - no records returned",
        "query OK - 70\trecords returned",  // the plain read
        "client command skipped - \\echo",
        "query OK - 2\trecords returned",  // COPY
        "query OK - no records returned",
        "query OK - no records returned",  // begin
        "query OK - no records returned",
        "query OK - no records returned",  // savepoint
        "error in query",
        "query OK - no records returned",  // rollback to
        "query OK - no records returned",
        "query OK - no records returned",  // commit
        "query OK - no records returned",  // create function
        "query OK - no records returned",
        "query OK - no records returned",  // vacuum
        "query OK - no records returned",
        "query OK - no records returned",
        "query OK - no records returned",
        "error in query",  // division by zero
        "query OK - 1\trecords returned",
        "query OK - no records returned",  // begin
        "query OK - no records returned",
        "error in query",                  // no such table
        "query OK - no records returned",  // rollback
        "query OK - no records returned",
    };
    EXPECT_EQ(reports, expected);
}

TEST_F(SqlFilePipeline, FilesOfDebianPackagesAsOneAtATimeAndAsPsql) {
    const std::string share = "/usr/share/postgresql/15/extension/";
    CompareAll("pgtap.sql", share + "pgtap.sql");
    // A contrib script as CREATE EXTENSION runs it: without its \echo line, the module and the
    // schema filled in.
    std::string text = ReadFile(share + "hstore--1.4.sql");
    ASSERT_FALSE(text.empty());
    text = std::regex_replace(text, std::regex("\\\\echo[^\\n]*\\n"), "\n");
    text = std::regex_replace(text, std::regex("MODULE_PATHNAME"), "$$libdir/hstore");
    text = std::regex_replace(text, std::regex("@extschema@"), "public");
    const std::string file = dir_.File("hstore.sql");
    std::ofstream(file, std::ios::binary) << text;
    CompareAll("hstore--1.4.sql", file);
}

// A link the server ends in the middle of statements in flight: the statement that met it
// fails, the run ends with the lost line, and no statement sent after it is told as run.
TEST_F(SqlFilePipeline, ALostConnectionAmongStatementsInFlight) {
    const std::string database = NewDatabase("pipe_lost");
    ASSERT_EQ(Shell(Psql(database) + " -c " + Quoted("create table l (a int)") + " > /dev/null"),
              0);
    const std::string file = dir_.File("lost.sql");
    {
        std::ofstream out(file, std::ios::binary);
        out << "insert into l values (1);\ninsert into l values (2);\n"
               "insert into l select 3 from (select pg_terminate_backend(pg_backend_pid())) t;\n";
        for (int i = 4; i < 100; ++i) out << "insert into l values (" << i << ");\n";
    }
    CBrindlexDoc doc;
    ASSERT_EQ(doc.OpenSession(Connection(database), "", ""), 1);
    WorkerRecordingTarget target(doc);
    CBlockingWatcher watcher;
    authoring::RunSqlFile(file, true, target, doc, watcher);
    // The two inserts before the one that ends the session are told as run, unless the reset
    // of the link took their results along (the server closes with statements unread): then
    // the first of them is the failing one. Either way the line after the failing one says
    // that the outcome of it and of every statement sent after it is not known.
    const std::vector<std::string>& reports = target.reports;
    ASSERT_GE(reports.size(), 2u);
    ASSERT_LE(reports.size(), 4u);
    const std::size_t told = reports.size() - 2;
    for (std::size_t i = 0; i < told; ++i)
        EXPECT_EQ(reports[i], "query OK - no records returned") << i;
    EXPECT_EQ(reports[told], "error in query");
    EXPECT_EQ(reports.back(), authoring::SqlFileLostAheadLine(99 - told - 1));
    // What was told as run is in the table, and nothing after the session's end.
    const std::string count =
        "\"$(" + Psql(database) + " -At -c " + Quoted("select count(*) from l") + ")\"";
    EXPECT_EQ(Shell("test " + count + " -ge " + std::to_string(told) + " -a " + count + " -le 2"),
              0);
    EXPECT_EQ(std::count(target.events.begin(), target.events.end(), "lost"), 1);
    EXPECT_NE(doc.m_bConnected, 1);
}

// Watches as the window does and presses Stop once `ready` holds.
class StoppingWatcher final : public IWorkWatcher {
  public:
    explicit StoppingWatcher(std::function<bool()> ready) : ready_(std::move(ready)) {}
    void Watch(CWorkRun& run) override {
        const Clock::time_point start = Clock::now();
        while (!run.WaitForSteps(20ms)) {
            run.Pump();
            if (pressed) continue;
            readyInTime = ready_();
            if (readyInTime || Clock::now() - start > 60s) {
                pressed = true;
                stopAt = Clock::now();
                run.RequestStop();
            }
        }
        doneAt = Clock::now();
    }
    bool pressed = false;
    bool readyInTime = false;
    Clock::time_point stopAt, doneAt;

  private:
    std::function<bool()> ready_;
};

// A Stop in the middle of a long file of statements in flight: nothing is sent after it, each
// statement that ran is told (one line each), the stop is told once in its box, and the stop
// line ends the report. Autocommit, each line is a row left; inside BEGIN the cancel aborts the
// block, and the statements sent after it fail untold.
class SqlFilePipelineStop : public SqlFilePipeline, public ::testing::WithParamInterface<bool> {};

TEST_P(SqlFilePipelineStop, AStopEndsTheFileAndEveryStatementThatRanIsTold) {
    const bool transaction = GetParam();
    const std::string database = NewDatabase("pipe_stop");
    ASSERT_EQ(Shell(Psql(database) + " -c " + Quoted("create table s (a int)") + " > /dev/null"),
              0);
    const std::string file = dir_.File("stop.sql");
    constexpr int kStatements = 100000;
    {
        std::ofstream out(file, std::ios::binary);
        if (transaction) out << "begin;\n";
        // Each takes a moment on the server, so that the cancel meets one of them.
        for (int i = 1; i <= kStatements; ++i) {
            out << "insert into s select " << i << " from pg_sleep(0.001);\n";
        }
        if (transaction) out << "commit;\n";
    }
    CBrindlexDoc doc;
    ASSERT_EQ(doc.OpenSession(Connection(database), "", ""), 1);
    WorkerRecordingTarget target(doc);
    target.showErrors = true;
    StoppingWatcher watcher([&] { return target.reports.size() >= 1000; });
    authoring::RunSqlFile(file, true, target, doc, watcher);
    ASSERT_TRUE(watcher.readyInTime);
    EXPECT_LT(watcher.doneAt - watcher.stopAt, 2s);
    ASSERT_FALSE(target.reports.empty());
    EXPECT_EQ(target.reports.back(), authoring::kSqlFileStoppedLine);
    const long told =
        std::count(target.reports.begin(), target.reports.end(), "query OK - no records returned");
    EXPECT_EQ(told + 1, static_cast<long>(target.reports.size()));
    EXPECT_LT(told, kStatements);
    EXPECT_LE(target.boxes.size(), 1u);
    EXPECT_EQ(doc.m_bConnected, 1);
    if (transaction) return;
    const std::string count = dir_.File("count.txt");
    ASSERT_EQ(
        Shell(Psql(database) + " -A -t -c " + Quoted("select count(*) from s") + " > " + count), 0);
    // The statement the Stop cancelled did not run and is not told; those sent after it ran.
    EXPECT_EQ(ReadFile(count), std::to_string(told) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Postgres, SqlFilePipelineStop, ::testing::Values(false, true),
                         [](const auto& info) {
                             return std::string(info.param ? "InATransaction" : "Autocommit");
                         });

}  // namespace
