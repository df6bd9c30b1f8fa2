// Whole-process timings and peak memory of Export as CSV (the statement run again on the
// worker, every row streamed to the file through its temporary file) beside the peers' own
// clients writing the same rows as CSV: `psql -c "\copy (...) to ... csv header"` (goal
// export-csv-postgres) and `sqlite3 -csv -header` (goal export-csv-sqlite).
//
//   tarvolent_export_bench [ROWS]          (ROWS of the table, 1000000 by default)
//
// Without the test servers' environment (scripts/test-servers.sh) only SQLite is measured.
// Each measured run is a process of its own; the runs of the program and its anchor alternate.
// The program's peak memory is its own (VmHWM after its start); the clients' is not measured,
// as a child's peak counts the memory of the process that started it.
// Both files are read back with the same CSV reader and must hold the same rows and fields.
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "../common/bench_stats.h"
#include "query/background_run.h"
#include "query/result_export.h"
#include "session/brindlex_doc.h"

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

struct Measure {
    double seconds = 0;
};

// Runs argv with its standard output into `stdoutPath` (/dev/null when empty) and waits.
Measure RunProcess(const std::vector<std::string>& argv, const std::string& stdoutPath) {
    std::fflush(stdout);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = stdoutPath.empty() ? "/dev/null" : stdoutPath;
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("cannot start " + argv[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    Measure m;
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("run failed: " + argv[0] + " " + argv[1]);
    }
    return m;
}

// The rows and fields of a CSV file as RFC 4180 reads them (quotes, doubled quotes, CR LF or
// LF line ends), hashed field by field. A field that is a decimal number is hashed by its value,
// so that "1.0" and "1" (the clients' ways of writing the same double) agree.
struct CsvDigest {
    long rows = 0;
    bench::OutputHash hash;
    std::vector<unsigned long long> rowHashes;
};

bool IsNumber(const std::string& text) {
    if (text.empty()) return false;
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() &&
           text.find_first_not_of("0123456789+-.eE") == std::string::npos;
}

CsvDigest ReadCsv(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CsvDigest digest;
    std::string field;
    bool quoted = false, any = false;
    bench::OutputHash row;
    auto endField = [&] {
        if (IsNumber(field)) {
            const double value = std::strtod(field.c_str(), nullptr);
            char bytes[sizeof value];
            std::memcpy(bytes, &value, sizeof value);
            row.Add(bytes, sizeof bytes);
        } else {
            row.Add(field);
        }
        row.Add("\x1f", 1);
        field.clear();
    };
    auto endRow = [&] {
        digest.rowHashes.push_back(row.value);
        digest.hash.Add(reinterpret_cast<const char*>(&row.value), sizeof row.value);
        row = bench::OutputHash();
        ++digest.rows;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"') {
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
            any = true;
        } else if (c == ',') {
            endField();
            any = true;
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue;
        } else if (c == '\n') {
            endField();
            endRow();
            any = false;
        } else {
            field += c;
            any = true;
        }
    }
    if (any) {
        endField();
        endRow();
    }
    return digest;
}

std::string g_self;

// Reads both files and prints "same ROWS_A ROWS_B" or "differ ROWS_A ROWS_B LINE".
int CompareMain(const std::string& a, const std::string& b) {
    const CsvDigest x = ReadCsv(a), y = ReadCsv(b);
    if (x.rows == y.rows && x.hash.value == y.hash.value) {
        std::printf("same %ld %ld\n", x.rows, y.rows);
        return 0;
    }
    std::size_t line = 0;
    while (line < x.rowHashes.size() && line < y.rowHashes.size() &&
           x.rowHashes[line] == y.rowHashes[line]) {
        ++line;
    }
    std::printf("differ %ld %ld %zu\n", x.rows, y.rows, line + 1);
    return 0;
}

// The program's side: the export as the window runs it, on the worker thread.
int ChildMain(const std::string& connection, const std::string& statement,
              const std::string& path) {
    CBrindlexDoc doc;
    if (doc.OpenSession(connection, "", "") != 1) {
        std::fprintf(stderr, "cannot connect: %s\n", doc.LastOpenError().c_str());
        return 1;
    }
    CBlockingWatcher watcher;
    const ExportOutcome outcome =
        ExportStatement(doc, &watcher, statement, path, ExportFormat::Csv);
    if (!outcome.Written()) {
        std::fprintf(stderr, "export failed: %s\n", outcome.failure.c_str());
        return 1;
    }
    // The peak of this program's own memory, after its start: beside the file, for the parent.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) std::ofstream(path + ".peak") << line.substr(6);
    }
    return 0;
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

void PgExec(const std::string& connection, const std::string& sql) {
    CBrindlexDoc doc;
    if (doc.OpenSession(connection, "", "") != 1) {
        throw std::runtime_error("cannot connect: " + doc.LastOpenError());
    }
    doc.m_pConnection->Execute(sql, nullptr, ado::adCmdUnspecified);
}

struct Side {
    std::vector<std::string> argv;
    std::string stdoutPath;  // where the command's standard output goes (empty: nowhere)
    std::string file;        // the CSV file it writes
};

