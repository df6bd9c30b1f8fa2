// The ODBC provider's own behaviour against the real drivers (the SQLite3 ODBC driver and
// psqlODBC): row arrays, the string for the driver manager and connecting. What every
// provider does is in the provider contract (tests/contract).
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ado/ado.h"
#include "ado/providers/odbc_connect.h"
#include "ado/providers/providers.h"
#include "support/provider_paths.h"
#include "support/test_support.h"

namespace {

using ado::Connection;
using ado::ConnectionPtr;
using ado::DataAccessError;
using ado::RecordsetPtr;
using test_support::Env;
using test_support::UniqueName;

ConnectionPtr Open(const std::string& connectionString, const std::string& user = "",
                   const std::string& password = "") {
    auto connection = Connection::Create();
    connection->Open(connectionString, user, password);
    return connection;
}

RecordsetPtr Exec(const ConnectionPtr& connection, const std::string& sql) {
    return connection->Execute(sql, nullptr, ado::adCmdUnspecified);
}

std::string Text(const RecordsetPtr& rs, long column) {
    std::string out;
    rs->GetFields().Item(column).AppendText(out);
    return out;
}

// The error a statement raises; fails the test when it raises none.
DataAccessError ErrorOf(const ConnectionPtr& connection, const std::string& sql) {
    try {
        auto rs = Exec(connection, sql);
        if (rs->IsOpen()) rs->IsEOF();
    } catch (const DataAccessError& e) {
        return e;
    }
    ADD_FAILURE() << "no error from: " << sql;
    return DataAccessError(0, "");
}

// An environment variable set for a scope, then as it was.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

// The files mapped into this process now.
std::set<std::string> MappedFiles() {
    std::set<std::string> files;
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        const auto slash = line.find('/');
        if (slash != std::string::npos) files.insert(line.substr(slash));
    }
    return files;
}

// A file by its real path, as the maps show it.
std::string Real(const std::filesystem::path& path) {
    std::error_code error;
    const auto real = std::filesystem::canonical(path, error);
    return error ? path.string() : real.string();
}

// The directory of the driver manager's library (libodbc.so.2) as this process mapped it.
std::filesystem::path ManagerDirectory() {
    for (const std::string& file : MappedFiles()) {
        const std::filesystem::path path(file);
        if (path.filename().string().starts_with("libodbc.so")) return path.parent_path();
    }
    ADD_FAILURE() << "libodbc.so is not mapped";
    return {};
}

// A table on the shared server, dropped at the end of the test.
class ScratchTable {
  public:
    ScratchTable(ConnectionPtr connection, const std::string& stem)
        : connection_(std::move(connection)), name_(UniqueName(stem)) {}
    ~ScratchTable() {
        try {
            // A plain name, the same unquoted in every engine's SQL.
            Exec(connection_, "DROP TABLE " + name_);
        } catch (const DataAccessError&) {
            // The test may not have created it.
        }
    }
    const std::string& name() const { return name_; }

  private:
    ConnectionPtr connection_;
    std::string name_;
};

// A connection through each ODBC road of the provider rows.
class OdbcPath : public testing::TestWithParam<test_support::ProviderPath> {
  protected:
    void SetUp() override {
        REQUIRE_TEST_SERVERS();
        connection_ = Open(GetParam().connection(dir_.path().string()));
    }
    test_support::TempDir dir_;
    ConnectionPtr connection_;
};

std::vector<test_support::ProviderPath> OdbcPaths() {
    std::vector<test_support::ProviderPath> out;
    for (const auto& path : test_support::ProviderPaths()) {
        if (path.layer == test_support::Layer::Odbc) out.push_back(path);
    }
    return out;
}

