// Round trips over a far link: the program's PostgreSQL work through a delay proxy on
// loopback (tarvolent_delay_proxy, 25 ms each way), each figure in round trips counted
// (the time beyond the same work through the proxy without delay, divided by the link's round
// trip, rounded: so psql's start-up is not counted as round trips):
//   far-connect-tree  connect and read the table tree / psql connecting and running the same
//                     statements (those the proxy saw the program send), those the program
//                     sent in one turn joined in one -c
//   far-first70       the first 70 rows of 1,000,000 at the record limit, through the query
//                     runner, beyond connect / the plain libpq loop of one round trip (a
//                     cursor declared, fetched and closed in one text); the goal is 1 round trip
//   far-sqlfile-10k   a SQL file of 10,000 INSERTs through the file run on the worker (the
//                     statements sent ahead of their results), autocommit and in one
//                     transaction; the goal is under 30 s. Beside it psql -f, and the run one
//                     statement at a time, on a shorter file of the same statements, their
//                     time per statement scaled to 10,000 (at a round trip each they would
//                     take more than 500 s)
// The sides alternate, five runs each, and print median (min .. max); the outputs are compared
// (row counts and the hash of the 70 rows' texts). Run it through scripts/bench.sh; goal
// names as arguments run only those.
#include <libpq-fe.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "../common/bench_stats.h"
#include "ado/ado.h"
#include "authoring/sql_file_runner.h"
#include "query/query_runner.h"
#include "session/brindlex_doc.h"
#include "session/catalog.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kDelayMs = 25;
constexpr int kRows = 1000000;

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

double Seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// The user of the test servers' conninfo.
std::string ServerUser() {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(Env("TARVOLENT_PG_CONNINFO").c_str(), &error);
    if (error) PQfreemem(error);
    std::string user;
    for (PQconninfoOption* o = options; o && o->keyword; ++o) {
        if (std::strcmp(o->keyword, "user") == 0 && o->val) user = o->val;
    }
    PQconninfoFree(options);
    return user;
}

