// Whole-process timings and peak memory of the query runner's FILE presentation beside the
// command-line clients writing the same rows to a file (goals file-sqlite, file-postgres), and
// of the record limit on a large table against a small one (first70-*, on every path).
//
//   tarvolent_query_bench [ROWS]          (ROWS of the large table, 1000000 by default)
//
// Without the test servers' environment (scripts/test-servers.sh) only SQLite is measured.
// Each measured run is a process of its own, so its peak memory is its own.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "../common/bench_stats.h"
#include "query/query_runner.h"
#include "session/brindlex_doc.h"

namespace {

// At least 70, because the record-limit runs on the small table expect exactly 70 rows back and
// RunRunnerOnce throws on any other count.
constexpr int kSmallRows = 1000;

// An unset variable and an empty one give the same result, so callers test only with empty(). The
// null check is needed because a std::string must not be built from a null pointer.
std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// What one finished process cost. RunProcess fills the wall time and the peak memory;
// RunRunnerOnce adds runSeconds from the figure its child printed, so for a command-line client it
// stays 0.
struct Measure {
    double wallSeconds = 0;  // the whole process
    double runSeconds = 0;   // RunQuery alone (runner processes only)
    // In kilobytes, as Linux reports ru_maxrss; main divides by 1024 for MB.
    long maxRssKb = 0;
};

struct ProcessResult {
    // Stays negative for a process that did not exit by itself, so a caller's test against 0
    // catches a signal as well as a failing exit code.
    int status = -1;
    Measure measure;
    std::string output;
};

// Runs argv with its standard output into `stdoutPath` (or captured when empty).
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& stdoutPath) {
    // The pipe exists only when the output is captured. With a path given, both ends stay -1 and
    // the child opens the file itself.
    int pipeFds[2] = {-1, -1};
    if (stdoutPath.empty() && ::pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
    std::fflush(stdout);  // a child must not write our buffered lines again
    // Taken before the fork, so the wall time covers starting the process, loading the program,
    // its work and its exit.
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        if (stdoutPath.empty()) {
            ::dup2(pipeFds[1], 1);
            ::close(pipeFds[0]);
            ::close(pipeFds[1]);
        } else {
            // Truncating matters because the same output file is written again by each run;
            // without it a shorter result would keep the tail of the one before. The child leaves
            // with _exit here and after a failed exec, so that it does not run the parent's exit
            // handlers or flush its copied buffers.
            const int fd = ::open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0) ::_exit(126);
            ::dup2(fd, 1);
            ::close(fd);
        }
        // execvp wants an array of plain char pointers. They point into argv's strings, which live
        // until the exec replaces the process image.
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        // The null pointer marks the end of the list; execvp has no other way to know the count.
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ProcessResult result;
    // The parent must give up its own write end first: read reports the end of the data only when
    // no process holds that end open.
    if (stdoutPath.empty()) {
        ::close(pipeFds[1]);
        // The pipe is drained before the wait below. The other way round, a child with more output
        // than the pipe holds would block on its write while the parent waited for its exit.
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, n);
        ::close(pipeFds[0]);
    }
    int status = 0;
    // wait4 rather than waitpid, because it also hands back the resource usage of just this child;
    // getrusage for children would give the largest peak of all those waited for so far.
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    result.measure.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.measure.maxRssKb = usage.ru_maxrss;
    // The exit code has a meaning only after a normal exit; a child ended by a signal gives -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Both are set in main before the first measured run. A process started with --child returns
// before that point and gets its directory as an argument instead.
std::string g_self;
std::filesystem::path g_work;

// The line ends in a file (SQL.TXT ends with a zero byte after its last line end).
long CountLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char buffer[65536];
    long lines = 0;
    // The last block is usually short: read then fails but gcount still tells how many bytes came.
    // A file of 70000 bytes gives 65536, then 4464 with a failed read, then 0, which ends the
    // loop. A file that cannot be opened counts 0 lines.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        for (std::streamsize i = 0; i < in.gcount(); ++i) lines += buffer[i] == '\n';
    }
    return lines;
}