// Rows come a row array at a time into bound buffers (psqlODBC), or one row at a time into
// them (the SQLite3 driver, which allows no SQLGetData within a row array). Whatever the
// buffers hold, every value reads as when the driver hands it out value by value:
// values longer than their buffer (a declared size SQLite does not keep, long text, binary),
// NULL in every bound column, and rows across several row arrays.
TEST_P(OdbcPath, BlockFetchReadsAsValueByValue) {
    const bool sqlite = GetParam().engine == &test_support::SqliteEngine();
    const bool mariaDb = GetParam().engine == &test_support::MariaDbEngine();
    ScratchTable table(connection_, "odbc_block");
    Exec(connection_, "CREATE TABLE " + table.name() +
                          " (id integer, short varchar(5), note text, amount numeric(12,2), "
                          "real_value double precision, bytes " +
                          (sqlite    ? "blob"
                           : mariaDb ? "longblob"
                                     : "bytea") +
                          ", day date)");
    const int rows = 700;  // more than two row arrays
    const std::string longText = sqlite ? "printf('%.*c', 300 + id, 'L')" : "repeat('L', 300 + id)";
    const std::string blob = sqlite    ? "zeroblob(200 + id)"
                             : mariaDb ? "repeat(x'ab', 200 + id)"
                                       : "decode(repeat('ab', 200 + id), 'hex')";
    const std::string series =
        sqlite ? "WITH RECURSIVE c(id) AS (SELECT 1 UNION ALL SELECT id + 1 FROM c WHERE id < " +
                     std::to_string(rows) + ") SELECT "
               : "SELECT ";
    const std::string from =
        sqlite    ? " FROM c"
        : mariaDb ? " FROM (SELECT seq AS id FROM seq_1_to_" + std::to_string(rows) + ") AS c"
                  : " FROM generate_series(1, " + std::to_string(rows) + ") AS id";
    const auto joined = [&](const std::string& a, const std::string& b) {
        return mariaDb ? "concat(" + a + ", " + b + ")" : a + " || " + b;
    };
    // Every seventh row is NULL throughout; every fifth has values longer than the buffers.
    const std::string pick = [&] {
        std::string p;
        auto col = [&](const std::string& value, const std::string& longer) {
            p += ", CASE WHEN id % 7 = 0 THEN NULL WHEN id % 5 = 0 THEN " + longer + " ELSE " +
                 value + " END";
        };
        p = "id";
        col(joined("'s'", "id"), sqlite ? joined("'much longer than five '", "id") : "'short'");
        col(joined("'n\xC3\xB6te \xF0\x9F\x98\x80 '", "id"), joined(longText, "'\xC3\xA9'"));
        col("id * 1.25", "id * 1.25");
        col("id / 8.0", "id / 8.0");
        col(sqlite || mariaDb ? "x'00ff'" : "decode('00ff', 'hex')", blob);
        col(sqlite ? "'2024-01-02'" : "date '2024-01-02'",
            sqlite ? "'2024-12-31'" : "date '2024-12-31'");
        return p;
    }();
    Exec(connection_, "INSERT INTO " + table.name() + " " + series + pick + from);

    auto readAll = [&](const ConnectionPtr& connection) {
        std::vector<std::string> out;
        auto rs = Exec(connection, "SELECT * FROM " + table.name() + " ORDER BY id");
        auto fields = rs->GetFields();
        while (!rs->IsEOF()) {
            std::string line;
            for (long i = 0; i < fields.Count(); ++i) {
                fields.Item(i).AppendText(line);
                line += '|';
            }
            line += rs->GetFields().Item(2L).Value().ToText();  // a value read a second time
            out.push_back(line);
            rs->MoveNext();
        }
        return out;
    };
    const std::vector<std::string> block = readAll(connection_);
    ado::detail::SetOdbcRowArraySize(1);  // bound buffers, one row a fetch
    const std::vector<std::string> oneRow = readAll(connection_);
    ado::detail::SetOdbcRowArraySize(0);  // value by value
    const std::vector<std::string> single = readAll(connection_);
    // Text as wide text, where the driver has the wide calls, in a row array and value by value.
    ado::detail::SetOdbcWideTextAlways(true);
    auto wide = Open(GetParam().connection(dir_.path().string()));
    const std::vector<std::string> wideSingle = readAll(wide);
    ado::detail::SetOdbcRowArraySize(ado::detail::kOdbcRowArraySize);
    const std::vector<std::string> wideBlock = readAll(wide);
    ado::detail::SetOdbcWideTextAlways(false);
    ASSERT_EQ(block.size(), static_cast<std::size_t>(rows));
    EXPECT_EQ(block, single);
    EXPECT_EQ(oneRow, single);
    EXPECT_EQ(wideSingle, single);
    EXPECT_EQ(wideBlock, single);
    EXPECT_EQ(block[6].substr(0, 2), "7|");
    EXPECT_NE(block[6].find("|NULL|NULL|"), std::string::npos) << block[6];
    EXPECT_NE(block[4].find(std::string(305, 'L')), std::string::npos);
    if (sqlite) {
        EXPECT_NE(block[4].find("|much longer than five 5|"), std::string::npos);
    }
}

