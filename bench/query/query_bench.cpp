// Whole-process timings and peak memory of the query runner's FILE presentation beside the
// command-line clients, and of the default record limit on a large table against a small one.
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
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "query/query_runner.h"
#include "session/brindlex_doc.h"

namespace {

constexpr int kRepetitions = 5;
constexpr int kSmallRows = 1000;

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

struct Measure {
    double wallSeconds = 0;  // the whole process
    double runSeconds = 0;   // RunQuery alone (runner processes only)
    long maxRssKb = 0;
};

struct ProcessResult {
    int status = -1;
    Measure measure;
    std::string output;
};

// Runs argv with its standard output into `stdoutPath` (or captured when empty).
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& stdoutPath) {
    int pipeFds[2] = {-1, -1};
    if (stdoutPath.empty() && ::pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
    std::fflush(stdout);  // a child must not write our buffered lines again
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        if (stdoutPath.empty()) {
            ::dup2(pipeFds[1], 1);
            ::close(pipeFds[0]);
            ::close(pipeFds[1]);
        } else {
            const int fd = ::open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0) ::_exit(126);
            ::dup2(fd, 1);
            ::close(fd);
        }
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ProcessResult result;
    if (stdoutPath.empty()) {
        ::close(pipeFds[1]);
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, n);
        ::close(pipeFds[0]);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    result.measure.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.measure.maxRssKb = usage.ru_maxrss;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Of the repetitions: the best times (other work on the machine only ever adds time) and the
// median peak memory.
Measure Summary(const std::vector<Measure>& runs) {
    auto values = [&](auto member) {
        std::vector<double> out;
        for (const auto& m : runs) out.push_back(static_cast<double>(m.*member));
        std::sort(out.begin(), out.end());
        return out;
    };
    Measure m;
    m.wallSeconds = values(&Measure::wallSeconds).front();
    m.runSeconds = values(&Measure::runSeconds).front();
    m.maxRssKb = static_cast<long>(values(&Measure::maxRssKb)[runs.size() / 2]);
    return m;
}

std::string g_self;
std::filesystem::path g_work;

// One runner process: FILE presentation into a fresh program directory.
Measure RunRunner(const std::string& connection, const std::string& statement, int maxRecords,
                  long expectedRows) {
    std::vector<Measure> runs;
    for (int i = 0; i < kRepetitions; ++i) {
        const auto dir = g_work / ("out-" + std::to_string(i));
        std::filesystem::create_directories(dir);
        auto result = RunProcess(
            {g_self, "--child", connection, statement, std::to_string(maxRecords), dir.string()},
            "");
        long rows = -2;
        double seconds = 0;
        if (result.status != 0 ||
            std::sscanf(result.output.c_str(), "%ld %lf", &rows, &seconds) != 2 ||
            rows != expectedRows) {
            throw std::runtime_error("runner run failed (" + std::to_string(rows) +
                                     " rows): " + result.output);
        }
        result.measure.runSeconds = seconds;
        runs.push_back(result.measure);
        std::filesystem::remove_all(dir);
    }
    return Summary(runs);
}

Measure RunClient(const std::vector<std::string>& argv, const std::string& outPath) {
    std::vector<Measure> runs;
    for (int i = 0; i < kRepetitions; ++i) {
        auto result = RunProcess(argv, outPath);
        if (result.status != 0) throw std::runtime_error("client failed: " + argv[0]);
        runs.push_back(result.measure);
    }
    return Summary(runs);
}

int ChildMain(const std::string& connection, const std::string& statement, int maxRecords,
              const std::string& directory) {
    CBrindlexDoc doc;
    if (doc.OpenSession(connection, "", "") != 1) {
        std::printf("-2 0 %s\n", doc.LastOpenError().c_str());
        return 1;
    }
    CQueryRunner runner(doc);
    runner.SetMaxRecords(maxRecords);
    CResultTarget target;
    target.device = OutputDevice::File;
    target.programDirectory = directory;
    const auto start = std::chrono::steady_clock::now();
    const int rows = runner.RunQuery(statement, target, nullptr);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d %.6f\n", rows, seconds);
    return 0;
}

void Exec(const std::string& connection, const std::string& sql) {
    CBrindlexDoc doc;
    if (doc.OpenSession(connection, "", "") != 1) {
        throw std::runtime_error("cannot connect: " + doc.LastOpenError());
    }
    long affected = 0;
    doc.m_pConnection->Execute(sql, &affected, ado::adCmdUnspecified);
}

void SqliteExec(const std::string& file, const std::string& sql) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) throw std::runtime_error("sqlite open");
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK) throw std::runtime_error("sqlite: " + message);
}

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
    Exec(connection, "analyze " + table);
}