// One runner process: FILE presentation into a fresh program directory. Returns the rows of
// SQL.TXT too, counted from the file.
Measure RunRunnerOnce(const std::string& connection, const std::string& statement, int maxRecords,
                      long expectedRows, long* fileRows = nullptr) {
    // The same path serves every run. It is fresh each time because the run before removed it at
    // its end.
    const auto dir = g_work / "out";
    std::filesystem::create_directories(dir);
    // Starts this same program again with --child, which leads to ChildMain. The empty path asks
    // RunProcess to capture the output, the one line that ChildMain prints.
    auto result = RunProcess(
        {g_self, "--child", connection, statement, std::to_string(maxRecords), dir.string()}, "");
    long rows = -2;
    double seconds = 0;
    // The exit status is tested first, so after a failed child the output is not parsed and rows
    // keeps its -2 for the message. A child that ended well but presented another number of rows
    // also fails here, so a timing counts only for the expected amount of work.
    if (result.status != 0 || std::sscanf(result.output.c_str(), "%ld %lf", &rows, &seconds) != 2 ||
        rows != expectedRows) {
        throw std::runtime_error("runner run failed (" + std::to_string(rows) +
                                 " rows): " + result.output);
    }
    // Counting reads the whole file, so only callers that ask for it pay. The child has ended by
    // now and its time is not affected. For 1000000 rows the file has 1000002 line ends, and 2 are
    // taken off.
    if (fileRows) {
        // Lines end with CR LF; the header and the line of hyphens come first.
        *fileRows = CountLines((dir / "SQL.TXT").string()) - 2;
    }
    result.measure.runSeconds = seconds;
    // After the child's end, so the deletion is in no timing.
    std::filesystem::remove_all(dir);
    return result.measure;
}

// Unlike a runner run, this checks only the exit status; main counts the rows in the client's file
// separately. An exit code other than 0, a missing program included, stops the benchmark.
Measure RunClientOnce(const std::vector<std::string>& argv, const std::string& outPath) {
    auto result = RunProcess(argv, outPath);
    if (result.status != 0) throw std::runtime_error("client failed: " + argv[0]);
    return result.measure;
}

// The measured side of RunRunnerOnce, in its own process. It answers with one line on standard
// output, the rows and the seconds, which the parent reads back with sscanf, so the two formats
// must change together.
int ChildMain(const std::string& connection, const std::string& statement, int maxRecords,
              const std::string& directory) {
    CBrindlexDoc doc;
    if (doc.OpenSession(connection, "", "") != 1) {
        // The exit code 1 makes the parent throw, and its message quotes this line, which is how
        // the reason for a failed connection reaches the user.
        std::printf("-2 0 %s\n", doc.LastOpenError().c_str());
        return 1;
    }
    CQueryRunner runner(doc);
    runner.SetMaxRecords(maxRecords);
    CResultTarget target;
    target.device = OutputDevice::File;
    target.programDirectory = directory;
    // The clock starts after the session is open and the target is set up, so this figure holds
    // the statement and its presentation without the connect. The parent's wall time has both.
    const auto start = std::chrono::steady_clock::now();
    const int rows = runner.RunQuery(statement, target, nullptr);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d %.6f\n", rows, seconds);
    return 0;
}

// Each call opens a session of its own, so nothing tied to a session, such as a temporary table,
// lasts from one call to the next. The fill functions therefore create ordinary tables, which main
// must drop at the end.
void Exec(const std::string& connection, const std::string& sql) {
    CBrindlexDoc doc;
    if (doc.OpenSession(connection, "", "") != 1) {
        throw std::runtime_error("cannot connect: " + doc.LastOpenError());
    }
    long affected = 0;
    doc.m_pConnection->Execute(sql, &affected, ado::adCmdUnspecified);
}

// Goes straight to the SQLite library, not through the code being measured. sqlite3_exec runs all
// statements in the text one after another and stops at the first that fails; sqlite3_open creates
// the file when it is not there yet.
void SqliteExec(const std::string& file, const std::string& sql) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) throw std::runtime_error("sqlite open");
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    // Copied before the library's buffer is freed, and thrown only after the database is closed,
    // so a failure leaks neither.
    std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK) throw std::runtime_error("sqlite: " + message);
}

