// Streaming and conversion figures of the data access layer, for every provider side by side:
//   1. SELECT * FROM big and read 70 rows, on 1,000 and on 1,000,000 rows: wall time and peak
//      memory (each measurement in a process of its own, so peak memory is its own);
//   2. read all 1,000,000 rows and turn every value into text, against a plain loop over the
//      database's own C API doing the same.
// Run it through scripts/bench.sh, which provides the PostgreSQL server and the ODBC DSNs.
#include <libpq-fe.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "session/ado/ado.h"

extern char** environ;

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The peak resident memory of this process image. getrusage's figure is not used: it carries
// the spawning process's peak across exec.
long PeakKilobytes() {
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return 0;
    char line[256];
    long kilobytes = 0;
    while (std::fgets(line, sizeof line, status)) {
        if (std::sscanf(line, "VmHWM: %ld kB", &kilobytes) == 1) break;
    }
    std::fclose(status);
    return kilobytes;
}

std::string SqliteFile() { return Env("TARVOLENT_BENCH_DIR") + "/bench.db"; }

std::string ConnectionFor(const std::string& provider) {
    if (provider == "SQLite") return "Provider=SQLite;Data Source=" + SqliteFile() + ";";
    if (provider == "PostgreSQL") {
        return "Provider=PostgreSQL;Data Source={" + Env("TARVOLENT_PG_CONNINFO") + "};";
    }
    if (provider == "ODBC-SQLite") return "Driver={SQLite3};Database=" + SqliteFile() + ";";
    if (provider == "ODBC-PostgreSQL") return "DSN=" + Env("TARVOLENT_ODBC_PG_DSN") + ";";
    throw std::runtime_error("unknown provider " + provider);
}

// Makes big_1000 and big_1000000 (an integer, a text and a numeric column) in both databases.
void Prepare() {
    sqlite3* db = nullptr;
    std::filesystem::remove(SqliteFile());
    sqlite3_open(SqliteFile().c_str(), &db);
    for (int rows : {1000, 1000000}) {
        std::string sql = "CREATE TABLE big_" + std::to_string(rows) +
                          " (id integer, name text, amount numeric(12,2));"
                          "INSERT INTO big_" +
                          std::to_string(rows) +
                          " WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                          "WHERE i < " +
                          std::to_string(rows) +
                          ") SELECT i, 'name number ' || i, i * 1.25 FROM n;";
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            throw std::runtime_error(sqlite3_errmsg(db));
        }
    }
    sqlite3_close(db);

    PGconn* pg = PQconnectdb(Env("TARVOLENT_PG_CONNINFO").c_str());
    if (PQstatus(pg) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(pg));
    for (int rows : {1000, 1000000}) {
        std::string table = "big_" + std::to_string(rows);
        std::string sql = "DROP TABLE IF EXISTS " + table + "; CREATE TABLE " + table +
                          " (id integer, name text, amount numeric(12,2)); INSERT INTO " + table +
                          " SELECT i, 'name number ' || i, i * 1.25 FROM generate_series(1, " +
                          std::to_string(rows) + ") i; ANALYZE " + table + ";";
        PGresult* result = PQexec(pg, sql.c_str());
        if (PQresultStatus(result) != PGRES_COMMAND_OK)
            throw std::runtime_error(PQerrorMessage(pg));
        PQclear(result);
    }
    PQfinish(pg);
}

// Child: one measurement. Prints "seconds kilobytes".
int Child(const std::string& provider, const std::string& mode, int rows) {
    const std::string table = "big_" + std::to_string(rows);
    auto start = std::chrono::steady_clock::now();
    std::size_t bytes = 0;
    if (mode == "plain-sqlite") {
        sqlite3* db = nullptr;
        sqlite3_open(SqliteFile().c_str(), &db);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, ("SELECT * FROM " + table).c_str(), -1, &stmt, nullptr);
        std::string text;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int i = 0; i < 3; ++i) {
                text.assign(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                            sqlite3_column_bytes(stmt, i));
                bytes += text.size();
            }
        }
        sqlite3_finalize(stmt);
        sqlite3_close(db);
    } else if (mode == "plain-pg") {
        PGconn* pg = PQconnectdb(Env("TARVOLENT_PG_CONNINFO").c_str());
        PQsendQuery(pg, ("SELECT * FROM " + table).c_str());
        PQsetSingleRowMode(pg);
        std::string text;
        while (PGresult* result = PQgetResult(pg)) {
            if (PQresultStatus(result) == PGRES_SINGLE_TUPLE) {
                for (int i = 0; i < 3; ++i) {
                    text.assign(PQgetvalue(result, 0, i), PQgetlength(result, 0, i));
                    bytes += text.size();
                }
            }
            PQclear(result);
        }
        PQfinish(pg);
    } else {
        auto connection = ado::Connection::Create();
        connection->Open(ConnectionFor(provider), "", "");
        auto rs = connection->Execute("SELECT * FROM " + table, nullptr, ado::adCmdUnspecified);
        const long limit = mode == "first70" ? 70 : -1;
        auto fields = rs->GetFields();
        const long count = fields.Count();
        std::string text;
        for (long row = 0; !rs->IsEOF() && row != limit; ++row) {
            for (long i = 0; i < count; ++i) {
                text.clear();
                fields.Item(i).AppendText(text);
                bytes += text.size();
            }
            rs->MoveNext();
        }
        rs->Close();
        connection->Close();
    }
    std::printf("%.4f %ld %zu\n", Seconds(start), PeakKilobytes(), bytes);
    return 0;
}

