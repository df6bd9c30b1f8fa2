/*
 * Describes the ways the tests reach a database: an engine's SQL and sample values, and the
 * connection strings and expected column types of each path to it. ProviderPaths builds its table
 * on first use and points into the Engine objects, so several paths can share one engine; the two
 * filters at the end hand out copies of its rows. Every engine carries a function that reads
 * stored values through the database's own command line client, independently of the ado layer,
 * and one that makes a probe for a running statement. The tables are positional, so entries must
 * keep the order of the struct members.
 */
#include "support/provider_paths.h"

#include <sqlite3.h>

#include <stdexcept>

#include "ado/ado.h"
#include "ado/connection_string.h"
#include "support/test_support.h"

namespace test_support {

namespace {

using K = ado::Variant::Kind;
constexpr long kLong = ado::kLongDefinedSize;

// The row 1 is emitted before the limit is tested, so a count of 3 gives n = 1, 2, 3, but a count
// of 0 still gives one row.
std::string SqliteRows(long count, const std::string& list) {
    return "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < " +
           std::to_string(count) + ") SELECT " + list + " FROM c";
}

// The alias c(n) names the column as SqliteRows does, so a select list written over n fits both. A
// count of 0 gives no row here.
std::string PostgresRows(long count, const std::string& list) {
    return "SELECT " + list + " FROM generate_series(1, " + std::to_string(count) + ") AS c(n)";
}

// The first row of a client's output, its fields apart; records end with \x1e, fields with
// \x1f.
std::vector<std::string> FirstRecord(const std::string& output) {
    // Without a record separator find gives npos and substr takes the whole output. Line ends at
    // the record's tail are dropped below, so a last value cannot keep one there.
    std::string record = output.substr(0, output.find('\x1e'));
    while (!record.empty() && record.back() == '\n') record.pop_back();
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        // The last field has no separator after it: end is npos, and substr cuts the oversized
        // length at the end of the record. Two separators in a row give an empty field, and an
        // empty record gives one empty field.
        const auto end = record.find('\x1f', start);
        fields.push_back(record.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return fields;
}

// Selects the columns v0, v1 and so on in one query, so that field i of the result belongs to
// cases[i]. The table must have a column of that name for each case, and its first row must hold
// the values.
std::vector<std::string> Sqlite3Shows(const std::string& connection, const std::string& table,
                                      const std::vector<ValueCase>& cases) {
    const ado::ConnectionString cs = ado::ConnectionString::Parse(connection);
    // The native path names its file as Data Source and the ODBC driver as Database, so either key
    // will do.
    const std::string file = cs.Get("Data Source").value_or(cs.Get("Database").value_or(""));
    std::string list;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string column = "v" + std::to_string(i);
        // Values that may hold zero bytes or separators go out as hex, which text output can
        // carry: x'00ff00' comes back as 00FF00.
        const bool hex = cases[i].shown == Shown::Binary || cases[i].shown == Shown::Bytes;
        list += (i ? ", " : "") + (hex ? "hex(" + column + ")" : column);
    }
    std::string out;
    // The separators are the control characters that FirstRecord splits at, so line ends inside a
    // value stay part of it. A null prints as the word NULL, which sets it apart from an empty
    // text.
    const int status = RunProgram(
        {"sqlite3", "-batch", "-noheader", "-list", "-separator", "\x1f", "-newline", "\x1e",
         "-nullvalue", "NULL", file, "SELECT " + list + " FROM \"" + table + "\""},
        out);
    if (status != 0) throw std::runtime_error("sqlite3 failed on " + file);
    return FirstRecord(out);
}

// The connection string goes unused: it may name an ODBC DSN, which psql cannot read, so the
// client connects by the conninfo in the environment. Binary columns need no hex() as in the other
// two clients, because the server's default text of a bytea is hex already.
std::vector<std::string> PsqlShows(const std::string&, const std::string& table,
                                   const std::vector<ValueCase>& cases) {
    std::string list;
    for (std::size_t i = 0; i < cases.size(); ++i) list += (i ? ", v" : "v") + std::to_string(i);
    std::string out;
    const std::string conninfo = Env("TARVOLENT_PG_CONNINFO") + " client_encoding=UTF8";
    int status = -1;
    // The psql on the search path is tried first, then the one beside the server binaries. Any
    // failure moves on to the second, a query error included, so the exception below means that
    // both have failed.
    for (const std::string& psql : {std::string("psql"), Env("TARVOLENT_PG_BIN") + "/psql"}) {
        status =
            RunProgram({psql, "-X", "-q", "-A", "-t", "-F", "\x1f", "-R", "\x1e", "-P", "null=NULL",
                        "-d", conninfo, "-c", "SELECT " + list + " FROM \"" + table + "\""},
                       out);
        if (status == 0) break;
    }
    if (status != 0) throw std::runtime_error("psql failed");
    return FirstRecord(out);
}

// Whether some connection holds a lock on the SQLite file of `connection`: a statement of it
// runs.
std::function<bool()> SqliteStatementRuns(const std::string& connection, const std::string&) {
    const ado::ConnectionString cs = ado::ConnectionString::Parse(connection);
    const std::string file = cs.Get("Data Source").value_or(cs.Get("Database").value_or(""));
    // The file name is captured by value, because the probe may be called long after this function
    // has returned, as by the thread of Canceller.
    return [file] {
        sqlite3* db = nullptr;
        bool inUse = false;
        // Without SQLITE_OPEN_CREATE a missing file fails to open and counts as not in use,
        // instead of being created by the probe.
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            // An exclusive transaction cannot begin while another connection holds the shared lock
            // of a read. A fresh connection has no busy timeout, so the answer comes at once:
            // SQLITE_BUSY means in use, any other result counts as idle.
            inUse = sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_BUSY;
            // If the lock was granted, the probe must give it back, or it would itself block the
            // statement it waits for. After SQLITE_BUSY no transaction is open, and the failure of
            // this ROLLBACK is ignored.
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        sqlite3_close(db);
        return inUse;
    };
}

// Whether the server process `pid` is at work on a statement, as pg_stat_activity shows it.
std::function<bool()> PostgresStatementRuns(const std::string&, const std::string& pid) {
    // The observer is a session of its own, since the watched one is busy with its statement and
    // cannot answer. It is opened once, here, and the closure keeps it, so a poll costs one query
    // and no login.
    auto observer = ado::Connection::Create();
    observer->Open("Provider=PostgreSQL;Data Source={" + Env("TARVOLENT_PG_CONNINFO") + "};", "",
                   "");
    return [observer, pid] {
        // pid goes into the SQL as it stands, so it must be the number that pg_backend_pid() gave.
        // The count is 1 while that backend is active and 0 when it is idle or gone.
        return observer
                   ->Execute("SELECT count(*) FROM pg_stat_activity WHERE pid = " + pid +
                                 " AND state = 'active'",
                             nullptr, ado::adCmdUnspecified)
                   ->GetFields()
                   .Item(0L)
                   .Value()
                   .ToText() == "1";
    };
}

// The first row of the mariadb client's batch output, its fields apart: fields end with a
// tab, rows with a line end, and the client writes a tab, a line end, a backslash and a zero
// byte inside a value as \t, \n, \\ and \0.
std::vector<std::string> FirstBatchRow(const std::string& output) {
    // Starts with one field, so a row without tabs gives exactly one, and so does an empty output.
    // The loop ends at the first raw line end; one inside a value is written as an escape and does
    // not end the row.
    std::vector<std::string> fields(1);
    for (std::size_t i = 0; i < output.size() && output[i] != '\n'; ++i) {
        const char c = output[i];
        if (c == '\t') {
            fields.emplace_back();
        } else if (c == '\\' && i + 1 < output.size()) {
            // The escaped character is consumed together with its backslash, so an escaped
            // backslash followed by t gives a backslash and a plain t, not a tab. A lone backslash
            // at the very end of the output has no partner and is kept by the branch below.
            const char next = output[++i];
            fields.back() += next == 't' ? '\t' : next == 'n' ? '\n' : next == '0' ? '\0' : next;
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// Reads the stored row as root over the server's unix socket, whatever login the path under test
// uses, so the connection string is not needed. Batch mode separates fields by tabs and prints a
// null as NULL.
std::vector<std::string> MariaDbShows(const std::string&, const std::string& table,
                                      const std::vector<ValueCase>& cases) {
    std::string list;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string column = "v" + std::to_string(i);
        const bool hex = cases[i].shown == Shown::Binary || cases[i].shown == Shown::Bytes;
        list += (i ? ", " : "") + (hex ? "hex(" + column + ")" : column);
    }
    std::string out;
    // --no-defaults has to be the first option; it keeps the machine's option files from changing
    // the output. utf8mb4 lets four-byte characters through, which the three-byte utf8 cannot
    // hold.
    const int status = RunProgram(
        {"mariadb", "--no-defaults", "--socket=" + Env("TARVOLENT_MARIADB_SOCKET"), "--user=root",
         "--batch", "--skip-column-names", "--default-character-set=utf8mb4",
         Env("TARVOLENT_MARIADB_DATABASE"), "-e", "SELECT " + list + " FROM `" + table + "`"},
        out);
    if (status != 0) throw std::runtime_error("mariadb failed");
    return FirstBatchRow(out);
}

// Whether the session `id` is at work on a statement, as the server's process list shows it.
std::function<bool()> MariaDbStatementRuns(const std::string& connection, const std::string& id) {
    // A second session with the login of the connection string. Without the PROCESS privilege the
    // process list shows only the threads of one's own user, so sharing the login keeps the
    // watched session visible.
    auto observer = ado::Connection::Create();
    observer->Open(connection, "", "");
    return [observer, id] {
        // A session between statements shows the command Sleep; one at work shows another, such as
        // Query, and counts as 1. An id that has left the list counts as 0, which reads as not
        // running.
        return observer
                   ->Execute("SELECT count(*) FROM information_schema.PROCESSLIST WHERE ID = " +
                                 id + " AND COMMAND <> 'Sleep'",
                             nullptr, ado::adCmdUnspecified)
                   ->GetFields()
                   .Item(0L)
                   .Value()
                   .ToText() == "1";
    };
}

// psqlODBC puts every date, time and timestamp through a structure of its own and writes that
// again, whatever C type the program asks for; what does not fit the structure is lost.
const char kPsqlodbcDates[] =
    "psqlODBC rewrites dates and timestamps from its own date structure (four-digit years, "
    "no era, no infinity, no zone)";

// The first field of each entry names a value case of PostgresEngine, so the two must stay spelled
// alike. The second is the text the driver gives in place of the stored one, and the third is the
// reason: '0044-03-15 BC' comes out as 0044-03-15, its era lost. Where the text depends on the
// session's zone, a function derives it from the stored text instead.
std::vector<Deviation> PsqlodbcDeviations() {
    return {
        {"BC date", "0044-03-15", kPsqlodbcDates},
        {"infinite date", "0000-00-00", kPsqlodbcDates},
        {"minus infinite date", "0000-00-00", kPsqlodbcDates},
        {"timestamp far in the future", "0000-00-00 00:00:00", kPsqlodbcDates},
        {"infinite timestamp", "9999-12-31 23:59:59", kPsqlodbcDates},
        {"timestamptz with an offset", "", kPsqlodbcDates,
         [](const std::string& stored) {
             // The time as the server wrote it, in the session's zone, without the zone.
             const auto zone = stored.find_last_of("+-");
             // A date has dashes at positions 4 and 7, so only a sign past position 10 begins a
             // zone. 2026-12-21 17:50:17+00 has its plus at 19 and becomes 2026-12-21 17:50:17; a
             // text without a zone is returned whole.
             return zone != std::string::npos && zone > 10 ? stored.substr(0, zone) : stored;
         }},
        {"uuid", "A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11", "psqlODBC writes a GUID in upper case"},
    };
}

}  // namespace

// Shared by the native and the ODBC path to SQLite: queries, fragments of SQLite's own error
// messages, and value cases with the type and literal each is stored by. A declared type only
// guides the storage, so several cases put a value of another kind into a column: '12abc' stays a
// text in an integer column, and 1.5 stays a real.
const Engine& SqliteEngine() {
    // hex() gives two digits per byte, so 104857600 / 2 zero bytes become a text of 104,857,600 x.
    // The smallest 64-bit integer has no positive counterpart, so abs() of it raises an overflow
    // when evaluated; the CASE puts that off until n is 3, so that rows 1 and 2 come out first.
    // The entries for a session's number and for ending it are empty, as SQLite has no server
    // process.
    static const Engine engine{
        "SQLite",
        SqliteRows,
        "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c) SELECT n FROM c",
        [](long count) {
            // A count of 3 gives 000000 and, with each 00 replaced, three copies of an emoji and
            // an a: 6 characters in 15 bytes of UTF-8. The literal is split before the a, which
            // would otherwise be read as part of the hex escape \x80.
            return "replace(hex(zeroblob(" + std::to_string(count) +
                   ")), '00', '\xF0\x9F\x98\x80"
                   "a')";
        },
        [](long bytes) { return "zeroblob(" + std::to_string(bytes) + ")"; },
        "0",
        "replace(hex(zeroblob(104857600 / 2)), '0', 'x')",
        "blob",
        " AS SELECT 1 AS id, abs(-9223372036854775807 - 1) AS broken",
        0,
        "CASE WHEN n < 3 THEN n ELSE abs(-9223372036854775807 - 1) END",
        // It reads the table one, so that it holds the file's shared lock while it runs.
        {"CREATE TABLE one (x integer)", "INSERT INTO one VALUES (1)"},
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2000000000) "
        "SELECT count(*) FROM c, one",
        "interrupted",
        SqliteStatementRuns,
        "syntax error",
        "no such table",
        "UNIQUE constraint failed",
        "NOT NULL constraint failed",
        "no such column",
        "",
        0,
        "",
        nullptr,
        {
            {"integer", "integer", "42"},
            {"smallest integer", "bigint", "-9223372036854775808"},
            {"real", "real", "0.1", Shown::Real},
            {"round double", "double", "100000", Shown::Real},
            {"huge double", "double", "1e300", Shown::Real},
            {"tiny double", "double", "2.5e-300", Shown::Real},
            {"infinity", "double", "9e999", Shown::Real},
            {"minus infinity", "double", "-9e999", Shown::Real},
            {"text in an integer column", "integer", "'12abc'"},
            {"1.5 in an integer column", "integer", "1.5", Shown::Real},
            {"text in a real column", "real", "'abc'", Shown::Real},
            {"a name in an integer column", "integer", "'na\xC3\xAFve'"},
            {"decimal", "numeric(10,2)", "12.50", Shown::Real},
            {"date", "date", "'2026-12-21'"},
            {"BC date", "date", "'-0044-03-15'"},
            {"not a date", "date", "'not a date'"},
            {"infinite date", "date", "'infinity'"},
            {"time with a fraction", "time", "'23:20:17.123456'"},
            {"timestamp far in the future", "timestamp", "'294276-12-31 23:59:59'"},
            {"timestamp with an offset", "timestamp", "'2026-12-21 23:20:17.25+05:30'"},
            {"true", "boolean", "1", Shown::Boolean},
            {"false", "boolean", "0", Shown::Boolean},
            {"2 in a boolean column", "boolean", "2", Shown::Boolean},
            {"text in a boolean column", "boolean", "'yes'", Shown::Boolean},
            {"text", "varchar(30)", "'h\xC3\xA9llo \xF0\x9F\x98\x80'"},
            {"lines", "text", "'two' || char(10) || 'lines'"},
            {"zero byte in a text", "text", "'a' || char(0) || 'b'", Shown::Bytes},
            {"zero bytes in a blob", "blob", "x'00ff00'", Shown::Binary},
            {"long text", "text", "replace(hex(zeroblob(50000)), '00', 'xy')"},
            {"long blob", "blob", "zeroblob(70000)", Shown::Binary},
            {"NULL integer", "integer", "NULL"},
            {"NULL text", "text", "NULL"},
        },
        Sqlite3Shows,
    };
    return engine;
}

// Serves three paths, the native one and both psqlODBC drivers. The failing expressions divide by
// a term in n, not by a constant, which the server could compute while planning: 10 / (3 - n)
// gives 5 and 10 for rows 1 and 2 and fails at row 3. The endless series is in the select list,
// where it is produced row by row; as a function in the FROM clause it would first be stored
// whole.
const Engine& PostgresEngine() {
    // The query of doubles pairs each value with the server's own text for it. It gives 6023 rows,
    // 23 edge values and twice 3000 computed ones, so the number after it must follow any change.
    // The float4 column is null for nonzero values outside about 1e-37 to 1e38, because a cast of
    // 1e300 would raise an error and end the query. The terminate call waits up to 10000 ms for
    // the session to be gone.
    static const Engine engine{
        "PostgreSQL",
        PostgresRows,
        "SELECT n, repeat('x', 20) FROM (SELECT generate_series(1, 2000000000) AS n) endless",
        [](long count) {
            return "repeat('\xF0\x9F\x98\x80"
                   "a', " +
                   std::to_string(count) + ")";
        },
        [](long bytes) { return "decode(repeat('ab', " + std::to_string(bytes) + "), 'hex')"; },
        "AB",
        "repeat('x', 104857600)",
        "bytea",
        " AS SELECT n AS id, 1 / (n - n) AS broken FROM generate_series(1, 3) n",
        ado::adInteger,
        "10 / (3 - n)",
        {},
        "select pg_sleep(60)",
        "canceling statement due to user request",
        PostgresStatementRuns,
        "syntax error",
        "does not exist",
        "duplicate key",
        "null value",
        "does not exist",
        // Edge values, then values of every magnitude: round ones, random digits, float4 too.
        "SELECT x, x::text, f, f::text FROM (SELECT x, CASE WHEN abs(x) < 1e38 AND (x = 0 OR "
        "abs(x) > 1e-37) THEN x::float4 END AS f FROM (SELECT unnest(ARRAY[0, -0, 0.1, "
        "-0.5, 1e300, 1e-300, 100000, 123456, 1e15, 1e16, 123456789012345, 1234567890123456, "
        "0.0001, 0.00012, 0.001, 1e-5, 5e-324, 1.7976931348623157e308, 2.5, -1e22, "
        "'Infinity', '-Infinity', 'NaN']::float8[]) UNION ALL "
        "SELECT (random() - 0.5) * 10 ^ (random() * 40 - 20) FROM generate_series(1, 3000) "
        "UNION ALL SELECT round(random() * 1e4) * 10 ^ (g % 40 - 20) "
        "FROM generate_series(1, 3000) g) v(x)) w",
        6023,
        "SELECT pg_backend_pid()",
        [](const std::string& pid) { return "SELECT pg_terminate_backend(" + pid + ", 10000)"; },
        {
            {"integer", "integer", "42"},
            {"smallest integer", "bigint", "-9223372036854775808"},
            {"small integer", "smallint", "-7"},
            {"double", "double precision", "0.1", Shown::Real},
            {"round double", "double precision", "100000", Shown::Real},
            {"huge double", "double precision", "1e300", Shown::Real},
            {"real", "real", "0.1", Shown::Real},
            {"large real", "real", "8.049122e+11", Shown::Real},
            {"infinity", "double precision", "'Infinity'", Shown::Real},
            {"minus infinity", "double precision", "'-Infinity'", Shown::Real},
            {"not a number", "double precision", "'NaN'", Shown::Real},
            {"decimal", "numeric(10,2)", "12.5"},
            {"long decimal", "numeric", "1.00000000000000000001"},
            {"decimal not a number", "numeric", "'NaN'"},
            {"text", "text", "'na\xC3\xAFve \xF0\x9F\x98\x80'"},
            {"padded", "char(5)", "'ab'"},
            {"lines", "text", "E'two\\nlines'"},
            {"long text", "text", "repeat('xy', 50000)"},
            {"date", "date", "'2026-12-21'"},
            {"BC date", "date", "'0044-03-15 BC'"},
            {"infinite date", "date", "'infinity'"},
            {"minus infinite date", "date", "'-infinity'"},
            {"time with a fraction", "time", "'23:20:17.123456'"},
            {"time with an offset", "timetz", "'23:20:17.5+05:30'"},
            {"timestamp with a fraction", "timestamp", "'2026-12-21 23:20:17.25'"},
            {"timestamp far in the future", "timestamp", "'294276-12-31 23:59:59'"},
            {"BC timestamp", "timestamp", "'0044-03-15 10:00:00 BC'"},
            {"infinite timestamp", "timestamp", "'infinity'"},
            {"timestamptz with an offset", "timestamptz", "'2026-12-21 23:20:17+05:30'"},
            {"interval", "interval", "'1 day 02:00:00.5'"},
            {"true", "boolean", "true", Shown::Boolean},
            {"false", "boolean", "false", Shown::Boolean},
            {"zero bytes", "bytea", "'\\x00ff00'", Shown::Binary},
            {"long bytes", "bytea", "decode(repeat('ab', 70000), 'hex')", Shown::Binary},
            {"uuid", "uuid", "'A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11'"},
            {"NULL integer", "integer", "NULL"},
            {"NULL text", "text", "NULL"},
        },
        PsqlShows,
    };
    return engine;
}

// Used by one path, OdbcMariaDB. The last four entries are ones that the other engines leave to
// the struct's defaults. Identifiers are quoted by backticks, as double quotes enclose strings in
// the default SQL mode, and texts are joined by concat(), since || means a logical or there.
const Engine& MariaDbEngine() {
    // 18446744073709551615 is the largest unsigned bigint, so adding any n from 1 leaves the
    // range; the CASE lets rows 1 and 2 through and fails at row 3. The long count pairs 100,000
    // rows with 30,000, three billion in all, which keeps the server at work until it is
    // cancelled. KILL with a session's number ends the whole connection, not just its statement.
    static const Engine engine{
        "MariaDB",
        [](long count, const std::string& list) {
            // seq_1_to_3 is a virtual table of the SEQUENCE engine that holds 1, 2, 3, so the
            // count becomes part of the table's name. The subquery renames seq to n, the name that
            // the select lists use.
            return "SELECT " + list + " FROM (SELECT seq AS n FROM seq_1_to_" +
                   std::to_string(count) + ") AS c";
        },
        // MariaDB Connector/ODBC 3.1 reads the whole result before it hands out the first row,
        // so a result without end never comes through it: 200,000 rows stand for one.
        "SELECT seq AS n FROM seq_1_to_200000",
        [](long count) {
            return "repeat('\xF0\x9F\x98\x80"
                   "a', " +
                   std::to_string(count) + ")";
        },
        [](long bytes) { return "repeat(x'00', " + std::to_string(bytes) + ")"; },
        "0",
        "repeat('x', 104857600)",
        "longblob",
        // An unsigned bigint out of its range fails for each row, not when it is prepared.
        " AS SELECT seq AS id, 18446744073709551615 + seq AS broken FROM seq_1_to_1",
        0,
        "CASE WHEN n < 3 THEN n ELSE 18446744073709551615 + n END",
        {},
        "SELECT count(*) FROM seq_1_to_100000 AS a, seq_1_to_30000 AS b",
        "Query execution was interrupted",
        MariaDbStatementRuns,
        "You have an error in your SQL syntax",
        "doesn't exist",
        "Duplicate entry",
        "cannot be null",
        "Unknown column",
        "",
        0,
        "SELECT CONNECTION_ID()",
        [](const std::string& id) { return "KILL " + id; },
        {
            {"integer", "int", "42"},
            {"smallest integer", "bigint", "-9223372036854775808"},
            {"largest unsigned integer", "bigint unsigned", "18446744073709551615"},
            {"tiny integer", "tinyint", "-128"},
            {"boolean", "boolean", "true"},
            {"float", "float", "0.1", Shown::Real},
            {"float of seven digits", "float", "8.049122e+11", Shown::Real},
            {"double of seventeen digits", "double", "0.30000000000000004", Shown::Real},
            {"double", "double", "0.1", Shown::Real},
            {"huge double", "double", "1e300", Shown::Real},
            {"tiny double", "double", "2.5e-300", Shown::Real},
            {"decimal", "decimal(10,2)", "12.5"},
            {"long decimal", "decimal(65,30)", "1.000000000000000000000000000001"},
            {"text", "varchar(40)", "'na\xC3\xAFve \xF0\x9F\x98\x80'"},
            {"padded", "char(5)", "'ab'"},
            {"lines", "text", "'two\\nlines\\ttab'"},
            {"zero byte in a text", "varchar(10)", "'a\\0b'", Shown::Bytes},
            {"long text", "mediumtext", "repeat('xy', 50000)"},
            {"date", "date", "'2026-12-21'"},
            {"zero date", "date", "'0000-00-00'"},
            {"time", "time", "'23:20:17'"},
            {"time past a day", "time", "'838:59:59'"},
            {"negative time", "time", "'-01:30:00'"},
            {"datetime with a fraction", "datetime(6)", "'2026-12-21 23:20:17.123456'"},
            {"timestamp", "timestamp", "'2026-12-21 23:20:17'"},
            {"year", "year", "2026"},
            {"enum", "enum('small','large')", "'large'"},
            {"set", "set('x','y','z')", "'x,z'"},
            {"json", "json", "'{\"a\": [1, 2]}'"},
            {"zero bytes", "blob", "x'00ff00'", Shown::Binary},
            {"long bytes", "longblob", "repeat(x'ab', 70000)", Shown::Binary},
            {"uuid", "uuid", "'A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11'"},
            {"inet6", "inet6", "'2001:db8::1'"},
            {"NULL integer", "int", "NULL"},
            {"NULL text", "text", "NULL"},
        },
        MariaDbShows,
        '`',
        [](const std::string& a, const std::string& b) { return "concat(" + a + ", " + b + ")"; },
        false,
        "\xE2\x82\xAC",
    };
    return engine;
}

// Each row holds a name, the layer, the engine, whether servers are needed, a function that makes
// the connection string, and the columns to check. A column reads: declared type, SQL literal,
// expected ADO type, defined size, text, kind of value and, for some, the column's name; an empty
// declared type marks an expression. Expectations differ by path: 12.5 in numeric(10,2) is the
// real 12.5 through SQLite, but the text 12.50 through PostgreSQL, which keeps the scale.
const std::vector<ProviderPath>& ProviderPaths() {
    // Building the rows calls the engine functions, so each engine is complete before this table
    // and outlives it at exit, which keeps the stored pointers valid. Among the literals,
    // 9007199254740993 is 2^53 + 1, which a double cannot hold: a bigint that passed through one
    // would come back as 9007199254740992.
    static const std::vector<ProviderPath> paths{
        {
            "SQLite",
            Layer::Native,
            &SqliteEngine(),
            false,
            [](const std::string& dir) {
                return "Provider=SQLite;Data Source=" + dir + "/contract.db;";
            },
            {
                {"integer", "42", ado::adInteger, 4, "42", K::Integer},
                {"bigint", "9000000000", ado::adBigInt, 8, "9000000000", K::Integer},
                {"smallint", "-7", ado::adSmallInt, 2, "-7", K::Integer},
                {"real", "0.1", ado::adDouble, 8, "0.1", K::Real},
                {"double precision", "1e300", ado::adDouble, 8, "1e+300", K::Real},
                {"numeric(10,2)", "12.5", ado::adNumeric, 10, "12.5", K::Real},
                {"varchar(30)", "'abc'", ado::adVarChar, 30, "abc", K::Text},
                {"char(5)", "'ab'", ado::adChar, 5, "ab", K::Text},
                {"text", "'tab\there\r\nline'", ado::adLongVarChar, kLong, "tab\there\r\nline",
                 K::Text},
                {"date", "'2026-12-21'", ado::adDBDate, 6, "2026-12-21", K::Text},
                {"time", "'23:20:17'", ado::adDBTime, 6, "23:20:17", K::Text},
                {"timestamp", "'2026-12-21 23:20:17'", ado::adDBTimeStamp, 16,
                 "2026-12-21 23:20:17", K::Text},
                {"boolean", "1", ado::adBoolean, 2, "True", K::Boolean},
                {"boolean", "0", ado::adBoolean, 2, "False", K::Boolean},
                {"blob", "x'00FF10'", ado::adLongVarBinary, kLong, "0x00FF10", K::Binary},
                {"integer", "NULL", ado::adInteger, 4, "NULL", K::Null},
                {"blob", "x''", ado::adLongVarBinary, kLong, "0x", K::Binary},
                // Without a declared type a column takes the type of its value.
                {"", "1+1 AS two", ado::adBigInt, 8, "2", K::Integer, "two"},
                {"", "count(*)", ado::adBigInt, 8, "2", K::Integer, "count(*)"},
                {"", "0.5 * 3", ado::adDouble, 8, "1.5", K::Real},
                {"", "'x' || 'y'", ado::adLongVarChar, kLong, "xy", K::Text},
            },
            ado::adVarChar,
        },
        {
            "PostgreSQL",
            Layer::Native,
            &PostgresEngine(),
            true,
            [](const std::string&) {
                // The environment is read when the string is asked for, not when the table is
                // built. The braces keep the whole conninfo, with its own spaces and equals signs,
                // as one value.
                return "Provider=PostgreSQL;Data Source={" + Env("TARVOLENT_PG_CONNINFO") + "};";
            },
            {
                {"integer", "42", ado::adInteger, 4, "42", K::Integer},
                {"integer", "-2147483648", ado::adInteger, 4, "-2147483648", K::Integer},
                {"bigint", "9007199254740993", ado::adBigInt, 8, "9007199254740993", K::Integer},
                {"smallint", "-7", ado::adSmallInt, 2, "-7", K::Integer},
                {"real", "0.1", ado::adSingle, 4, "0.1", K::Real},
                {"double precision", "0.1", ado::adDouble, 8, "0.1", K::Real},
                {"double precision", "1e300", ado::adDouble, 8, "1e+300", K::Real},
                {"double precision", "'-Infinity'", ado::adDouble, 8, "-Infinity", K::Real},
                {"numeric(10,2)", "12.5", ado::adNumeric, 10, "12.50", K::Text},
                {"numeric", "3.14159", ado::adNumeric, 18, "3.14159", K::Text},
                {"varchar(30)", "'h\xC3\xA9llo, w\xC3\xB6rld'", ado::adVarChar, 30,
                 "h\xC3\xA9llo, w\xC3\xB6rld", K::Text},
                {"varchar", "'x'", ado::adVarChar, kLong, "x", K::Text},
                {"char(5)", "'ab'", ado::adChar, 5, "ab   ", K::Text},
                {"text", "'two\nlines'", ado::adLongVarChar, kLong, "two\nlines", K::Text},
                {"date", "'2026-12-21'", ado::adDBDate, 6, "2026-12-21", K::Text},
                {"time", "'23:20:17'", ado::adDBTime, 6, "23:20:17", K::Text},
                {"timestamp", "'2026-12-21 23:20:17'", ado::adDBTimeStamp, 16,
                 "2026-12-21 23:20:17", K::Text},
                {"boolean", "true", ado::adBoolean, 2, "True", K::Boolean},
                {"boolean", "false", ado::adBoolean, 2, "False", K::Boolean},
                {"bytea", "'\\x00ff1a'", ado::adLongVarBinary, kLong, "0x00FF1A", K::Binary},
                {"bytea", "''", ado::adLongVarBinary, kLong, "0x", K::Binary},
                {"uuid", "'A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11'", ado::adGUID, 16,
                 "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11", K::Text},
                {"integer", "NULL", ado::adInteger, 4, "NULL", K::Null},
                {"text", "NULL", ado::adLongVarChar, kLong, "NULL", K::Null},
                {"interval", "'1 day 02:00'", ado::adVarChar, kLong, "1 day 02:00:00", K::Text},
                // Computed columns take the type of their expression.
                {"", "1 + 1", ado::adInteger, 4, "2", K::Integer, "?column?"},
                {"", "count(*)", ado::adBigInt, 8, "2", K::Integer, "count"},
                {"", "'abc'", ado::adLongVarChar, kLong, "abc", K::Text},
                {"", "2.50", ado::adNumeric, 18, "2.50", K::Text},
                {"", "1.5::float8 / 3", ado::adDouble, 8, "0.5", K::Real},
                {"", "x'0F'::int", ado::adInteger, 4, "15", K::Integer},
                {"", "now() > '2000-01-01'", ado::adBoolean, 2, "True", K::Boolean},
                {"", "'2026-12-21'::date + 1", ado::adDBDate, 6, "2026-12-22", K::Text},
            },
            ado::adVarChar,
        },
        {
            // The SQLite3 ODBC driver, on a file of the case's own.
            "OdbcSQLite",
            Layer::Odbc,
            &SqliteEngine(),
            true,
            [](const std::string& dir) {
                // Database is the key that Sqlite3Shows and SqliteStatementRuns fall back to, so
                // the client and the probe open the same file as the driver. The file name differs
                // from the native path's, so both can use one directory without sharing a
                // database.
                return "Driver={SQLite3};Database=" + dir + "/contract-odbc.db;";
            },
            {
                {"integer", "42", ado::adInteger, 4, "42", K::Integer},
                {"bigint", "9000000000", ado::adBigInt, 8, "9000000000", K::Integer},
                {"smallint", "-7", ado::adSmallInt, 2, "-7", K::Integer},
                // The driver calls every floating type SQL_DOUBLE, numeric(10,2) included.
                {"real", "0.1", ado::adDouble, 8, "0.1", K::Real},
                {"double", "2.5e-300", ado::adDouble, 8, "2.5e-300", K::Real},
                {"numeric(10,2)", "12.5", ado::adDouble, 8, "12.5", K::Real},
                {"varchar(30)", "'h\xC3\xA9llo \xF0\x9F\x98\x80'", ado::adVarChar, 30,
                 "h\xC3\xA9llo \xF0\x9F\x98\x80", K::Text},
                {"char(5)", "'ab'", ado::adVarChar, 5, "ab", K::Text},
                {"text", "'long text'", ado::adLongVarChar, 65536, "long text", K::Text},
                {"date", "'2026-12-21'", ado::adDBDate, 6, "2026-12-21", K::Text},
                {"time", "'23:20:17'", ado::adDBTime, 6, "23:20:17", K::Text},
                {"timestamp", "'2026-12-21 23:20:17'", ado::adDBTimeStamp, 16,
                 "2026-12-21 23:20:17", K::Text},
                {"boolean", "1", ado::adBoolean, 2, "True", K::Boolean},
                {"boolean", "0", ado::adBoolean, 2, "False", K::Boolean},
                {"blob", "x'DEADBEEF00'", ado::adBinary, 255, "0xDEADBEEF00", K::Binary},
                {"integer", "NULL", ado::adInteger, 4, "NULL", K::Null},
                {"text", "NULL", ado::adLongVarChar, 65536, "NULL", K::Null},
                // The driver describes an expression as text.
                {"", "1+1", ado::adVarChar, 255, "2", K::Text},
                {"", "count(*)", ado::adVarChar, 255, "2", K::Text},
            },
            ado::adVarChar,
            false,
            {
                {"zero byte in a text", "a",
                 "the SQLite3 driver keeps a text as a C string, ended at its first zero byte"},
            },
        },
        {
            // psqlODBC's Unicode driver, through the DSN of the test configuration.
            "OdbcPostgreSQL",
            Layer::Odbc,
            &PostgresEngine(),
            true,
            [](const std::string&) { return "DSN=" + Env("TARVOLENT_ODBC_PG_DSN") + ";"; },
            {
                {"integer", "42", ado::adInteger, 4, "42", K::Integer},
                {"bigint", "-9000000000", ado::adBigInt, 8, "-9000000000", K::Integer},
                {"smallint", "-7", ado::adSmallInt, 2, "-7", K::Integer},
                {"real", "0.1", ado::adSingle, 4, "0.1", K::Real},
                {"double precision", "0.1", ado::adDouble, 8, "0.1", K::Real},
                {"double precision", "1e300", ado::adDouble, 8, "1e+300", K::Real},
                {"numeric(10,2)", "12.5", ado::adNumeric, 10, "12.50", K::Text},
                {"varchar(30)", "'h\xC3\xA9llo \xF0\x9F\x98\x80'", ado::adVarWChar, 30,
                 "h\xC3\xA9llo \xF0\x9F\x98\x80", K::Text},
                {"char(5)", "'ab'", ado::adWChar, 5, "ab   ", K::Text},
                {"text", "'long text'", ado::adLongVarWChar, 8190, "long text", K::Text},
                {"date", "'2026-12-21'", ado::adDBDate, 6, "2026-12-21", K::Text},
                {"time", "'23:20:17'", ado::adDBTime, 6, "23:20:17", K::Text},
                {"timestamp", "'2026-12-21 23:20:17'", ado::adDBTimeStamp, 16,
                 "2026-12-21 23:20:17", K::Text},
                {"timestamp", "'2026-12-21 23:20:17.25'", ado::adDBTimeStamp, 16,
                 "2026-12-21 23:20:17.25", K::Text},
                // psqlODBC hands booleans out as text unless the string says BoolsAsChar=0,
                // which the provider adds.
                {"boolean", "true", ado::adBoolean, 2, "True", K::Boolean},
                {"boolean", "false", ado::adBoolean, 2, "False", K::Boolean},
                {"bytea", "'\\xDEADBEEF00'", ado::adLongVarBinary, kLong, "0xDEADBEEF00",
                 K::Binary},
                // The driver's text of a GUID.
                {"uuid", "'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11'", ado::adGUID, 16,
                 "A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11", K::Text},
                {"integer", "NULL", ado::adInteger, 4, "NULL", K::Null},
                {"", "1+1", ado::adInteger, 4, "2", K::Integer},
                {"", "count(*)", ado::adBigInt, 8, "2", K::Integer},
            },
            ado::adVarWChar,
            true,
            PsqlodbcDeviations(),
        },
        {
            // psqlODBC's ANSI driver: no wide entry points, text in the client encoding (UTF8).
            "OdbcPostgreSQLAnsi",
            Layer::Odbc,
            &PostgresEngine(),
            true,
            [](const std::string&) { return "DSN=" + Env("TARVOLENT_ODBC_PG_ANSI_DSN") + ";"; },
            {
                {"integer", "42", ado::adInteger, 4, "42", K::Integer},
                {"bigint", "-9000000000", ado::adBigInt, 8, "-9000000000", K::Integer},
                {"smallint", "-7", ado::adSmallInt, 2, "-7", K::Integer},
                {"real", "0.1", ado::adSingle, 4, "0.1", K::Real},
                {"double precision", "0.1", ado::adDouble, 8, "0.1", K::Real},
                {"double precision", "1e300", ado::adDouble, 8, "1e+300", K::Real},
                {"numeric(10,2)", "12.5", ado::adNumeric, 10, "12.50", K::Text},
                {"varchar(30)", "'h\xC3\xA9llo \xF0\x9F\x98\x80'", ado::adVarChar, 30,
                 "h\xC3\xA9llo \xF0\x9F\x98\x80", K::Text},
                {"char(5)", "'ab'", ado::adChar, 5, "ab   ", K::Text},
                {"text", "'long text'", ado::adLongVarChar, 8190, "long text", K::Text},
                {"date", "'2026-12-21'", ado::adDBDate, 6, "2026-12-21", K::Text},
                {"time", "'23:20:17'", ado::adDBTime, 6, "23:20:17", K::Text},
                {"timestamp", "'2026-12-21 23:20:17'", ado::adDBTimeStamp, 16,
                 "2026-12-21 23:20:17", K::Text},
                {"timestamp", "'2026-12-21 23:20:17.25'", ado::adDBTimeStamp, 16,
                 "2026-12-21 23:20:17.25", K::Text},
                {"boolean", "true", ado::adBoolean, 2, "True", K::Boolean},
                {"boolean", "false", ado::adBoolean, 2, "False", K::Boolean},
                {"bytea", "'\\xDEADBEEF00'", ado::adLongVarBinary, kLong, "0xDEADBEEF00",
                 K::Binary},
                {"uuid", "'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11'", ado::adGUID, 16,
                 "A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11", K::Text},
                {"integer", "NULL", ado::adInteger, 4, "NULL", K::Null},
                {"", "1+1", ado::adInteger, 4, "2", K::Integer},
                {"", "count(*)", ado::adBigInt, 8, "2", K::Integer},
            },
            ado::adVarChar,
            true,
            PsqlodbcDeviations(),
        },
        {
            // MariaDB Connector/ODBC (Unicode), through the DSN of the test configuration,
            // logged in over TCP with the run's own password.
            "OdbcMariaDB",
            Layer::Odbc,
            &MariaDbEngine(),
            true,
            [](const std::string&) {
                // The braces around the password keep a semicolon in it from ending the value.
                // MariaDbStatementRuns opens its observer with a string it is given, so this one
                // must carry the full login.
                return "DSN=" + Env("TARVOLENT_ODBC_MARIADB_DSN") +
                       ";UID=" + Env("TARVOLENT_MARIADB_USER") + ";PWD={" +
                       Env("TARVOLENT_MARIADB_PASSWORD") + "};";
            },
            {
                {"int", "42", ado::adInteger, 4, "42", K::Integer},
                {"bigint", "-9000000000", ado::adBigInt, 8, "-9000000000", K::Integer},
                {"smallint", "-7", ado::adSmallInt, 2, "-7", K::Integer},
                {"float", "0.1", ado::adSingle, 4, "0.1", K::Real},
                {"double", "0.1", ado::adDouble, 8, "0.1", K::Real},
                {"decimal(10,2)", "12.5", ado::adNumeric, 10, "12.50", K::Text},
                {"varchar(30)", "'h\xC3\xA9llo \xF0\x9F\x98\x80'", ado::adVarWChar, 30,
                 "h\xC3\xA9llo \xF0\x9F\x98\x80", K::Text},
                {"char(5)", "'ab'", ado::adWChar, 5, "ab", K::Text},
                {"text", "'long text'", ado::adLongVarWChar, 65535, "long text", K::Text},
                {"date", "'2026-12-21'", ado::adDBDate, 6, "2026-12-21", K::Text},
                {"time", "'23:20:17'", ado::adDBTime, 6, "23:20:17", K::Text},
                {"datetime", "'2026-12-21 23:20:17'", ado::adDBTimeStamp, 16, "2026-12-21 23:20:17",
                 K::Text},
                {"blob", "x'DEADBEEF00'", ado::adLongVarBinary, 65535, "0xDEADBEEF00", K::Binary},
                {"int", "NULL", ado::adInteger, 4, "NULL", K::Null},
                {"", "1+1", ado::adInteger, 4, "2", K::Integer},
                {"", "count(*)", ado::adBigInt, 8, "2", K::Integer},
            },
            ado::adVarWChar,
            true,
        },
    };
    return paths;
}

// Only the native SQLite row has needsServers false. OdbcSQLite works on a file, yet its flag is
// true, so it is absent here. The rows are copied in table order, while their engine pointers
// still lead to the shared engines.
std::vector<ProviderPath> LocalProviderPaths() {
    std::vector<ProviderPath> out;
    for (const auto& path : ProviderPaths()) {
        if (!path.needsServers) out.push_back(path);
    }
    return out;
}

// The complement of LocalProviderPaths: a row falls into exactly one of the two lists, so a new
// path needs only its flag to land in the right one.
std::vector<ProviderPath> ServerProviderPaths() {
    std::vector<ProviderPath> out;
    for (const auto& path : ProviderPaths()) {
        if (path.needsServers) out.push_back(path);
    }
    return out;
}

}  // namespace test_support
