// The data access layer against plain loops over the databases' own C APIs, on the same
// 1,000,000 rows of 10 columns, every value turned into the same text:
//   sqlite-read          the SQLite provider  / sqlite3_step with int64, double and text
//   postgres-read        the PostgreSQL provider / single-row PQgetvalue
//   odbc-sqlite3-read    the ODBC provider on the SQLite3 driver / every column bound as text
//                        (SQL_C_CHAR), 1000-row arrays
//   odbc-psqlodbc-read   the ODBC provider on psqlODBC / the same, Fetch=10000
// The ODBC anchors read values as the driver's text, as the layer does, and turn doubles into
// the shared text form as the layer does; integers and texts go as the driver wrote them.
// Each run is a process of its own; the two sides alternate, nine runs each, and a tenth run
// of each side hashes every text, which must agree. Run it through scripts/bench.sh.
#include <libpq-fe.h>
#include <spawn.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "../common/bench_stats.h"
#include "ado/ado.h"

extern char** environ;

namespace {

constexpr int kRows = 1000000;
// A read takes about a second, and on a machine busy with other work single runs stretch by
// half: more runs than the common five keep the medians steady.
constexpr int kReadRuns = 9;

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string SqliteFile() { return Env("TARVOLENT_BENCH_DIR") + "/provider_bench.db"; }
const char* const kTable = "wide";

std::string LayerConnection(const std::string& path) {
    if (path == "sqlite") return "Provider=SQLite;Data Source=" + SqliteFile() + ";";
    if (path == "postgres") {
        return "Provider=PostgreSQL;Data Source={" + Env("TARVOLENT_PG_CONNINFO") + "};";
    }
    if (path == "odbc-sqlite3") return "Driver={SQLite3};Database=" + SqliteFile() + ";";
    if (path == "odbc-psqlodbc") return "DSN=" + Env("TARVOLENT_ODBC_PG_DSN") + ";";
    throw std::runtime_error("unknown path " + path);
}

// The anchor's driver string: the driver options the layer adds, psqlODBC's Fetch raised.
std::string AnchorOdbcString(const std::string& path) {
    if (path == "odbc-sqlite3") return LayerConnection(path) + "StepAPI=1;";
    return LayerConnection(path) + "UseDeclareFetch=1;Fetch=10000;BoolsAsChar=0;";
}

const char* const kColumns =
    "(c0 integer, c1 varchar(40), c2 double precision, c3 varchar(40), c4 integer, "
    "c5 varchar(40), c6 double precision, c7 varchar(40), c8 integer, c9 varchar(40))";

void Prepare() {
    sqlite3* db = nullptr;
    std::filesystem::remove(SqliteFile());
    sqlite3_open(SqliteFile().c_str(), &db);
    const std::string sql =
        std::string("CREATE TABLE wide ") + kColumns +
        ";INSERT INTO wide WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n "
        "WHERE i + 1 < " +
        std::to_string(kRows) +
        ") SELECT i, 'name ' || i, i * 0.5, 'a longer text value ' || i, i % 97, 'x', i / 3.0, "
        "printf('%08d', i), -i, 'last column ' || (i % 1000) FROM n;";
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        throw std::runtime_error(sqlite3_errmsg(db));
    }
    sqlite3_close(db);

    PGconn* pg = PQconnectdb(Env("TARVOLENT_PG_CONNINFO").c_str());
    if (PQstatus(pg) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(pg));
    const std::string pgSql =
        std::string("DROP TABLE IF EXISTS wide; CREATE TABLE wide ") + kColumns +
        "; INSERT INTO wide SELECT i, 'name ' || i, i * 0.5, 'a longer text value ' || i, "
        "i % 97, 'x', i / 3.0, lpad(i::text, 8, '0'), -i, 'last column ' || (i % 1000) "
        "FROM generate_series(0, " +
        std::to_string(kRows - 1) + ") i; ANALYZE wide;";
    PGresult* result = PQexec(pg, pgSql.c_str());
    if (PQresultStatus(result) != PGRES_COMMAND_OK) throw std::runtime_error(PQerrorMessage(pg));
    PQclear(result);
    PQfinish(pg);
}

// Gathers the texts: their bytes always, their hash only in the checking run, so that the
// timed runs do no work beyond the reading.
struct Sink {
    bool hashing = false;
    long rows = 0;
    bench::OutputHash hash;
    void Cell(const std::string& text) {
        if (hashing) {
            hash.Add(text);
            hash.Add("\t", 1);
        } else {
            hash.bytes += text.size();
        }
    }
    void RowEnd() { ++rows; }
};

void Layer(const std::string& path, Sink& sink) {
    auto connection = ado::Connection::Create();
    connection->Open(LayerConnection(path), "", "");
    auto rs =
        connection->Execute(std::string("SELECT * FROM ") + kTable, nullptr, ado::adCmdUnspecified);
    // The fields once, as the query runner takes them.
    auto fields = rs->GetFields();
    std::vector<ado::Field> columns;
    for (long i = 0; i < fields.Count(); ++i) columns.push_back(fields.Item(i));
    std::string text;
    while (!rs->IsEOF()) {
        for (const ado::Field& field : columns) {
            text.clear();
            field.AppendText(text);
            sink.Cell(text);
        }
        sink.RowEnd();
        rs->MoveNext();
    }
    rs->Close();
    connection->Close();
}

