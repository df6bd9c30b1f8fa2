// The connection of the ODBC provider: the string handed to the driver manager, opening the
// connection, and what is learned of the driver then.
#include "ado/providers/odbc_connect.h"

#include <dlfcn.h>
#include <odbcinst.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "ado/connection_string.h"
#include "ado/providers/odbc_internal.h"
#include "ado/providers/providers.h"
#include "ado/variant.h"

namespace ado::detail {

namespace {

// An entry of the ODBC configuration ("odbc.ini" for DSNs, user file first, then the system
// one; "odbcinst.ini" for drivers); empty when missing.
std::string Profile(const std::string& section, const char* key, const char* file) {
    std::array<char, 4096> buffer{};
    int length = SQLGetPrivateProfileString(section.c_str(), key, "", buffer.data(),
                                            static_cast<int>(buffer.size()), file);
    if (length <= 0) return {};
    return std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
}

// A driver named in a string or a DSN is a section of odbcinst.ini, or else, as the driver
// manager takes it, the library itself.
std::string LibraryOfDriver(const std::string& driver) {
    if (driver.empty()) return {};
    if (driver.find('/') != std::string::npos) return driver;
    std::string library = Profile(driver, "Driver", "odbcinst.ini");
    return library.empty() ? driver : library;
}

// The directories of a search path in the environment, read at each connect as the driver
// manager's loader reads them.
std::vector<std::string> SearchPath(const char* variable) {
    std::vector<std::string> dirs;
    const char* value = std::getenv(variable);
    std::string_view rest = value ? value : "";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        if (colon != 0) dirs.emplace_back(rest.substr(0, colon));
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    return dirs;
}

// A library named without a directory, where the driver manager finds it, in the order its
// loader (libltdl) looks: its drivers' directory ("odbc" beside the manager, where Debian's
// packages put them and their odbcinst.ini entries name them so), the directories of
// LTDL_LIBRARY_PATH and LD_LIBRARY_PATH, the system's (beside the manager), else the
// loader's path. The program's own loader never reads LTDL_LIBRARY_PATH, and read
// LD_LIBRARY_PATH once at start: a driver found through them is looked for here.
std::string DriverLibraryPath(const std::string& library) {
    if (library.empty() || library.find('/') != std::string::npos) return library;
    std::string managerDir;
    Dl_info manager{};
    void* entry = dlsym(RTLD_DEFAULT, "SQLAllocHandle");
    if (entry && dladdr(entry, &manager) && manager.dli_fname) {
        const std::string file = manager.dli_fname;
        managerDir = file.substr(0, file.find_last_of('/'));
    }
    std::vector<std::string> dirs;
    if (!managerDir.empty()) dirs.push_back(managerDir + "/odbc");
    for (const char* variable : {"LTDL_LIBRARY_PATH", "LD_LIBRARY_PATH"}) {
        for (std::string& dir : SearchPath(variable)) dirs.push_back(std::move(dir));
    }
    if (!managerDir.empty()) dirs.push_back(managerDir);
    for (const std::string& dir : dirs) {
        const std::string path = dir + "/" + library;
        if (::access(path.c_str(), R_OK) == 0) return path;
    }
    return library;
}

// The DSN a string connects to: none when a Driver pair names the driver directly.
std::optional<std::string> DsnOf(const ConnectionString& cs) {
    if (cs.Has("Driver")) return std::nullopt;
    auto dsn = cs.Get("DSN");
    if (!dsn || dsn->empty()) return std::nullopt;
    return dsn;
}

// A DSN names its driver by a section of odbcinst.ini or by the library's full path; the
// driver manager takes no other library name from it, and fails its connect.
std::string LibraryOfDsn(const std::string& dsn) {
    const std::string driver = Profile(dsn, "Driver", "odbc.ini");
    if (driver.empty() || driver.front() == '/') return driver;
    return Profile(driver, "Driver", "odbcinst.ini");
}

std::string LibraryOf(const ConnectionString& cs) {
    if (auto driver = cs.Get("Driver")) return LibraryOfDriver(*driver);
    if (auto dsn = DsnOf(cs)) return LibraryOfDsn(*dsn);
    return {};
}

// MariaDB Connector/ODBC's option flags: MULTI_STATEMENTS (1 << 26). Its NO_CACHE, which
// streams rows in later versions, is left off: 3.1 reads the whole result whatever it says,
// and a streamed result closed early is read to its end by the driver all the same.
constexpr char kMariaDbOptions[] = "67108864";

struct StreamingOption {
    const char* key;
    const char* value;
};

// Adds `option` unless the string or its DSN already says something about it.
void AddUnlessSet(ConnectionString& cs, const StreamingOption& option) {
    if (cs.Has(option.key)) return;
    if (auto dsn = DsnOf(cs); dsn && !Profile(*dsn, option.key, "odbc.ini").empty()) return;
    cs.Set(option.key, option.value);
}

// The driver library of a connection, held open while the connection is made, so that what is
// asked of it before is asked of the very library the driver manager then loads.
class DriverLibrary {
  public:
    explicit DriverLibrary(const std::string& path)
        : handle_(path.empty() ? nullptr : dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL)) {}
    ~DriverLibrary() {
        if (handle_) dlclose(handle_);
    }
    DriverLibrary(const DriverLibrary&) = delete;
    DriverLibrary& operator=(const DriverLibrary&) = delete;