// In a locale whose decimal point is a comma (the window takes the user's locale), numbers
// still read as stored: psqlODBC writes them with the locale's point, which the provider
// turns back.
TEST_P(OdbcPath, NumbersReadAsStoredInALocaleWithADecimalComma) {
    test_support::TempDir locales;
    std::string output;
    ASSERT_EQ(test_support::RunProgram(
                  {"localedef", "-i", "de_DE", "-f", "UTF-8", locales.File("de_DE.UTF-8")}, output),
              0);
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    ::setenv("LOCPATH", locales.path().c_str(), 1);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    const bool sqlite = GetParam().engine == &test_support::SqliteEngine();
    const bool mariaDb = GetParam().engine == &test_support::MariaDbEngine();
    std::vector<std::string> texts;
    try {
        auto rs = Exec(connection_, sqlite    ? "SELECT 0.1, 12.5, 8.049122e+11"
                                    : mariaDb ? "SELECT CAST(0.1 AS double), CAST(12.5 AS "
                                                "decimal(10,2)), 8.049122e+11"
                                              : "SELECT 0.1::float8, 12.5::numeric(10,2), "
                                                "8.049122e+11::real");
        for (long i = 0; i < 3 && !rs->IsEOF(); ++i) texts.push_back(Text(rs, i));
    } catch (const DataAccessError& e) {
        ADD_FAILURE() << e.Description();
    }
    // The locale goes back before anything can fail, so later tests read numbers as before.
    std::setlocale(LC_NUMERIC, before.c_str());
    ::unsetenv("LOCPATH");
    EXPECT_EQ(texts, (std::vector<std::string>{"0.1", sqlite ? "12.5" : "12.50",
                                               sqlite ? "804912200000.0" : "804912200000"}));
}

// A driver's message reads as the driver wrote it, a name in it too, in the C locale and in a
// UTF-8 one (the window takes the user's). For a driver without wide calls the driver manager
// keeps the message as UCS-2; a character beyond the first plane in it made the manager widen
// it byte by byte, and in a UTF-8 locale the whole message came back double-encoded.
TEST_P(OdbcPath, AMessageReadsAsTheDriverWroteItInEveryLocale) {
    const std::string name = UniqueName(
        "missing_t\xC3\xA4"
        "ble_" +
        GetParam().engine->nameCharacter);
    const std::string quote(1, GetParam().engine->quote);
    const std::string before = std::setlocale(LC_CTYPE, nullptr);
    for (const char* locale : {"C", "C.UTF-8"}) {
        SCOPED_TRACE(locale);
        ASSERT_NE(std::setlocale(LC_CTYPE, locale), nullptr);
        std::string message;
        try {
            // The driver manager chooses its conversion when the connection opens.
            auto connection = Open(GetParam().connection(dir_.path().string()));
            message = ErrorOf(connection, "SELECT * FROM " + quote + name + quote).Description();
        } catch (const DataAccessError& e) {
            message = "connect failed: " + e.Description();
        }
        // The locale goes back before anything can fail, so later tests read as before.
        std::setlocale(LC_CTYPE, before.c_str());
        EXPECT_NE(message.find(name), std::string::npos) << message;
    }
}