// The delay proxy as a child process, in front of the test server's unix socket.
class Proxy {
  public:
    explicit Proxy(int delayMs, const std::string& queryLog = "") {
        const std::string program = (std::filesystem::read_symlink("/proc/self/exe").parent_path() /
                                     "tarvolent_delay_proxy")
                                        .string();
        const std::string socket =
            Env("TARVOLENT_PG_SOCKET_DIR") + "/.s.PGSQL." + Env("TARVOLENT_PG_PORT");
        std::vector<std::string> args{
            program, "--to", socket, "--delay-ms", std::to_string(delayMs), "--seconds", "1200"};
        if (!queryLog.empty()) {
            args.push_back("--log-queries");
            args.push_back(queryLog);
        }
        int out[2];
        if (::pipe(out) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
            throw std::runtime_error("cannot start " + program);
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        char line[64] = {};
        std::size_t got = 0;
        while (got + 1 < sizeof line) {
            const ssize_t n = ::read(out[0], line + got, 1);
            if (n <= 0 || line[got] == '\n') break;
            ++got;
        }
        ::close(out[0]);
        if (std::sscanf(line, "port %d", &port_) != 1) throw std::runtime_error("no proxy port");
    }
    ~Proxy() {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    std::string Conninfo() const {
        return "host=127.0.0.1 port=" + std::to_string(port_) +
               " dbname=tarvolent_test user=" + ServerUser();
    }
    int Port() const { return port_; }

  private:
    pid_t pid_ = -1;
    int port_ = 0;
};

std::string Native(const std::string& conninfo) {
    return "Provider=PostgreSQL;Data Source={" + conninfo + "};";
}

// The link's round trip: an empty query on an open connection, the median of nine.
double RoundTrip(const Proxy& proxy) {
    PGconn* conn = PQconnectdb(proxy.Conninfo().c_str());
    if (PQstatus(conn) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(conn));
    std::vector<double> times;
    for (int i = 0; i < 9; ++i) {
        const auto start = Clock::now();
        PQclear(PQexec(conn, ""));
        times.push_back(Seconds(start));
    }
    PQfinish(conn);
    return bench::StatsOf(times).median;
}

// Round trips in a far run: its time beyond the same work over a link without delay (the
// programs' own time, psql's start-up among it), divided by the round trip.
int Trips(double seconds, double local, double roundTrip) {
    return static_cast<int>(std::lround((seconds - local) / roundTrip));
}

// Each side's far and near runs.
struct Runs {
    std::vector<double> far, local;
    double Local() const { return bench::StatsOf(local).median; }
    int MedianTrips(double roundTrip) const {
        return Trips(bench::StatsOf(far).median, Local(), roundTrip);
    }
    std::string Show(double roundTrip) const {
        std::vector<double> trips, ms;
        for (double s : far) trips.push_back(Trips(s, Local(), roundTrip));
        for (double s : far) ms.push_back(s * 1000);
        return bench::Show(bench::StatsOf(trips), "%.0f", " round trips") + ", far " +
               bench::Show(bench::StatsOf(ms), "%.1f", " ms") + ", near " +
               bench::Show(
                   [&] {
                       auto m = local;
                       for (double& v : m) v *= 1000;
                       return bench::StatsOf(m);
                   }(),
                   "%.1f", " ms");
    }
};

// ---- far-connect-tree -----------------------------------------------------------------

// Connects and reads the tree as the window does after a connect; returns the rows of the
// catalog the tree was read from.
std::size_t ConnectAndReadTree(const std::string& conninfo) {
    auto connection = ado::Connection::Create();
    connection->Open(Native(conninfo), "", "");
    TableNames names = ReadTableNames(*connection);
    if (!names.failure.empty()) throw std::runtime_error(names.failure);
    connection->Close();
    return names.names.size();
}

std::size_t CatalogRows(const std::string& conninfo) {
    auto connection = ado::Connection::Create();
    connection->Open(Native(conninfo), "", "");
    std::size_t rows = 0;
    for (auto rs = connection->OpenSchema(ado::adSchemaTables); !rs->IsEOF(); rs->MoveNext())
        ++rows;
    return rows;
}

// The statements of the proxy's log, those of one turn joined into one text, as psql can send
// them together in one turn.
std::vector<std::string> ReadTurns(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> turns;
    std::string record, lastTurn;
    while (std::getline(in, record, '\0')) {
        const auto tab = record.find('\t');
        if (tab == std::string::npos) continue;
        const std::string turn = record.substr(0, tab);
        const std::string statement = record.substr(tab + 1);
        if (turns.empty() || turn != lastTurn) {
            turns.push_back(statement);
        } else {
            turns.back() += ";\n" + statement;
        }
        lastTurn = turn;
    }
    return turns;
}

// psql connecting and running `statements`, each as one -c; returns its output lines.
std::size_t Psql(const Proxy& proxy, const std::vector<std::string>& statements) {
    std::vector<std::string> args{"psql",
                                  "-X",
                                  "-q",
                                  "-A",
                                  "-t",
                                  "-h",
                                  "127.0.0.1",
                                  "-p",
                                  std::to_string(proxy.Port()),
                                  "-d",
                                  "tarvolent_test",
                                  "-U",
                                  ServerUser()};
    for (const auto& s : statements) {
        args.push_back("-c");
        args.push_back(s);
    }
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, "psql", &actions, nullptr, argv.data(), environ) != 0) {
        throw std::runtime_error("cannot start psql");
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::size_t lines = 0;
    char buffer[65536];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) {
        for (ssize_t i = 0; i < n; ++i) lines += buffer[i] == '\n';
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("psql failed");
    return lines;
}

void FarConnectTree(const Proxy& proxy, const Proxy& near, double roundTrip) {
    // The statements the program sends, as the proxy saw them.
    const std::string log = Env("TARVOLENT_BENCH_DIR") + "/far_statements.bin";
    {
        Proxy recorder(0, log);
        ConnectAndReadTree(recorder.Conninfo());
    }
    const std::vector<std::string> statements = ReadTurns(log);
    std::printf("far-connect-tree: the program sends its statements in %zu turns:\n",
                statements.size());
    for (std::string s : statements) {
        for (char& c : s) c = c == '\n' ? ' ' : c;
        std::printf("  %.100s%s\n", s.c_str(), s.size() > 100 ? "..." : "");
    }

    const std::size_t catalogRows = CatalogRows(proxy.Conninfo());
    Runs ours, psql;
    std::size_t psqlLines = 0, tables = 0;
    for (int run = 0; run < bench::kRuns; ++run) {
        for (const Proxy* link : {&proxy, &near}) {
            auto start = Clock::now();
            tables = ConnectAndReadTree(link->Conninfo());
            (link == &proxy ? ours.far : ours.local).push_back(Seconds(start));
            start = Clock::now();
            psqlLines = Psql(*link, statements);
            (link == &proxy ? psql.far : psql.local).push_back(Seconds(start));
        }
    }
    std::printf("far-connect-tree: tarvolent %s (%zu tables of %zu catalog rows)\n",
                ours.Show(roundTrip).c_str(), tables, catalogRows);
    std::printf("far-connect-tree: psql      %s (%zu rows)\n", psql.Show(roundTrip).c_str(),
                psqlLines);
    const double ourTrips = ours.MedianTrips(roundTrip);
    const double psqlTrips = psql.MedianTrips(roundTrip);
    const bool same = psqlLines == catalogRows;
    if (!same) std::printf("far-connect-tree: the outputs differ\n");
    bench::Goal("far-connect-tree", same && psqlTrips > 0 ? ourTrips / psqlTrips : NAN, 1.0);
}

// ---- far-first70 ----------------------------------------------------------------------

// Hashes what the runner presents.
class HashingPresentation final : public CPresentation {
  public:
    void Start() override {}
    void Column(int, const std::string& name) override { hash.Add(name); }
    void EndHeader() override {}
    void RowStart(int) override { ++rows; }
    void Cell(int, int, const std::string& text) override {
        hash.Add(text);
        hash.Add("\t", 1);
    }
    void RowEnd() override {}
    void Finish() override {}
    bench::OutputHash hash;
    int rows = 0;
};

constexpr char kFirst70[] = "SELECT * FROM far_million";

void Prepare() {
    PGconn* conn = PQconnectdb(Env("TARVOLENT_PG_CONNINFO").c_str());
    PGresult* r =
        PQexec(conn,
               "DROP TABLE IF EXISTS far_million; CREATE TABLE far_million AS SELECT i AS "
               "n, 'value ' || i AS v, i * 0.5 AS h FROM generate_series(1, 1000000) i; "
               "ANALYZE far_million");
    if (PQresultStatus(r) != PGRES_COMMAND_OK) throw std::runtime_error(PQerrorMessage(conn));
    PQclear(r);
    PQfinish(conn);
    static_assert(kRows == 1000000);
}

void FarFirst70(const Proxy& far, const Proxy& near, double roundTrip) {
    Prepare();
    Runs ours, anchor, alone;
    unsigned long long ourHash = 0, anchorHash = 0;
    int ourRows = 0, anchorRows = 0;
    for (int run = 0; run < 2 * bench::kRuns; ++run) {
        const Proxy& proxy = run % 2 == 0 ? far : near;
        auto runs = [&](Runs& r) -> std::vector<double>& { return run % 2 == 0 ? r.far : r.local; };
        {
            CBrindlexDoc doc;
            if (doc.OpenSession(Native(proxy.Conninfo()), "", "") != 1) {
                throw std::runtime_error(doc.LastOpenError());
            }
            CQueryRunner runner(doc);  // the record limit of the settings' default, 70
            HashingPresentation presentation;
            const auto start = Clock::now();
            ourRows = runner.RunQuery(kFirst70, presentation, nullptr);
            runs(ours).push_back(Seconds(start));
            ourHash = presentation.hash.value;
        }
        {
            // The plain loop: one text that declares, fetches and closes a cursor.
            PGconn* conn = PQconnectdb(proxy.Conninfo().c_str());
            PQclear(PQexec(conn, "SET extra_float_digits = 3"));
            bench::OutputHash hash;
            const auto start = Clock::now();
            PQsendQuery(conn, (std::string("BEGIN; DECLARE c NO SCROLL CURSOR FOR ") + kFirst70 +
                               "; FETCH 71 FROM c; CLOSE c; COMMIT")
                                  .c_str());
            PQsetSingleRowMode(conn);
            int rows = 0;
            bool named = false;
            while (PGresult* r = PQgetResult(conn)) {
                if (PQresultStatus(r) == PGRES_SINGLE_TUPLE) {
                    if (!named) {
                        for (int c = 0; c < PQnfields(r); ++c) hash.Add(PQfname(r, c));
                        named = true;
                    }
                    if (rows++ < 70) {
                        for (int c = 0; c < PQnfields(r); ++c) {
                            hash.Add(PQgetvalue(r, 0, c), PQgetlength(r, 0, c));
                            hash.Add("\t", 1);
                        }
                    }
                }
                PQclear(r);
            }
            runs(anchor).push_back(Seconds(start));
            anchorHash = hash.value;
            anchorRows = rows > 70 ? 70 : rows;
            PQfinish(conn);
        }
        {
            // For comparison: the statement alone, stopped at the limit as a plain reader must
            // (the provider cancels it through a connection of its own).
            auto connection = ado::Connection::Create();
            connection->Open(Native(proxy.Conninfo()), "", "");
            const auto start = Clock::now();
            auto rs = connection->Execute(kFirst70, nullptr, ado::adCmdUnspecified);
            for (int i = 0; i < 71 && !rs->IsEOF(); ++i) rs->MoveNext();
            rs->Close();
            runs(alone).push_back(Seconds(start));
        }
    }
    std::printf("far-first70: tarvolent %s, %d rows\n", ours.Show(roundTrip).c_str(), ourRows);
    std::printf("far-first70: libpq     %s, %d rows (one text: DECLARE, FETCH 71, CLOSE)\n",
                anchor.Show(roundTrip).c_str(), anchorRows);
    std::printf("far-first70: for comparison, the statement alone cancelled at the limit: %s\n",
                alone.Show(roundTrip).c_str());
    const bool same = ourRows == 70 && anchorRows == 70 && ourHash == anchorHash;
    if (!same) std::printf("far-first70: the outputs differ\n");
    bench::Goal("far-first70", same ? ours.MedianTrips(roundTrip) / 1.0 : NAN, 1.0);
}

// ---- far-sqlfile-10k ------------------------------------------------------------------

constexpr int kFileStatements = 10000;
// psql -f and the run one statement at a time: a round trip each.
constexpr int kShortStatements = 40;
constexpr char kFileTable[] = "far_sqlfile";

void WriteInserts(const std::string& path, int statements, bool transaction) {
    std::ofstream out(path, std::ios::binary);
    if (transaction) out << "BEGIN;\n";
    for (int i = 0; i < statements; ++i) {
        out << "INSERT INTO " << kFileTable << " VALUES(" << i << ",'name " << i << "');\n";
    }
    if (transaction) out << "COMMIT;\n";
}

// Runs one statement on the near server.
std::string Near(const std::string& sql) {
    PGconn* conn = PQconnectdb(Env("TARVOLENT_PG_CONNINFO").c_str());
    PGresult* r = PQexec(conn, sql.c_str());
    std::string value;
    if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0) value = PQgetvalue(r, 0, 0);
    const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK || PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    if (!ok) {
        const std::string error = PQerrorMessage(conn);
        PQfinish(conn);
        throw std::runtime_error(error);
    }
    PQfinish(conn);
    return value;
}