struct Figure {
    double seconds = 0;
    long kilobytes = 0;
};

// Runs one measurement in a process of its own, best of `repeat` runs.
Figure Measure(const std::string& provider, const std::string& mode, int rows, int repeat = 3) {
    Figure best{1e9, 0};
    for (int r = 0; r < repeat; ++r) {
        std::string out = Env("TARVOLENT_BENCH_DIR") + "/child.out";
        std::string rowsText = std::to_string(rows);
        std::vector<std::string> args{"/proc/self/exe", "--child", provider, mode, rowsText, out};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        char self[4096] = {};
        ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        if (n <= 0) throw std::runtime_error("no /proc/self/exe");
        if (posix_spawn(&pid, self, nullptr, nullptr, argv.data(), environ) != 0) {
            throw std::runtime_error("spawn failed");
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            throw std::runtime_error("measurement failed: " + provider + " " + mode);
        }
        FILE* f = std::fopen(out.c_str(), "r");
        Figure figure;
        std::size_t bytes = 0;
        if (!f || std::fscanf(f, "%lf %ld %zu", &figure.seconds, &figure.kilobytes, &bytes) != 3) {
            throw std::runtime_error("no figures from " + provider);
        }
        std::fclose(f);
        if (figure.seconds < best.seconds) best = figure;
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 6 && std::strcmp(argv[1], "--child") == 0) {
            // The figures go to a file so that nothing a driver prints can garble them.
            if (!std::freopen(argv[5], "w", stdout)) return 1;
            return Child(argv[2], argv[3], std::atoi(argv[4]));
        }
        if (argc > 1 && std::strcmp(argv[1], "--child") == 0) return 2;  // never spawn again
        if (Env("TARVOLENT_PG_CONNINFO").empty() || Env("TARVOLENT_BENCH_DIR").empty()) {
            std::fprintf(stderr, "run through scripts/bench.sh\n");
            return 2;
        }
        std::setvbuf(stdout, nullptr, _IOLBF, 0);
        Prepare();
        const char* providers[] = {"SQLite", "PostgreSQL", "ODBC-SQLite", "ODBC-PostgreSQL"};
        std::printf("SELECT * FROM big, first 70 rows (best of 3, each in its own process)\n");
        std::printf("%-16s %12s %10s %12s %10s %8s %8s\n", "provider", "1k s", "1k MB", "1M s",
                    "1M MB", "time x", "mem x");
        for (const char* p : providers) {
            Figure small = Measure(p, "first70", 1000);
            Figure large = Measure(p, "first70", 1000000);
            std::printf("%-16s %12.4f %10.1f %12.4f %10.1f %8.2f %8.2f\n", p, small.seconds,
                        small.kilobytes / 1024.0, large.seconds, large.kilobytes / 1024.0,
                        large.seconds / small.seconds,
                        static_cast<double>(large.kilobytes) / small.kilobytes);
        }
        std::printf("\nAll 1,000,000 rows, every value to text\n");
        std::printf("%-16s %12s %12s %8s\n", "provider", "layer s", "C API s", "ratio");
        struct Pair {
            const char* provider;
            const char* plain;
        };
        for (auto pair : {Pair{"SQLite", "plain-sqlite"}, Pair{"PostgreSQL", "plain-pg"}}) {
            Figure layer = Measure(pair.provider, "all", 1000000);
            Figure plain = Measure(pair.provider, pair.plain, 1000000);
            std::printf("%-16s %12.4f %12.4f %8.2f\n", pair.provider, layer.seconds, plain.seconds,
                        layer.seconds / plain.seconds);
        }
        return 0;
    } catch (const ado::DataAccessError& error) {
        std::fprintf(stderr, "data access error 0x%08X: %s\n", error.Code(),
                     error.Description().c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
    }
    return 1;
}