// A read of the record limit reads no further ahead than the limit and one more row: here the
// 500th row fails, and 70 rows read without a fault (psqlODBC would fetch 2,000 rows at once).
TEST_P(OdbcPath, AReadOfTheLimitReadsNoFurtherThanIt) {
    const bool sqlite = GetParam().engine == &test_support::SqliteEngine();
    const bool mariaDb = GetParam().engine == &test_support::MariaDbEngine();
    const std::string sql =
        sqlite    ? "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < "
                    "100000) SELECT CASE WHEN n < 500 THEN n ELSE abs(-9223372036854775807 - 1) "
                    "END AS v FROM c"
        : mariaDb ? "SELECT CASE WHEN seq < 500 THEN seq ELSE 18446744073709551615 + seq END AS v "
                    "FROM seq_1_to_100000"
                  : "SELECT CASE WHEN n < 500 THEN n ELSE 1 / (n - n) END AS v FROM "
                    "generate_series(1, 100000) AS c(n)";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        auto rs = connection_->Execute(sql, nullptr, ado::adCmdUnspecified, 71);
        for (int row = 1; row <= 70; ++row) {
            ASSERT_FALSE(rs->IsEOF());
            ASSERT_EQ(Text(rs, 0), std::to_string(row));
            rs->MoveNext();
        }
        EXPECT_FALSE(rs->IsEOF());
        rs->Close();
    }
    // Read without the limit, the statement meets its fault; psqlODBC meets it within the
    // first 70 rows, as it fetches 2,000 at once.
    int read = 0;
    try {
        auto rs = Exec(connection_, sql);
        for (; !rs->IsEOF(); rs->MoveNext()) ++read;
        ADD_FAILURE() << "no fault after " << read << " rows";
    } catch (const DataAccessError& e) {
        EXPECT_EQ(e.Code(), ado::kErrInCommand) << e.Description();
    }
    if (sqlite) {
        EXPECT_EQ(read, 499);
    } else {
        EXPECT_LT(read, 70);
    }
}

// Between the fetches of an open result the driver runs nothing, so a Stop then changes
// nothing: the driver manager would take a cancel there as closing the cursor, and the next
// fetch would fail with "Function sequence error".
TEST_P(OdbcPath, ACancelBetweenFetchesLeavesTheResultReadable) {
    auto rs = Exec(connection_, "SELECT 1 AS n UNION ALL SELECT 2 UNION ALL SELECT 3");
    ASSERT_FALSE(rs->IsEOF());
    EXPECT_EQ(Text(rs, 0), "1");
    connection_->Cancel();
    rs->MoveNext();
    ASSERT_FALSE(rs->IsEOF());
    EXPECT_EQ(Text(rs, 0), "2");
    connection_->Cancel();
    auto next = Exec(connection_, "SELECT 7");
    ASSERT_FALSE(next->IsEOF());
    EXPECT_EQ(Text(next, 0), "7");
}

// The SQLite3 driver runs one SELECT a text: it refuses a text in which a SELECT follows
// another statement, and the layer passes its refusal on as an error of the command.
TEST(OdbcSqlite3Driver, RefusesASelectAfterAnotherStatement) {
    REQUIRE_TEST_SERVERS();
    test_support::TempDir dir;
    auto connection = Open("Driver={SQLite3};Database=" + dir.File("one.db"));
    DataAccessError e = ErrorOf(connection, "SELECT 1; SELECT 2");
    EXPECT_EQ(e.Code(), ado::kErrInCommand);
    EXPECT_NE(e.Description().find("only one SQL statement allowed"), std::string::npos)
        << e.Description();
    auto rs = Exec(connection, "SELECT 7");
    ASSERT_FALSE(rs->IsEOF());
    EXPECT_EQ(Text(rs, 0), "7");
}

INSTANTIATE_TEST_SUITE_P(Drivers, OdbcPath, testing::ValuesIn(OdbcPaths()),
                         [](const auto& info) { return info.param.name; });

// --- Connecting ----------------------------------------------------------------------------

TEST(OdbcConnectTest, FailuresRaiseUnspecifiedWithDriverText) {
    REQUIRE_TEST_SERVERS();
    struct FailureCase {
        std::string connectionString;
        std::string text;
    };
    const FailureCase cases[] = {
        {"DSN=" + UniqueName("NoSuchDsn"), "Data source name not found"},
        {"Provider=ODBC;Data Source=" + UniqueName("NoSuchDsn") + ";",
         "Data source name not found"},
        {"Driver={" + UniqueName("NoSuchDriver") + "};Database=x.db", "Can't open lib"},
        // Nothing listens there.
        {"Driver={PostgreSQL Unicode};Servername=127.0.0.1;Port=1;Database=tarvolent_test",
         "connect"},
    };
    for (const auto& c : cases) {
        try {
            Open(c.connectionString);
            ADD_FAILURE() << "opened: " << c.connectionString;
        } catch (const DataAccessError& e) {
            EXPECT_EQ(e.Code(), ado::kErrUnspecified) << c.connectionString;
            EXPECT_NE(e.Description().find(c.text), std::string::npos) << e.Description();
        }
    }
}