void FreshFileTable() {
    Near(std::string("SET client_min_messages = warning; DROP TABLE IF EXISTS ") + kFileTable +
         "; CREATE TABLE " + kFileTable + " (id integer, name text)");
}

// The rows a file of `statements` INSERTs leaves: "count|sum".
std::string ExpectedRows(int statements) {
    return std::to_string(statements) + "|" +
           std::to_string(static_cast<long long>(statements) * (statements - 1) / 2);
}
std::string TableRows() {
    return Near(std::string("SELECT count(*) || '|' || coalesce(sum(id), 0) FROM ") + kFileTable);
}

// The window's side of a file run: the report lines counted, the rows dropped.
class CountingFileTarget final : public authoring::ISqlFileTarget {
  public:
    int RunStatement(const std::string&) override { return -1; }
    void Report(const std::string& line) override {
        ++lines;
        if (line.rfind("query OK", 0) != 0) ++failures;
    }
    void RefreshTables() override {}
    void ShowMessage(int) override { ++failures; }
    sql::Dialect Dialect() override { return sql::Dialect::Postgres; }
    bool TakesCopyData() override { return true; }
    std::unique_ptr<CPresentation> ResultPresentation(const std::string&) override {
        return std::make_unique<HashingPresentation>();
    }
    int lines = 0;
    int failures = 0;
};