// Returns the script only; SqliteExec runs it. The recursive part counts from 1 up to rows, one
// row for each number: x = 3 gives 3, 'name of row 3' and 0.75. PgFill and MariaDbFill build the
// same three columns with the same values, so the providers are measured on like data.
std::string SqliteFill(const std::string& table, long rows) {
    return "drop table if exists " + table + "; create table " + table +
           " (id integer, name varchar(40), amount double);"
           "with recursive c(x) as (select 1 union all select x + 1 from c where x < " +
           std::to_string(rows) + ") insert into " + table +
           " select x, 'name of row ' || x, x * 0.25 from c;";
}

void PgFill(const std::string& connection, const std::string& table, long rows) {
    Exec(connection, "drop table if exists " + table);
    Exec(connection,
         "create table " + table + " (id integer, name varchar(40), amount double precision)");
    Exec(connection, "insert into " + table +
                         " select g, 'name of row ' || g, g * 0.25 from generate_series(1, " +
                         std::to_string(rows) + ") g");
    // Gives the planner statistics for the new table now, rather than leaving it to guess the
    // size.
    Exec(connection, "analyze " + table);
}

// The same table on MariaDB, from its sequence engine (it has no generate_series).
void MariaDbFill(const std::string& connection, const std::string& table, long rows) {
    Exec(connection, "drop table if exists " + table);
    Exec(connection,
         "create table " + table + " (id integer, name varchar(40), amount double precision)");
    // The engine takes the range from the table's name: 1000 rows are read from seq_1_to_1000,
    // with the number in the column seq.
    Exec(connection, "insert into " + table +
                         " select seq, concat('name of row ', seq), seq * 0.25 from seq_1_to_" +
                         std::to_string(rows));
}

// One measured path to the data. Empty members steer the loop in main: no client skips the
// whole-table comparison, and no smallTable means that the small table lies in a separate SQLite
// file. The goal stem does more than name the goal: one that starts with odbc- also changes how
// its figure is made and its bound.
struct Provider {
    std::string name;
    std::string goalStem;  // first70-<stem>, file-<stem>
    std::string connection;
    std::string bigTable, smallTable;
    // The command-line client writing the whole large table to a file, when there is one.
    std::vector<std::string> client;
    std::string clientOut;  // empty: the client writes to its standard output
};

}  // namespace