TEST(OdbcConnectTest, PasswordOfOpenIsUsed) {
    REQUIRE_TEST_SERVERS();
    const std::string string =
        "Driver={PostgreSQL Unicode};Servername=127.0.0.1;Port=" + Env("TARVOLENT_PG_PORT") +
        ";Database=tarvolent_test";
    const std::string user = Env("TARVOLENT_PG_USER");
    try {
        Open(string, user, Env("TARVOLENT_PG_PASSWORD") + "-wrong");
        ADD_FAILURE() << "a wrong password connected";
    } catch (const DataAccessError& e) {
        EXPECT_EQ(e.Code(), ado::kErrUnspecified);
        EXPECT_NE(e.Description().find("password authentication failed"), std::string::npos)
            << e.Description();
    }
    // The right one, given to Open, replaces what the string says.
    auto connection = Open(string + ";UID=nobody;PWD=nothing", user, Env("TARVOLENT_PG_PASSWORD"));
    auto rs = Exec(connection, "SELECT current_user");
    ASSERT_FALSE(rs->IsEOF());
    EXPECT_EQ(Text(rs, 0), user);
}

TEST(OdbcConnectTest, ConnectionStringForms) {
    REQUIRE_TEST_SERVERS();
    test_support::TempDir dir;
    const std::string dsn = Env("TARVOLENT_ODBC_SQLITE_DSN");
    const std::string forms[] = {
        "Provider=MSDASQL;Data Source=" + dsn + ";",
        "Provider=ODBC;Data Source=" + dsn + ";",
        "DSN=" + dsn,
        "Driver={SQLite3};Database=" + dir.File("driver string.db"),
    };
    for (const auto& form : forms) {
        auto connection = Open(form);
        auto rs = Exec(connection, "SELECT 'hi'");
        ASSERT_FALSE(rs->IsEOF()) << form;
        EXPECT_EQ(Text(rs, 0), "hi") << form;
        connection->Close();
    }
}

// The string handed to the driver manager carries the driver's streaming option, unless the
// string already decides it.
TEST(OdbcConnectTest, StreamingOptionAdded) {
    REQUIRE_TEST_SERVERS();
    struct StringCase {
        std::string given;
        std::vector<std::string> has;
        std::vector<std::string> hasNot;
    };
    const std::string pgDsn = "DSN=" + Env("TARVOLENT_ODBC_PG_DSN");
    const std::string sqliteDsn = "DSN=" + Env("TARVOLENT_ODBC_SQLITE_DSN");
    const StringCase cases[] = {
        {pgDsn, {"UseDeclareFetch=1", "Fetch=2000", "BoolsAsChar=0"}, {}},
        {pgDsn + ";BoolsAsChar=1", {"BoolsAsChar=1"}, {"BoolsAsChar=0"}},
        {sqliteDsn, {"StepAPI=1"}, {"UseDeclareFetch"}},
        {"Driver={SQLite3};Database=/tmp/x.db", {"StepAPI=1"}, {}},
        {"Driver={PostgreSQL Unicode};Servername=127.0.0.1;Fetch=500",
         {"UseDeclareFetch=1", "Fetch=500"},
         {"Fetch=2000"}},
        {pgDsn + ";UseDeclareFetch=0", {"UseDeclareFetch=0"}, {"UseDeclareFetch=1"}},
        {"driver={SQLite3};stepapi=0", {"stepapi=0"}, {"StepAPI=1"}},
        // Driver named by its library path.
        {"Driver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so;Database=/tmp/x.db",
         {"StepAPI=1"},
         {}},
        {"Driver={SomeOtherDriver};Database=x", {}, {"StepAPI", "UseDeclareFetch"}},
    };
    for (const auto& c : cases) {
        std::string built = ado::detail::OdbcConnectionString(c.given, "", "");
        for (const auto& part : c.has) {
            EXPECT_NE(built.find(part), std::string::npos) << c.given << " -> " << built;
        }
        for (const auto& part : c.hasNot) {
            EXPECT_EQ(built.find(part), std::string::npos) << c.given << " -> " << built;
        }
    }
}