// One file run through the worker's path on a fresh connection over `proxy`; its seconds, the
// connect not counted.
double RunFile(const Proxy& proxy, const std::string& path, int statements, bool transaction,
               bool ahead) {
    FreshFileTable();
    CBrindlexDoc doc;
    if (doc.OpenSession(Native(proxy.Conninfo()), "", "") != 1) {
        throw std::runtime_error(doc.LastOpenError());
    }
    authoring::SetSendStatementsAhead(ahead);
    CountingFileTarget target;
    CBlockingWatcher watcher;
    const auto start = Clock::now();
    authoring::RunSqlFile(path, true, target, doc, watcher);
    const double seconds = Seconds(start);
    authoring::SetSendStatementsAhead(true);
    const int lines = statements + (transaction ? 2 : 0);
    if (target.lines != lines || target.failures != 0) {
        throw std::runtime_error("the file run reported " + std::to_string(target.lines) +
                                 " lines, " + std::to_string(target.failures) + " failing");
    }
    if (TableRows() != ExpectedRows(statements)) {
        throw std::runtime_error("the file run left " + TableRows() + " rows");
    }
    return seconds;
}

// psql -f over `proxy`; its seconds, its own start and connect over the same link taken off.
double PsqlFile(const Proxy& proxy, const std::string& path, int statements) {
    FreshFileTable();
    const std::string base = "psql -X -q -h 127.0.0.1 -p " + std::to_string(proxy.Port()) +
                             " -d tarvolent_test -U " + ServerUser();
    auto start = Clock::now();
    if (std::system((base + " -c '' > /dev/null").c_str()) != 0) {
        throw std::runtime_error("psql failed");
    }
    const double alone = Seconds(start);
    start = Clock::now();
    if (std::system((base + " -v ON_ERROR_STOP=1 -f " + path + " > /dev/null").c_str()) != 0) {
        throw std::runtime_error("psql -f failed");
    }
    const double seconds = Seconds(start) - alone;
    if (TableRows() != ExpectedRows(statements)) {
        throw std::runtime_error("psql -f left " + TableRows() + " rows");
    }
    return seconds;
}