// Alternates the two sides, prints their figures and returns the goal's ratio.
double Compare(const std::string& title, const Side& ours, const Side& anchor, long rows) {
    std::printf("\n== %s ==\n", title.c_str());
    // One run of each first: the outputs must agree before anything is timed. They are read
    // back in a process of their own, so that this one stays small.
    RunProcess(ours.argv, ours.stdoutPath);
    RunProcess(anchor.argv, anchor.stdoutPath);
    const std::string verdict =
        (std::filesystem::path(ours.file).parent_path() / "verdict").string();
    RunProcess({g_self, "--compare", ours.file, anchor.file}, verdict);
    long rowsOurs = -1, rowsAnchor = -1;
    std::size_t line = 0;
    char word[16] = {};
    std::ifstream in(verdict);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::sscanf(text.c_str(), "%15s %ld %ld %zu", word, &rowsOurs, &rowsAnchor, &line);
    const bool same = std::string(word) == "same" && rowsOurs == rows + 1;
    std::printf("  rows read back (header included): Tarvolent %ld, %s %ld%s\n", rowsOurs,
                anchor.argv[0].c_str(), rowsAnchor, same ? ", fields equal" : "  OUTPUTS DIFFER");
    if (!same && line > 0) std::printf("  first line that differs: %zu\n", line);
    std::vector<double> ourTimes, anchorTimes, ourMb;
    for (int i = 0; i < bench::kRuns; ++i) {
        const Measure o = RunProcess(ours.argv, ours.stdoutPath);
        const Measure c = RunProcess(anchor.argv, anchor.stdoutPath);
        ourTimes.push_back(o.seconds);
        anchorTimes.push_back(c.seconds);
        std::ifstream peak(ours.file + ".peak");
        long kb = 0;
        if (peak >> kb) ourMb.push_back(kb / 1024.0);
    }
    const auto os = bench::StatsOf(ourTimes), cs = bench::StatsOf(anchorTimes);
    std::printf("  Export as CSV, %ld rows   %s, own peak memory %s\n", rows,
                bench::Show(os).c_str(), bench::Show(bench::StatsOf(ourMb), "%.1f", " MB").c_str());
    std::printf("  %-25s %s\n", anchor.argv[0].c_str(), bench::Show(cs).c_str());
    std::filesystem::remove(ours.file);
    std::filesystem::remove(ours.file + ".peak");
    std::filesystem::remove(anchor.file);
    return same ? os.median / cs.median : std::nan("");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--child") return ChildMain(argv[2], argv[3], argv[4]);
    if (argc == 4 && std::string(argv[1]) == "--compare") return CompareMain(argv[2], argv[3]);
    const long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
    g_self = std::filesystem::canonical("/proc/self/exe").string();
    char pattern[] = "/tmp/tarvolent-export-bench.XXXXXX";
    if (!::mkdtemp(pattern)) return 1;
    const std::filesystem::path work = pattern;
    const std::string table = "ebench_" + std::to_string(::getpid());
    const std::string pgInfo = Env("TARVOLENT_PG_CONNINFO");
    const std::string pg = "Provider=PostgreSQL;Data Source={" + pgInfo + "};";
    std::vector<std::pair<std::string, double>> goals;
    int failed = 0;
    try {
        std::printf(
            "A table of %ld rows (integer, text, double); %d alternating runs of each "
            "side, each a process of its own; median (min .. max)\n",
            rows, bench::kRuns);
        const std::string ourFile = (work / "ours.csv").string();
        const std::string clientFile = (work / "client.csv").string();

        const std::string db = (work / "big.db").string();
        SqliteExec(db,
                   "create table big (id integer, name varchar(40), amount double);"
                   "with recursive c(x) as (select 1 union all select x + 1 from c where x < " +
                       std::to_string(rows) +
                       ") insert into big select x, 'name of row ' || x, x * 0.25 from c;");
        goals.push_back(
            {"export-csv-sqlite",
             Compare(
                 "SQLite",
                 {{g_self, "--child", "Provider=SQLite;Data Source=" + db + ";",
                   "select * from big", ourFile},
                  "",
                  ourFile},
                 {{"sqlite3", "-csv", "-header", db, "select * from big"}, clientFile, clientFile},
                 rows)});

        if (!pgInfo.empty()) {
            PgExec(pg, "drop table if exists " + table);
            PgExec(pg, "create table " + table +
                           " (id integer, name varchar(40), amount double precision)");
            PgExec(pg, "insert into " + table +
                           " select g, 'name of row ' || g, g * 0.25 from generate_series(1, " +
                           std::to_string(rows) + ") g");
            PgExec(pg, "analyze " + table);
            const std::string select = "select * from " + table;
            goals.push_back(
                {"export-csv-postgres",
                 Compare("PostgreSQL", {{g_self, "--child", pg, select, ourFile}, "", ourFile},
                         {{"psql", "-X", "-q", "-d", pgInfo, "-c",
                           "\\copy (" + select + ") to '" + clientFile + "' csv header"},
                          "",
                          clientFile},
                         rows)});
        } else {
            std::printf(
                "\n(no test servers: PostgreSQL skipped; run through "
                "scripts/test-servers.sh)\n");
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "benchmark failed: %s\n", error.what());
        failed = 1;
    }
    try {
        if (!pgInfo.empty()) PgExec(pg, "drop table if exists " + table);
    } catch (const std::exception&) {
    }
    std::filesystem::remove_all(work);
    if (failed) return 1;
    std::printf("\n");
    for (const auto& [name, ratio] : goals) bench::Goal(name, ratio, 1.2);
    return 0;
}