void Print(const char* label, const Measure& m) {
    std::printf("  %-44s %9.3f s  (run %8.4f s)  %9.1f MB\n", label, m.wallSeconds, m.runSeconds,
                m.maxRssKb / 1024.0);
}

void Verdict(const char* what, double value, double goal) {
    std::printf("  %-44s %9.2fx  goal <= %.1fx  %s\n", what, value, goal,
                value <= goal ? "met" : "NOT MET");
}

struct Provider {
    std::string name;
    std::string connection;
    std::string bigTable, smallTable;
    // The command-line client's run of the whole large table, when there is one.
    std::function<Measure(const std::string& out)> client;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::string(argv[1]) == "--child") {
        return ChildMain(argv[2], argv[3], std::atoi(argv[4]), argv[5]);
    }
    const long bigRows = argc > 1 ? std::atol(argv[1]) : 1000000;
    g_self = std::filesystem::canonical("/proc/self/exe").string();
    char pattern[] = "/tmp/tarvolent-query-bench.XXXXXX";
    if (!::mkdtemp(pattern)) return 1;
    g_work = pattern;
    int failures = 0;

    std::vector<Provider> providers;
    const std::string stem = "qbench_" + std::to_string(::getpid());
    try {
        std::printf("Preparing tables of %ld and %d rows (three columns)...\n", bigRows,
                    kSmallRows);
        // SQLite: one database file per size, the table named big in both.
        const std::string bigDb = (g_work / "big.db").string();
        const std::string smallDb = (g_work / "small.db").string();
        SqliteExec(bigDb, SqliteFill("big", bigRows));
        SqliteExec(smallDb, SqliteFill("big", kSmallRows));
        providers.push_back(
            {"SQLite", "Provider=SQLite;Data Source=" + bigDb + ";", "big", "big",
             [bigDb](const std::string& out) {
                 return RunClient({"sqlite3", "-separator", "\t", bigDb, "select * from big"}, out);
             }});
        // The small table lives in its own file: same statement, other data source.
        providers.back().smallTable = "";

        const std::string pgInfo = Env("TARVOLENT_PG_CONNINFO");
        if (!pgInfo.empty()) {
            const std::string pg = "Provider=PostgreSQL;Data Source={" + pgInfo + "};";
            PgFill(pg, stem + "_big", bigRows);
            PgFill(pg, stem + "_small", kSmallRows);
            const std::string big = stem + "_big";
            providers.push_back(
                {"PostgreSQL", pg, big, stem + "_small", [pgInfo, big](const std::string& out) {
                     return RunClient({"psql", "-X", "-d", pgInfo, "-A", "-F", "\t", "-c",
                                       "select * from " + big, "-o", out},
                                      "/dev/null");
                 }});
            const std::string pgDsn = Env("TARVOLENT_ODBC_PG_DSN");
            if (!pgDsn.empty()) {
                providers.push_back({"ODBC PostgreSQL Unicode",
                                     "Provider=ODBC;Data Source=" + pgDsn + ";", big,
                                     stem + "_small", nullptr});
            }
        }
        const std::string liteDsn = Env("TARVOLENT_ODBC_SQLITE_DSN");
        const std::string liteDb = Env("TARVOLENT_ODBC_SQLITE_DB");
        if (!liteDsn.empty() && !liteDb.empty()) {
            SqliteExec(liteDb, SqliteFill(stem + "_big", bigRows));
            SqliteExec(liteDb, SqliteFill(stem + "_small", kSmallRows));
            providers.push_back({"ODBC SQLite3", "Provider=ODBC;Data Source=" + liteDsn + ";",
                                 stem + "_big", stem + "_small", nullptr});
        }
        if (pgInfo.empty()) {
            std::printf(
                "(no test servers: PostgreSQL and ODBC skipped; run through "
                "scripts/test-servers.sh)\n");
        }

        for (const auto& p : providers) {
            std::printf("\n== %s ==\n", p.name.c_str());
            // The small table of SQLite is the same table name in the small file.
            const std::string smallConnection = p.smallTable.empty()
                                                    ? "Provider=SQLite;Data Source=" + smallDb + ";"
                                                    : p.connection;
            const std::string smallTable = p.smallTable.empty() ? "big" : p.smallTable;
            const std::string bigSelect = "select * from " + p.bigTable;
            const std::string smallSelect = "select * from " + smallTable;

            const Measure fileBig = RunRunner(p.connection, bigSelect, -1, bigRows);
            const Measure fileSmall = RunRunner(smallConnection, smallSelect, -1, kSmallRows);
            Print(("FILE, all rows, " + std::to_string(bigRows) + " rows").c_str(), fileBig);
            Print(("FILE, all rows, " + std::to_string(kSmallRows) + " rows").c_str(), fileSmall);
            if (p.client) {
                const Measure client = p.client((g_work / "client.out").string());
                Print("command-line client, all rows", client);
                Verdict("time, runner / client", fileBig.wallSeconds / client.wallSeconds, 1.0);
                std::filesystem::remove(g_work / "client.out");
                if (fileBig.wallSeconds > client.wallSeconds) ++failures;
            }
            const double memory =
                static_cast<double>(fileBig.maxRssKb) / static_cast<double>(fileSmall.maxRssKb);
            Verdict("peak memory, large / small table", memory, 1.2);
            if (memory > 1.2) ++failures;

            const Measure limitBig = RunRunner(p.connection, bigSelect, 70, 70);
            const Measure limitSmall = RunRunner(smallConnection, smallSelect, 70, 70);
            Print("FILE, limit 70, large table", limitBig);
            Print("FILE, limit 70, small table", limitSmall);
            const double limitRatio = limitBig.runSeconds / limitSmall.runSeconds;
            Verdict("limit 70: run time, large / small table", limitRatio, 1.5);
            Verdict("limit 70: process time, large / small",
                    limitBig.wallSeconds / limitSmall.wallSeconds, 1.5);
            if (limitBig.wallSeconds / limitSmall.wallSeconds > 1.5) ++failures;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "benchmark failed: %s\n", error.what());
        failures = -1;
    }

    // The tables on the shared servers go again.
    try {
        const std::string pgInfo = Env("TARVOLENT_PG_CONNINFO");
        if (!pgInfo.empty()) {
            const std::string pg = "Provider=PostgreSQL;Data Source={" + pgInfo + "};";
            Exec(pg, "drop table if exists " + stem + "_big");
            Exec(pg, "drop table if exists " + stem + "_small");
        }
        const std::string liteDb = Env("TARVOLENT_ODBC_SQLITE_DB");
        if (!liteDb.empty() && std::filesystem::exists(liteDb)) {
            SqliteExec(liteDb, "drop table if exists " + stem + "_big; drop table if exists " +
                                   stem + "_small;");
        }
    } catch (const std::exception&) {
    }
    std::filesystem::remove_all(g_work);
    std::printf("\n%s\n", failures == 0  ? "All goals met."
                          : failures < 0 ? "Benchmark did not complete."
                                         : "Some goals NOT MET (see above).");
    return failures == 0 ? 0 : 1;
}