void FarSqlFile(const Proxy& far, double roundTrip) {
    const std::string dir = Env("TARVOLENT_BENCH_DIR");
    constexpr int kFileRuns = 3;
    double worst = 0;
    for (const bool transaction : {false, true}) {
        const char* mode = transaction ? "in one transaction" : "autocommit";
        const std::string whole = dir + "/far_sqlfile_" + std::to_string(transaction) + ".sql";
        const std::string shortFile =
            dir + "/far_sqlfile_short_" + std::to_string(transaction) + ".sql";
        WriteInserts(whole, kFileStatements, transaction);
        WriteInserts(shortFile, kShortStatements, transaction);
        std::vector<double> ours, psql, oneByOne;
        for (int run = 0; run < kFileRuns; ++run) {
            ours.push_back(RunFile(far, whole, kFileStatements, transaction, true));
            psql.push_back(PsqlFile(far, shortFile, kShortStatements));
            oneByOne.push_back(RunFile(far, shortFile, kShortStatements, transaction, false));
        }
        const double scale = static_cast<double>(kFileStatements) / kShortStatements;
        auto scaled = [scale](std::vector<double> v) {
            for (double& x : v) x *= scale;
            return bench::StatsOf(v);
        };
        const bench::Stats mine = bench::StatsOf(ours);
        std::printf("far-sqlfile-10k %s: tarvolent %s for %d INSERTs (%.1f round trips)\n", mode,
                    bench::Show(mine).c_str(), kFileStatements, mine.median / roundTrip);
        std::printf("far-sqlfile-10k %s: psql -f %s, scaled to %d from %d INSERTs run\n", mode,
                    bench::Show(scaled(psql)).c_str(), kFileStatements, kShortStatements);
        std::printf(
            "far-sqlfile-10k %s: one statement at a time %s, scaled to %d from %d INSERTs run\n",
            mode, bench::Show(scaled(oneByOne)).c_str(), kFileStatements, kShortStatements);
        worst = std::max(worst, mine.median);
    }
    Near(std::string("DROP TABLE IF EXISTS ") + kFileTable);
    bench::Goal("far-sqlfile-10k", worst / 30.0, 1.0);
}

}  // namespace

// With goal names as arguments, only those run.
int main(int argc, char** argv) {
    auto wanted = [&](const char* goal) {
        if (argc < 2) return true;
        for (int i = 1; i < argc; ++i) {
            if (std::strcmp(argv[i], goal) == 0) return true;
        }
        return false;
    };
    if (Env("TARVOLENT_PG_CONNINFO").empty()) {
        std::fprintf(stderr, "run through scripts/test-servers.sh (or scripts/bench.sh)\n");
        return 1;
    }
    if (Env("TARVOLENT_BENCH_DIR").empty()) setenv("TARVOLENT_BENCH_DIR", "/tmp", 1);
    try {
        Proxy proxy(kDelayMs);
        Proxy near(0);  // the same road without delay: the programs' own time
        const double roundTrip = RoundTrip(proxy) - RoundTrip(near);
        std::printf("far link: %d ms each way, round trip measured %.1f ms\n", kDelayMs,
                    roundTrip * 1000);
        if (wanted("far-connect-tree")) FarConnectTree(proxy, near, roundTrip);
        if (wanted("far-first70")) FarFirst70(proxy, near, roundTrip);
        if (wanted("far-sqlfile-10k")) FarSqlFile(proxy, roundTrip);
    } catch (const std::exception& error) {
        std::printf("far bench failed: %s\n", error.what());
        bench::Goal("far-connect-tree", NAN, 1.0);
        bench::Goal("far-first70", NAN, 1.0);
        bench::Goal("far-sqlfile-10k", NAN, 1.0);
        return 1;
    }
    return 0;
}