    // Whether the driver has the wide entry points the provider calls. Unknown (no library):
    // yes, and the driver manager converts as it does for any program.
    bool HasWideCalls() const {
        if (!handle_) return true;
        for (const char* name :
             {"SQLDriverConnectW", "SQLDescribeColW", "SQLGetDiagRecW", "SQLExecDirectW"}) {
            if (!dlsym(handle_, name)) return false;
        }
        return true;
    }

  private:
    void* handle_;
};

// A text the driver tells of itself (SQLGetInfo); empty when it does not.
std::string InfoText(const odbc::Link& link, SQLUSMALLINT item) {
    if (link.wide) {
        SQLWCHAR text[512] = {};
        SQLSMALLINT length = 0;
        SQLRETURN rc = SQLGetInfoW(link.dbc, item, text, sizeof text, &length);
        if (!SQL_SUCCEEDED(rc) || length <= 0) return {};
        std::size_t units =
            std::min<std::size_t>(static_cast<std::size_t>(length) / 2, std::size(text) - 1);
        return odbc::Narrow(text, units);
    }
    char text[512] = {};
    SQLSMALLINT length = 0;
    SQLRETURN rc = SQLGetInfo(link.dbc, item, text, sizeof text, &length);
    if (!SQL_SUCCEEDED(rc) || length <= 0) return {};
    return std::string(text, strnlen(text, sizeof text));
}

// The driver's library file, as the driver names itself.
std::string DriverFile(const odbc::Link& link) { return InfoText(link, SQL_DRIVER_NAME); }

char QuoteCharacter(const odbc::Link& link) {
    char quote = 0;
    SQLSMALLINT length = 0;
    SQLRETURN rc;
    if (link.wide) {
        SQLWCHAR text[8] = {};
        rc = SQLGetInfoW(link.dbc, SQL_IDENTIFIER_QUOTE_CHAR, text, sizeof text, &length);
        if (text[0] < 0x80) quote = static_cast<char>(text[0]);
    } else {
        char text[8] = {};
        rc = SQLGetInfo(link.dbc, SQL_IDENTIFIER_QUOTE_CHAR, text, sizeof text, &length);
        quote = text[0];
    }
    // A blank means the driver does not quote; the standard quote is the best guess then.
    if (SQL_SUCCEEDED(rc) && length > 0 && quote > 0x20 && quote < 0x7F) return quote;
    return '"';
}

// What the provider needs to know of the driver of an open connection: its family (by its
// library, else by the name it gives itself) and the functions it has.
void LearnDriver(odbc::Link& link, const std::string& library) {
    link.quote = QuoteCharacter(link);
    link.dialect = sql::DialectOfDbmsName(InfoText(link, SQL_DBMS_NAME));
    OdbcDriverFamily family = OdbcDriverFamilyOfLibrary(library);
    if (family == OdbcDriverFamily::Other) family = OdbcDriverFamilyOfLibrary(DriverFile(link));
    // Both write UTF-8 as narrow text in any locale; of another driver only the wide text
    // is sure.
    link.wideText = link.wide && (family == OdbcDriverFamily::Other || OdbcWideTextAlways());
    link.localizedDecimalPoint = family == OdbcDriverFamily::PostgreSQL;
    link.mariaDb = family == OdbcDriverFamily::MariaDB;
    if (family == OdbcDriverFamily::PostgreSQL) {
        // Its fetch size as the string or the DSN set it, to size to a caller's rows.
        SQLINTEGER fetch = 0;
        if (SQL_SUCCEEDED(SQLGetConnectAttr(link.dbc, odbc::kPsqlodbcFetchSize, &fetch,
                                            sizeof fetch, nullptr)) &&
            fetch > 0) {
            link.fetchSize = link.fetchSizeNow = static_cast<SQLULEN>(fetch);
        }
    }
    SQLUSMALLINT functions[SQL_API_ODBC3_ALL_FUNCTIONS_SIZE] = {};
    if (SQL_SUCCEEDED(SQLGetFunctions(link.dbc, SQL_API_ODBC3_ALL_FUNCTIONS, functions))) {
        link.labels = SQL_FUNC_EXISTS(functions, SQL_API_SQLCOLATTRIBUTE) == SQL_TRUE;
        link.positions = SQL_FUNC_EXISTS(functions, SQL_API_SQLSETPOS) == SQL_TRUE;
    }
    // MariaDB Connector/ODBC 3.1 has SQLSetPos, but after a value of a row array is read
    // again through it, the next SQLFetch brings no rows: its rows are read one a fetch (they
    // are in the driver's memory already).
    if (link.mariaDb) link.positions = false;
}

// The code point of the UTF-8 sequence at text[i] and its length; U+FFFD and one byte for an
// invalid one.
char32_t CodePointAt(std::string_view text, std::size_t i, std::size_t& length) {
    const auto lead = static_cast<unsigned char>(text[i]);
    length = lead < 0x80 ? 1 : Utf8SequenceLength(text, i);
    if (length == 0) {
        length = 1;
        return 0xFFFD;
    }
    if (length == 1) return lead;
    char32_t c = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k)
        c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    return c;
}