void AppendDouble(std::string& out, double value) {
    char buffer[32];
    out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

void AppendInt(std::string& out, long long value) {
    char buffer[24];
    out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

void PlainSqlite(Sink& sink) {
    sqlite3* db = nullptr;
    sqlite3_open(SqliteFile().c_str(), &db);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, (std::string("SELECT * FROM ") + kTable).c_str(), -1, &stmt, nullptr);
    const int count = sqlite3_column_count(stmt);
    std::string text;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int i = 0; i < count; ++i) {
            text.clear();
            switch (sqlite3_column_type(stmt, i)) {
                case SQLITE_INTEGER:
                    AppendInt(text, sqlite3_column_int64(stmt, i));
                    break;
                case SQLITE_FLOAT:
                    AppendDouble(text, sqlite3_column_double(stmt, i));
                    break;
                case SQLITE_NULL:
                    text = "NULL";
                    break;
                default:
                    text.append(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                                sqlite3_column_bytes(stmt, i));
            }
            sink.Cell(text);
        }
        sink.RowEnd();
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

void PlainPostgres(Sink& sink) {
    PGconn* pg = PQconnectdb(Env("TARVOLENT_PG_CONNINFO").c_str());
    PQsendQuery(pg, (std::string("SELECT * FROM ") + kTable).c_str());
    PQsetSingleRowMode(pg);
    std::string text;
    while (PGresult* result = PQgetResult(pg)) {
        if (PQresultStatus(result) == PGRES_SINGLE_TUPLE) {
            const int count = PQnfields(result);
            for (int i = 0; i < count; ++i) {
                text.assign(PQgetvalue(result, 0, i), PQgetlength(result, 0, i));
                // The layer writes every double in the one form all providers share (100000
                // as 1e+05); the checking run does the same, so that the texts compare. The
                // timed runs keep the server's text: no work is added to the anchor.
                if (sink.hashing && PQftype(result, i) == 701 && !PQgetisnull(result, 0, i)) {
                    double value = 0;
                    std::from_chars(text.data(), text.data() + text.size(), value);
                    text.clear();
                    AppendDouble(text, value);
                }
                sink.Cell(text);
            }
            sink.RowEnd();
        }
        PQclear(result);
    }
    PQfinish(pg);
}

// Every column bound as text (SQL_C_CHAR) with its length, 1000-row arrays; doubles parsed
// and written in the shared form.
void PlainOdbc(const std::string& path, Sink& sink) {
    const SQLULEN arrayRows = 1000;
    SQLHENV env;
    SQLHDBC dbc;
    SQLHSTMT stmt;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    std::string cs = AnchorOdbcString(path);
    if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(cs.data()),
                                        SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT))) {
        throw std::runtime_error("anchor cannot connect: " + path);
    }
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    std::string sql = std::string("SELECT * FROM ") + kTable;
    SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS);
    SQLSMALLINT count = 0;
    SQLNumResultCols(stmt, &count);
    SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(arrayRows), 0);
    SQLULEN fetched = 0;
    SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    struct Column {
        bool real;
        SQLLEN width;
        std::unique_ptr<char[]> data;
        std::unique_ptr<SQLLEN[]> lengths;
    };
    std::vector<Column> columns(static_cast<std::size_t>(count));
    for (SQLUSMALLINT i = 0; i < static_cast<SQLUSMALLINT>(count); ++i) {
        SQLSMALLINT type = 0, digits = 0, nullable = 0, nameLength = 0;
        SQLULEN size = 0;
        SQLCHAR name[128];
        SQLDescribeCol(stmt, i + 1, name, sizeof name, &nameLength, &type, &size, &digits,
                       &nullable);
        Column& c = columns[i];
        c.real = type == SQL_DOUBLE || type == SQL_FLOAT || type == SQL_REAL;
        c.width = 256;
        c.data = std::make_unique_for_overwrite<char[]>(c.width * arrayRows);
        c.lengths = std::make_unique_for_overwrite<SQLLEN[]>(arrayRows);
        SQLBindCol(stmt, i + 1, SQL_C_CHAR, c.data.get(), c.width, c.lengths.get());
    }
    std::string text;
    SQLRETURN rc;
    while ((rc = SQLFetch(stmt)) != SQL_NO_DATA && SQL_SUCCEEDED(rc)) {
        for (SQLULEN row = 0; row < fetched; ++row) {
            for (auto& c : columns) {
                text.clear();
                const char* value = c.data.get() + c.width * row;
                const SQLLEN length = c.lengths[row];
                double real = 0;
                if (length == SQL_NULL_DATA) {
                    text = "NULL";
                } else if (c.real &&
                           std::from_chars(value, value + length, real).ptr == value + length) {
                    AppendDouble(text, real);
                } else {
                    text.assign(value, static_cast<std::size_t>(length));
                }
                sink.Cell(text);
            }
            sink.RowEnd();
        }
    }
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) throw std::runtime_error("anchor fetch failed");
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
}