int main(int argc, char** argv) {
    // Must come before everything else: a child must not create a work directory or fill tables.
    // The six arguments are the program, --child and the four that RunRunnerOnce passes.
    if (argc == 6 && std::string(argv[1]) == "--child") {
        return ChildMain(argv[2], argv[3], std::atoi(argv[4]), argv[5]);
    }
    // The count must be at least 70, or the limit runs on the large table cannot return the 70
    // rows they expect.
    const long bigRows = argc > 1 ? std::atol(argv[1]) : 1000000;
    // The resolved path of the running program, so the children start the same binary whatever
    // argv[0] or the current directory is.
    g_self = std::filesystem::canonical("/proc/self/exe").string();
    // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the X
    // characters.
    char pattern[] = "/tmp/tarvolent-query-bench.XXXXXX";
    if (!::mkdtemp(pattern)) return 1;
    g_work = pattern;
    int failures = 0;

    std::vector<Provider> providers;
    std::vector<std::pair<std::string, double>> fileGoals, firstGoals;
    // The process id keeps two benchmarks on the same servers apart: process 4321 uses
    // qbench_4321_big and qbench_4321_small.
    const std::string stem = "qbench_" + std::to_string(::getpid());
    // An exception from the preparation or a run ends the measuring but not the program, so the
    // tables and the work directory are still cleaned up below.
    try {
        std::printf("Preparing tables of %ld and %d rows (three columns)...\n", bigRows,
                    kSmallRows);
        // SQLite: one database file per size, the table named big in both.
        const std::string bigDb = (g_work / "big.db").string();
        const std::string smallDb = (g_work / "small.db").string();
        SqliteExec(bigDb, SqliteFill("big", bigRows));
        SqliteExec(smallDb, SqliteFill("big", kSmallRows));
        const std::string clientOut = (g_work / "client.out").string();
        providers.push_back({"SQLite",
                             "sqlite",
                             "Provider=SQLite;Data Source=" + bigDb + ";",
                             "big",
                             "",
                             {"sqlite3", "-separator", "\t", bigDb, "select * from big"},
                             ""});

        const std::string pgInfo = Env("TARVOLENT_PG_CONNINFO");
        if (!pgInfo.empty()) {
            const std::string pg = "Provider=PostgreSQL;Data Source={" + pgInfo + "};";
            PgFill(pg, stem + "_big", bigRows);
            PgFill(pg, stem + "_small", kSmallRows);
            const std::string big = stem + "_big";
            // The options make psql write one bare line for each row: -X skips the user's startup
            // file, -A turns off the alignment and -t leaves out the header and the row count. The
            // lines of its file can then be compared with the row count directly.
            providers.push_back({"PostgreSQL",
                                 "postgres",
                                 pg,
                                 big,
                                 stem + "_small",
                                 {"psql", "-X", "-d", pgInfo, "-A", "-t", "-F", "\t", "-c",
                                  "select * from " + big, "-o", clientOut},
                                 clientOut});
            // The ODBC entries for PostgreSQL fill nothing. They read the tables made just above,
            // so their data sources must lead to the same database.
            const std::string pgDsn = Env("TARVOLENT_ODBC_PG_DSN");
            if (!pgDsn.empty()) {
                providers.push_back({"ODBC PostgreSQL Unicode",
                                     "odbc-psqlodbc",
                                     "Provider=ODBC;Data Source=" + pgDsn + ";",
                                     big,
                                     stem + "_small",
                                     {},
                                     ""});
            }
            const std::string ansiDsn = Env("TARVOLENT_ODBC_PG_ANSI_DSN");
            if (!ansiDsn.empty()) {
                providers.push_back({"ODBC PostgreSQL ANSI",
                                     "odbc-psqlodbc-ansi",
                                     "Provider=ODBC;Data Source=" + ansiDsn + ";",
                                     big,
                                     stem + "_small",
                                     {},
                                     ""});
            }
        }
        const std::string liteDsn = Env("TARVOLENT_ODBC_SQLITE_DSN");
        const std::string liteDb = Env("TARVOLENT_ODBC_SQLITE_DB");
        // Both are needed: the data source name for the measured connection, and the path of the
        // same database so that it can be filled directly, without the driver.
        if (!liteDsn.empty() && !liteDb.empty()) {
            SqliteExec(liteDb, SqliteFill(stem + "_big", bigRows));
            SqliteExec(liteDb, SqliteFill(stem + "_small", kSmallRows));
            providers.push_back({"ODBC SQLite3",
                                 "odbc-sqlite3",
                                 "Provider=ODBC;Data Source=" + liteDsn + ";",
                                 stem + "_big",
                                 stem + "_small",
                                 {},
                                 ""});
        }
        // A third engine, served here only through ODBC: its record limit is the goal's.
        const std::string mariaDsn = Env("TARVOLENT_ODBC_MARIADB_DSN");
        if (!mariaDsn.empty()) {
            const std::string maria = "Provider=ODBC;Data Source=" + mariaDsn + ";";
            MariaDbFill(maria, stem + "_big", bigRows);
            MariaDbFill(maria, stem + "_small", kSmallRows);
            providers.push_back({"ODBC MariaDB",
                                 "odbc-mariadb",
                                 maria,
                                 stem + "_big",
                                 stem + "_small",
                                 {},
                                 ""});
        }
        if (pgInfo.empty()) {
            std::printf(
                "(no test servers: PostgreSQL and ODBC skipped; run through "
                "scripts/test-servers.sh)\n");
        }

        std::printf(
            "%d alternating runs of each side (%d at the record limit), each a process of its "
            "own; median (min .. max)\n",
            bench::kRuns, 4 * bench::kRuns + 1);
        for (const auto& p : providers) {
            std::printf("\n== %s ==\n", p.name.c_str());
            // The small table of SQLite is the same table name in the small file.
            const std::string smallConnection = p.smallTable.empty()
                                                    ? "Provider=SQLite;Data Source=" + smallDb + ";"
                                                    : p.connection;
            const std::string smallTable = p.smallTable.empty() ? "big" : p.smallTable;
            const std::string bigSelect = "select * from " + p.bigTable;
            const std::string smallSelect = "select * from " + smallTable;

            if (!p.client.empty()) {
                // The whole table to a file: SQL.TXT against the client's output file.
                const std::string stdoutPath =
                    p.clientOut.empty() ? (g_work / "client.out").string() : "/dev/null";
                long fileRows = 0;
                // One run of each side before the timed ones. It supplies the row counts, and it
                // brings the data into the caches so that the first timed run does not pay for
                // that alone. A limit of -1 asks for the whole table.
                RunRunnerOnce(p.connection, bigSelect, -1, bigRows, &fileRows);
                RunClientOnce(p.client, stdoutPath);
                const long clientRows = CountLines((g_work / "client.out").string());
                std::vector<double> runner, client, runnerMb, clientMb;
                // The sides take turns so that a slow spell of the machine falls on both and not
                // on one alone.
                for (int i = 0; i < bench::kRuns; ++i) {
                    const Measure r = RunRunnerOnce(p.connection, bigSelect, -1, bigRows);
                    const Measure c = RunClientOnce(p.client, stdoutPath);
                    runner.push_back(r.wallSeconds), runnerMb.push_back(r.maxRssKb / 1024.0);
                    client.push_back(c.wallSeconds), clientMb.push_back(c.maxRssKb / 1024.0);
                }
                // Removed so that the next provider's count cannot come from this one's file.
                std::filesystem::remove(g_work / "client.out");
                const auto rs = bench::StatsOf(runner), cs = bench::StatsOf(client);
                std::printf("  FILE, all %ld rows         %s, peak %s\n", bigRows,
                            bench::Show(rs).c_str(),
                            bench::Show(bench::StatsOf(runnerMb), "%.1f", " MB").c_str());
                std::printf("  %-26s %s, peak %s\n", p.client[0].c_str(), bench::Show(cs).c_str(),
                            bench::Show(bench::StatsOf(clientMb), "%.1f", " MB").c_str());
                const bool same = fileRows == bigRows && clientRows == bigRows;
                std::printf("  rows written: SQL.TXT %ld, %s %ld%s\n", fileRows,
                            p.client[0].c_str(), clientRows, same ? "" : "  ROWS DIFFER");
                // The median of the runner over that of the client: 1.2 s against 1.5 s gives
                // 0.80, below 1 meaning that the runner is faster. When either side wrote a
                // different number of rows the times do not compare, and NaN takes the ratio's
                // place.
                fileGoals.push_back(
                    {"file-" + p.goalStem, same ? rs.median / cs.median : std::nan("")});
            }

            // The record limit: the first 70 rows of the large table against the small one,
            // whole-process time and peak memory.
            // A run is a few tens of milliseconds: more of them, so that a millisecond of
            // the machine's noise does not decide the figure.
            constexpr int kLimitRuns = 4 * bench::kRuns + 1;
            std::vector<double> big, small, bigMb, smallMb, bigRun, smallRun;
            for (int i = 0; i < kLimitRuns; ++i) {
                // The first 70 is the record limit, the second the count that must come back. Both
                // sides so present the same number of rows, and what differs is the size of the
                // table behind them.
                const Measure b = RunRunnerOnce(p.connection, bigSelect, 70, 70);
                const Measure s = RunRunnerOnce(smallConnection, smallSelect, 70, 70);
                big.push_back(b.wallSeconds), bigMb.push_back(b.maxRssKb / 1024.0);
                small.push_back(s.wallSeconds), smallMb.push_back(s.maxRssKb / 1024.0);
                bigRun.push_back(b.runSeconds * 1000), smallRun.push_back(s.runSeconds * 1000);
            }
            const auto bs = bench::StatsOf(big), ss = bench::StatsOf(small);
            const auto bm = bench::StatsOf(bigMb), sm = bench::StatsOf(smallMb);
            const auto br = bench::StatsOf(bigRun), sr = bench::StatsOf(smallRun);
            std::printf("  limit 70, %ld rows  %s, peak %s, RunQuery %s\n", bigRows,
                        bench::Show(bs).c_str(), bench::Show(bm, "%.1f", " MB").c_str(),
                        bench::Show(br, "%.2f", " ms").c_str());
            std::printf("  limit 70, %d rows     %s, peak %s, RunQuery %s\n", kSmallRows,
                        bench::Show(ss).c_str(), bench::Show(sm, "%.1f", " MB").c_str(),
                        bench::Show(sr, "%.2f", " ms").c_str());
            // Large over small, so 1.0 means that the table's size costs nothing under the limit:
            // 33 ms against 30 ms gives 1.10.
            const double timeRatio = bs.median / ss.median, memoryRatio = bm.median / sm.median;
            const double runRatio = br.median / sr.median;
            // Through ODBC the statement's own time counts too (the process's start and the
            // connect hide what the driver reads beyond the limit): the goal takes the largest
            // of the three, against 1.2.
            const bool odbc = p.goalStem.starts_with("odbc-");
            std::printf(
                "  limit 70, large / small: time %.2fx, memory %.2fx, RunQuery %.2fx (the goal "
                "takes the larger of %s)\n",
                timeRatio, memoryRatio, runRatio, odbc ? "the three" : "time and memory");
            // The worst ratio stands for the provider. With time 1.05, memory 1.00 and RunQuery
            // 1.30, an ODBC path reports 1.30 and any other path 1.05.
            firstGoals.push_back(
                {"first70-" + p.goalStem, odbc ? std::max({timeRatio, memoryRatio, runRatio})
                                               : std::max(timeRatio, memoryRatio)});
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "benchmark failed: %s\n", error.what());
        // A mark for the end of main, which then returns 1 without printing goals. Returning here
        // would leave the tables on the servers.
        failures = -1;
    }

    // The tables on the shared servers go again.
    try {
        // The settings are read again because those above went out of scope with their try block.
        // A failure may have come before a table was made, hence "if exists" in each drop.
        const std::string pgInfo = Env("TARVOLENT_PG_CONNINFO");
        if (!pgInfo.empty()) {
            const std::string pg = "Provider=PostgreSQL;Data Source={" + pgInfo + "};";
            Exec(pg, "drop table if exists " + stem + "_big");
            Exec(pg, "drop table if exists " + stem + "_small");
        }
        const std::string mariaDsn = Env("TARVOLENT_ODBC_MARIADB_DSN");
        if (!mariaDsn.empty()) {
            const std::string maria = "Provider=ODBC;Data Source=" + mariaDsn + ";";
            Exec(maria, "drop table if exists " + stem + "_big");
            Exec(maria, "drop table if exists " + stem + "_small");
        }
        const std::string liteDb = Env("TARVOLENT_ODBC_SQLITE_DB");
        // Opening a database that is not there would create an empty file, so the path is checked
        // first.
        if (!liteDb.empty() && std::filesystem::exists(liteDb)) {
            SqliteExec(liteDb, "drop table if exists " + stem + "_big; drop table if exists " +
                                   stem + "_small;");
        }
    } catch (const std::exception&) {
    }
    // Takes the two SQLite databases with it, and whatever output a failed run left behind.
    std::filesystem::remove_all(g_work);
    if (failures < 0) return 1;
    std::printf("\n");
    for (const auto& [name, ratio] : fileGoals) bench::Goal(name, ratio, 1.0);
    for (const auto& [name, ratio] : firstGoals) {
        // The bound follows the way the figure was made: 1.2 for ODBC, whose ratio includes
        // RunQuery alone, and 1.5 for the paths judged by the whole process.
        bench::Goal(name, ratio, name.starts_with("first70-odbc-") ? 1.2 : 1.5);
    }
    return 0;
}