// The string with a password in it as zero-terminated UTF-16 for the wide calls, and as valid
// UTF-8 for a driver without them, straight into secret memory: no copy of it in the heap.
platform::SecretText SecretUtf16(std::string_view text) {
    platform::SecretText out;
    out.Reserve((text.size() + 1) * 2 * sizeof(SQLWCHAR));
    auto* wide = reinterpret_cast<SQLWCHAR*>(out.data());
    std::size_t units = 0;
    for (std::size_t i = 0, length = 0; i < text.size(); i += length) {
        char32_t c = CodePointAt(text, i, length);
        if (c >= 0x10000) {
            c -= 0x10000;
            wide[units++] = static_cast<SQLWCHAR>(0xD800 + (c >> 10));
            wide[units++] = static_cast<SQLWCHAR>(0xDC00 + (c & 0x3FF));
        } else {
            wide[units++] = static_cast<SQLWCHAR>(c);
        }
    }
    wide[units] = 0;
    out.Resize(units * sizeof(SQLWCHAR));
    return out;
}

platform::SecretText SecretValidUtf8(std::string_view text) {
    platform::SecretText out;
    out.Reserve(text.size() * 3 + 1);
    for (std::size_t i = 0, length = 0; i < text.size(); i += length) {
        if (CodePointAt(text, i, length) == 0xFFFD && text.substr(i, 3) != "\xEF\xBF\xBD") {
            out.Append("\xEF\xBF\xBD");
        } else {
            out.Append(text.substr(i, length));
        }
    }
    return out;
}

}  // namespace

OdbcDriverFamily OdbcDriverFamilyOfLibrary(std::string_view libraryPath) {
    auto slash = libraryPath.rfind('/');
    std::string_view file =
        slash == std::string_view::npos ? libraryPath : libraryPath.substr(slash + 1);
    if (file.find(".so") == std::string_view::npos) return OdbcDriverFamily::Other;
    if (file.starts_with("psqlodbc")) return OdbcDriverFamily::PostgreSQL;
    // The SQLite3 driver calls itself sqlite3odbc.so when asked for its name.
    if (file.starts_with("libsqlite3odbc") || file.starts_with("sqlite3odbc")) {
        return OdbcDriverFamily::SQLite3;
    }
    if (file.starts_with("libmaodbc")) return OdbcDriverFamily::MariaDB;
    return OdbcDriverFamily::Other;
}

std::string OdbcDriverLibrary(const std::string& odbcString) {
    return DriverLibraryPath(LibraryOf(ConnectionString::Parse(odbcString)));
}