// A DSN that decides the option itself keeps its choice; the driver is found through the DSN
// whatever the driver's name in the configuration.
TEST(OdbcConnectTest, StreamingOptionOfTheDsnWins) {
    REQUIRE_TEST_SERVERS();
    test_support::TempDir dir;
    const std::string ini = dir.File("odbc.ini");
    {
        std::ofstream out(ini);
        out << "[Decided]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n"
               "Database=/tmp/x.db\nStepAPI=0\n\n"
               "[Undecided]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n"
               "Database=/tmp/x.db\n";
    }
    const std::string saved = Env("ODBCINI");
    ::setenv("ODBCINI", ini.c_str(), 1);
    const std::string decided = ado::detail::OdbcConnectionString("DSN=Decided", "", "");
    const std::string undecided = ado::detail::OdbcConnectionString("DSN=Undecided", "", "");
    ::setenv("ODBCINI", saved.c_str(), 1);
    EXPECT_EQ(decided, "DSN=Decided");
    EXPECT_EQ(undecided, "DSN=Undecided;StepAPI=1");
}

// MariaDB's driver gets text as utf8mb4 (its default is the server's character set, which
// turns other characters into "?") and runs each statement of a text, unless the string or
// its DSN says otherwise.
TEST(OdbcConnectTest, MariaDbGetsUtf8mb4AndSeveralStatementsUnlessSet) {
    REQUIRE_TEST_SERVERS();
    const std::string dsn = "DSN=" + Env("TARVOLENT_ODBC_MARIADB_DSN");
    EXPECT_EQ(ado::detail::OdbcConnectionString(dsn, "", ""),
              dsn + ";CHARSET=utf8mb4;OPTIONS=67108864");
    EXPECT_EQ(ado::detail::OdbcConnectionString(dsn + ";CHARSET=latin1;OPTIONS=0", "", ""),
              dsn + ";CHARSET=latin1;OPTIONS=0");
}

TEST(OdbcConnectTest, UserAndPasswordReplacePairs) {
    REQUIRE_TEST_SERVERS();
    std::string built =
        ado::detail::OdbcConnectionString("DSN=Sales;UID=scott;PWD=tiger", "alice", "se;cr}et");
    EXPECT_EQ(built.find("scott"), std::string::npos) << built;
    EXPECT_EQ(built.find("tiger"), std::string::npos) << built;
    EXPECT_NE(built.find("UID=alice"), std::string::npos) << built;
    // Braced, so a password cannot add pairs of its own.
    EXPECT_NE(built.find("PWD={se;cr}}et}"), std::string::npos) << built;
    // Nothing given: the string's own pairs stay.
    built = ado::detail::OdbcConnectionString("DSN=Sales;UID=scott;PWD=tiger", "", "");
    EXPECT_NE(built.find("UID=scott"), std::string::npos) << built;
    EXPECT_NE(built.find("PWD=tiger"), std::string::npos) << built;
}

// Debian's odbcinst.ini names its drivers without a directory ("Driver=libsqlite3odbc.so"),
// which the driver manager finds in its drivers' directory. The layer looks at that very
// library: the SQLite3 driver has no wide calls, and text sent through them would reach it
// converted by the driver manager, which cuts a character beyond the first plane at its first
// half ("x\xF0\x9F\x98\x80" became "x=").
TEST(OdbcConnectTest, ADriverNamedWithoutADirectoryIsTheOneTheDriverManagerLoads) {
    using ado::detail::OdbcDriverLibrary;
    for (const char* name : {"libsqlite3odbc.so", "psqlodbca.so", "psqlodbcw.so"}) {
        SCOPED_TRACE(name);
        const std::string path = OdbcDriverLibrary(std::string("Driver=") + name + ";");
        EXPECT_EQ(path.front(), '/') << path;
        EXPECT_TRUE(std::ifstream(path).good()) << path;
    }
    test_support::TempDir dir;
    auto connection = Open("Driver=libsqlite3odbc.so;Database=" + dir.File("bare.db") + ";");
    const std::string text = "x\xF0\x9F\x98\x80 t\xC3\xA4";
    auto rs = Exec(connection, "SELECT '" + text + "'");
    ASSERT_FALSE(rs->IsEOF());
    EXPECT_EQ(Text(rs, 0), text);
    const std::string missing = "missing_\xF0\x9F\x98\x80";
    const std::string message =
        ErrorOf(connection, "SELECT * FROM \"" + missing + "\"").Description();
    EXPECT_NE(message.find(missing), std::string::npos) << message;
    // The library looked at is the one the driver manager loaded.
    std::ifstream maps("/proc/self/maps");
    const std::string loaded((std::istreambuf_iterator<char>(maps)), {});
    char* resolved = ::realpath(OdbcDriverLibrary("Driver=libsqlite3odbc.so;").c_str(), nullptr);
    ASSERT_NE(resolved, nullptr);
    EXPECT_NE(loaded.find(resolved), std::string::npos) << resolved;
    std::free(resolved);
}