// Child: one run. Prints "seconds rows bytes hash".
int Child(const std::string& side, const std::string& path, bool hashing) {
    Sink sink;
    sink.hashing = hashing;
    const auto start = std::chrono::steady_clock::now();
    if (side == "layer") {
        Layer(path, sink);
    } else if (path == "sqlite") {
        PlainSqlite(sink);
    } else if (path == "postgres") {
        PlainPostgres(sink);
    } else {
        PlainOdbc(path, sink);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.5f %ld %llu %llu\n", seconds, sink.rows, sink.hash.bytes, sink.hash.value);
    return 0;
}

struct Run {
    double seconds = 0;
    long rows = 0;
    unsigned long long bytes = 0, hash = 0;
};

Run Spawn(const std::string& side, const std::string& path, bool hashing) {
    const std::string out = Env("TARVOLENT_BENCH_DIR") + "/provider_child.out";
    std::vector<std::string> args{"provider_bench",          "--child", side, path,
                                  hashing ? "hash" : "time", out};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) throw std::runtime_error("no /proc/self/exe");
    pid_t pid = 0;
    if (posix_spawn(&pid, self, nullptr, nullptr, argv.data(), environ) != 0) {
        throw std::runtime_error("spawn failed");
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("run failed: " + side + " " + path);
    }
    FILE* f = std::fopen(out.c_str(), "r");
    Run run;
    if (!f ||
        std::fscanf(f, "%lf %ld %llu %llu", &run.seconds, &run.rows, &run.bytes, &run.hash) != 4) {
        throw std::runtime_error("no figures from " + side + " " + path);
    }
    std::fclose(f);
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 6 && std::strcmp(argv[1], "--child") == 0) {
            // The figures go to a file so that nothing a driver prints can garble them.
            if (!std::freopen(argv[5], "w", stdout)) return 1;
            return Child(argv[2], argv[3], std::strcmp(argv[4], "hash") == 0);
        }
        if (argc > 1 && std::strcmp(argv[1], "--child") == 0) return 2;  // never spawn again
        if (Env("TARVOLENT_PG_CONNINFO").empty() || Env("TARVOLENT_BENCH_DIR").empty()) {
            std::fprintf(stderr, "run through scripts/bench.sh\n");
            return 2;
        }
        std::setvbuf(stdout, nullptr, _IOLBF, 0);
        Prepare();
        std::printf(
            "Full read of %d rows x 10 columns, every value to text; %d alternating runs "
            "each, median (min .. max)\n",
            kRows, kReadRuns);
        struct Pair {
            const char* path;
            const char* goal;
            const char* anchor;
            double limit;
        };
        const Pair pairs[] = {
            {"sqlite", "sqlite-read", "sqlite3_step loop", 1.1},
            {"postgres", "postgres-read", "single-row PQgetvalue loop", 1.1},
            {"odbc-sqlite3", "odbc-sqlite3-read", "SQL_C_CHAR, 1000-row arrays", 1.2},
            {"odbc-psqlodbc", "odbc-psqlodbc-read", "SQL_C_CHAR, 1000-row arrays, Fetch=10000",
             1.2},
        };
        std::vector<std::pair<std::string, std::pair<double, double>>> goals;
        for (const Pair& p : pairs) {
            const Run layerCheck = Spawn("layer", p.path, true);
            const Run anchorCheck = Spawn("anchor", p.path, true);
            std::vector<double> layer, anchor;
            for (int i = 0; i < kReadRuns; ++i) {
                layer.push_back(Spawn("layer", p.path, false).seconds);
                anchor.push_back(Spawn("anchor", p.path, false).seconds);
            }
            const bench::Stats l = bench::StatsOf(layer), a = bench::StatsOf(anchor);
            const bool same = layerCheck.rows == anchorCheck.rows &&
                              layerCheck.bytes == anchorCheck.bytes &&
                              layerCheck.hash == anchorCheck.hash;
            std::printf("%-14s layer %s   anchor (%s) %s   ratio %.2f\n", p.path,
                        bench::Show(l).c_str(), p.anchor, bench::Show(a).c_str(),
                        l.median / a.median);
            std::printf("%-14s outputs: %ld / %ld rows, %llu / %llu bytes, %s\n", "",
                        layerCheck.rows, anchorCheck.rows, layerCheck.bytes, anchorCheck.bytes,
                        same ? "same texts" : "TEXTS DIFFER");
            // Different outputs mean different work: the figure then holds nothing.
            goals.push_back({p.goal, {same ? l.median / a.median : std::nan(""), p.limit}});
        }
        for (const auto& [name, figure] : goals) bench::Goal(name, figure.first, figure.second);
        return 0;
    } catch (const ado::DataAccessError& error) {
        std::fprintf(stderr, "data access error 0x%08X: %s\n", error.Code(),
                     error.Description().c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
    }
    return 1;
}