platform::SecretText OdbcConnectionSecret(const std::string& odbcString, const std::string& userId,
                                          const platform::SecretText& password) {
    ConnectionString cs = ConnectionString::Parse(odbcString);
    if (!userId.empty()) cs.Set("UID", userId);
    // A password given replaces the string's own; it is added last, straight into the secret.
    if (!password.empty()) cs.Remove("PWD");
    switch (OdbcDriverFamilyOfLibrary(LibraryOf(cs))) {
        case OdbcDriverFamily::PostgreSQL:
            // A server-side cursor, read 2000 rows at a time: a big result streams in
            // blocks that cost little each, and the first rows still come at once.
            AddUnlessSet(cs, {"UseDeclareFetch", "1"});
            AddUnlessSet(cs, {"Fetch", "2000"});
            // Booleans as booleans, so they read "True"/"False" as through the other providers.
            AddUnlessSet(cs, {"BoolsAsChar", "0"});
            break;
        case OdbcDriverFamily::SQLite3:
            // One sqlite3_step per fetch instead of the whole result table first.
            AddUnlessSet(cs, {"StepAPI", "1"});
            break;
        case OdbcDriverFamily::MariaDB:
            // The connection's character set is the server's, latin1 unless it was set up
            // otherwise, and turns characters outside it into "?": text goes as utf8mb4.
            AddUnlessSet(cs, {"CHARSET", "utf8mb4"});
            // A text of several statements runs them all.
            AddUnlessSet(cs, {"OPTIONS", kMariaDbOptions});
            break;
        case OdbcDriverFamily::Other:
            break;
    }
    const std::string rest = cs.ToString();
    platform::SecretText text;
    // Room for the braces and every "}" doubled, so that the text never moves.
    text.Reserve(rest.size() + 2 * password.size() + 8);
    text.Append(rest);
    if (!password.empty()) {
        if (!rest.empty()) text.Append(';');
        text.Append("PWD=");
        // Braced, as BracedValue does, so that a password cannot add pairs of its own.
        const std::string_view value = password.View();
        const bool braces = ValueNeedsBraces(value);
        if (braces) text.Append('{');
        for (char c : value) {
            text.Append(c);
            if (braces && c == '}') text.Append('}');
        }
        if (braces) text.Append('}');
    }
    return text;
}

std::string OdbcConnectionString(const std::string& odbcString, const std::string& userId,
                                 const std::string& password) {
    return std::string(
        OdbcConnectionSecret(odbcString, userId, platform::SecretText(password)).View());
}

std::unique_ptr<Backend> OpenOdbc(const std::string& odbcString, const std::string& userId,
                                  const platform::SecretText& password) {
    // The string with the password is built, and converted for the driver, in secret memory
    // only; the driver is the same whoever logs in.
    const platform::SecretText connectString = OdbcConnectionSecret(odbcString, userId, password);
    const std::string libraryPath = OdbcDriverLibrary(odbcString);
    DriverLibrary library(libraryPath);
    auto link = std::make_shared<odbc::Link>();
    link->wide = library.HasWideCalls();
    // Handles are freed by the backend once it exists, and here on every failure before.
    auto freeHandles = [&link] {
        if (link->dbc) SQLFreeHandle(SQL_HANDLE_DBC, link->dbc);
        if (link->env) SQLFreeHandle(SQL_HANDLE_ENV, link->env);
        link->dbc = SQL_NULL_HDBC;
        link->env = SQL_NULL_HENV;
    };
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &link->env))) {
        link->env = SQL_NULL_HENV;
        throw DataAccessError(kErrUnspecified, "The ODBC driver manager cannot be loaded.");
    }
    if (!SQL_SUCCEEDED(SQLSetEnvAttr(link->env, SQL_ATTR_ODBC_VERSION,
                                     reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0))) {
        odbc::Diagnostics diagnostics = odbc::ReadDiagnostics(SQL_HANDLE_ENV, link->env, true);
        freeHandles();
        throw DataAccessError(kErrUnspecified, diagnostics.text);
    }
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, link->env, &link->dbc))) {
        odbc::Diagnostics diagnostics = odbc::ReadDiagnostics(SQL_HANDLE_ENV, link->env, true);
        link->dbc = SQL_NULL_HDBC;
        freeHandles();
        throw DataAccessError(kErrUnspecified, diagnostics.text);
    }
    SQLRETURN rc;
    if (link->wide) {
        platform::SecretText text = SecretUtf16(connectString.View());
        rc = SQLDriverConnectW(link->dbc, nullptr, reinterpret_cast<SQLWCHAR*>(text.data()),
                               SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    } else {
        platform::SecretText text = SecretValidUtf8(connectString.View());
        rc = SQLDriverConnect(link->dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS,
                              nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    }
    if (!SQL_SUCCEEDED(rc)) {
        odbc::Diagnostics diagnostics =
            odbc::ReadDiagnostics(SQL_HANDLE_DBC, link->dbc, link->wide);
        freeHandles();
        throw DataAccessError(kErrUnspecified, diagnostics.text.empty()
                                                   ? "The ODBC data source cannot be opened."
                                                   : diagnostics.text);
    }
    LearnDriver(*link, libraryPath);
    return odbc::MakeBackend(std::move(link));
}

}  // namespace ado::detail