// A driver named without a directory is looked for where the driver manager's loader looks,
// in its order: the drivers' directory, LTDL_LIBRARY_PATH, LD_LIBRARY_PATH (both as they stand
// at the connect), beside the manager. Each case connects through the name, and the file the
// driver manager then holds must be the one the layer looked at: only then does the SQLite3
// driver, which has no wide calls, get its text whole. The copies are that driver, under
// names no other case loads: the driver manager keeps a library by its name for the process.
TEST(OdbcConnectTest, ABareDriverNameIsTheFileTheDriverManagerLoadsWhereverItLies) {
    namespace fs = std::filesystem;
    using ado::detail::OdbcDriverLibrary;
    test_support::TempDir dir;
    const fs::path ltdl = dir.path() / "ltdl";
    const fs::path ld = dir.path() / "ld";
    fs::create_directories(ltdl);
    fs::create_directories(ld);
    const fs::path manager = ManagerDirectory();
    const fs::path sqliteDriver = manager / "odbc" / "libsqlite3odbc.so";
    const std::string stem = UniqueName("libtarvolent_driver");
    const std::string onLd = stem + "_ld.so";
    const std::string onBoth = stem + "_both.so";
    struct Case {
        std::string name;
        std::vector<fs::path> copies;
        fs::path loaded;
        bool driver;
    };
    const Case cases[] = {
        // Beside the manager and not in its drivers' directory (no driver: the connect fails,
        // and the manager keeps the library loaded).
        {"libodbccr.so.2", {}, manager / "libodbccr.so.2", false},
        // Through the variables only, which the program's own loader never looks at here.
        {onLd, {ld / onLd}, ld / onLd, true},
        {onBoth, {ld / onBoth, ltdl / onBoth}, ltdl / onBoth, true},
        // The variables come before the system's directory, after the drivers' one.
        {"libodbcinst.so.2", {ld / "libodbcinst.so.2"}, ld / "libodbcinst.so.2", true},
        {"libsqlite3odbc.so",
         {ld / "libsqlite3odbc.so", ltdl / "libsqlite3odbc.so"},
         sqliteDriver,
         true},
    };
    ScopedEnv ltdlPath("LTDL_LIBRARY_PATH", ltdl.string() + "::/tarvolent-no-such-dir");
    ScopedEnv ldPath("LD_LIBRARY_PATH", "/tarvolent-no-such-dir:" + ld.string());
    const std::string text = "x\xF0\x9F\x98\x80 t\xC3\xA4";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const fs::path& copy : c.copies) fs::copy_file(sqliteDriver, copy);
        const std::string odbcString = "Driver=" + c.name + ";Database=" + dir.File("bare.db");
        EXPECT_EQ(Real(OdbcDriverLibrary(odbcString)), Real(c.loaded));
        try {
            auto connection = Open(odbcString);
            EXPECT_TRUE(c.driver);
            EXPECT_EQ(MappedFiles().count(Real(c.loaded)), 1u);
            auto rs = Exec(connection, "SELECT '" + text + "'");
            ASSERT_FALSE(rs->IsEOF());
            EXPECT_EQ(Text(rs, 0), text);
        } catch (const DataAccessError& e) {
            EXPECT_FALSE(c.driver) << e.Description();
            EXPECT_EQ(MappedFiles().count(Real(c.loaded)), 1u);
        }
    }
}

// A library named with a directory is taken as it stands, even where the drivers' directory
// holds a file of its name, and so is one found nowhere: the driver manager then fails the
// connect naming it, instead of the layer choosing another. A DSN (odbc.ini) names its driver
// by a section of odbcinst.ini or a full path: a bare library name there is no driver to the
// driver manager.
TEST(OdbcConnectTest, ADriverLibraryWithADirectoryOrFoundNowhereIsTakenAsGiven) {
    using ado::detail::OdbcDriverLibrary;
    test_support::TempDir dir;
    const std::filesystem::path manager = ManagerDirectory();
    const std::string placed = (manager / "odbc" / "psqlodbcw.so").string();
    const std::string missing = "/tarvolent-no-such-dir/libsqlite3odbc.so";
    const std::string nowhere = UniqueName("libtarvolent_no_such_driver") + ".so";
    {
        std::ofstream out(dir.File("odbc.ini"));
        out << "[Placed]\nDriver=" << placed << "\n\n[Missing]\nDriver=" << missing
            << "\n\n[Bare]\nDriver=libodbccr.so.2\n\n[Relative]\nDriver=odbc/psqlodbcw.so\n";
    }
    ScopedEnv configuration("ODBCINI", dir.File("odbc.ini"));
    const struct {
        std::string odbcString;
        std::string library;
    } cases[] = {
        {"Driver=" + placed, placed},
        {"Driver=" + missing, missing},
        // Relative to the working directory, where the manager opens it.
        {"Driver=odbc/libsqlite3odbc.so", "odbc/libsqlite3odbc.so"},
        {"Driver=" + nowhere, nowhere},
        {"DSN=Placed", placed},
        {"DSN=Missing", missing},
        {"DSN=Bare", ""},
        {"DSN=Relative", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.odbcString);
        EXPECT_EQ(Real(OdbcDriverLibrary(c.odbcString)), Real(c.library));
        if (std::filesystem::exists(c.library)) continue;
        // No library there: the connect fails, naming the one it was given.
        try {
            Open(c.odbcString);
            ADD_FAILURE() << "connected";
        } catch (const DataAccessError& e) {
            EXPECT_EQ(e.Code(), ado::kErrUnspecified);
            if (!c.library.empty()) {
                EXPECT_NE(e.Description().find("'" + c.library + "'"), std::string::npos)
                    << e.Description();
            }
        }
    }
}

TEST(OdbcConnectTest, DriverLibraryOfDsnAndDriverString) {
    REQUIRE_TEST_SERVERS();
    using ado::detail::OdbcDriverFamily;
    using ado::detail::OdbcDriverFamilyOfLibrary;
    using ado::detail::OdbcDriverLibrary;
    EXPECT_EQ(OdbcDriverFamilyOfLibrary(OdbcDriverLibrary("DSN=" + Env("TARVOLENT_ODBC_PG_DSN"))),
              OdbcDriverFamily::PostgreSQL);
    EXPECT_EQ(OdbcDriverFamilyOfLibrary(OdbcDriverLibrary("Driver={SQLite3}")),
              OdbcDriverFamily::SQLite3);
    EXPECT_EQ(
        OdbcDriverFamilyOfLibrary(OdbcDriverLibrary("DSN=" + Env("TARVOLENT_ODBC_MARIADB_DSN"))),
        OdbcDriverFamily::MariaDB);
    EXPECT_EQ(OdbcDriverLibrary("DSN=" + UniqueName("NoSuchDsn")), "");
    EXPECT_EQ(OdbcDriverFamilyOfLibrary("/usr/lib/odbc/psqlodbca.so"),
              OdbcDriverFamily::PostgreSQL);
    EXPECT_EQ(OdbcDriverFamilyOfLibrary("libsqlite3odbc-0.9998.so"), OdbcDriverFamily::SQLite3);
    EXPECT_EQ(OdbcDriverFamilyOfLibrary("/opt/libsqliteodbc.so"), OdbcDriverFamily::Other);
    EXPECT_EQ(OdbcDriverFamilyOfLibrary("/opt/psqlodbc-notes.txt"), OdbcDriverFamily::Other);
}

}  // namespace
