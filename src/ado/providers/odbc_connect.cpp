// The connection of the ODBC provider: the string handed to the driver manager, opening the
// connection, and what is learned of the driver then.
#include "ado/providers/odbc_connect.h"

#include <odbcinst.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "ado/connection_string.h"
#include "ado/providers/odbc_internal.h"
#include "ado/providers/providers.h"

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

// A driver named in a string or a DSN is a section of odbcinst.ini, or a library path itself.
std::string LibraryOfDriver(const std::string& driver) {
    if (driver.empty()) return {};
    if (driver.find('/') != std::string::npos) return driver;
    return Profile(driver, "Driver", "odbcinst.ini");
}

// The DSN a string connects to: none when a Driver pair names the driver directly.
std::optional<std::string> DsnOf(const ConnectionString& cs) {
    if (cs.Has("Driver")) return std::nullopt;
    auto dsn = cs.Get("DSN");
    if (!dsn || dsn->empty()) return std::nullopt;
    return dsn;
}

std::string LibraryOf(const ConnectionString& cs) {
    if (auto driver = cs.Get("Driver")) return LibraryOfDriver(*driver);
    if (auto dsn = DsnOf(cs)) return LibraryOfDriver(Profile(*dsn, "Driver", "odbc.ini"));
    return {};
}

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

// The driver's library file, as the driver names itself.
std::string DriverFile(SQLHDBC dbc) {
    SQLWCHAR text[512] = {};
    SQLSMALLINT length = 0;
    SQLRETURN rc = SQLGetInfoW(dbc, SQL_DRIVER_NAME, text, sizeof text, &length);
    if (!SQL_SUCCEEDED(rc) || length <= 0) return {};
    std::size_t units =
        std::min<std::size_t>(static_cast<std::size_t>(length) / 2, std::size(text) - 1);
    return odbc::Narrow(text, units);
}

char QuoteCharacter(SQLHDBC dbc) {
    SQLWCHAR text[8] = {};
    SQLSMALLINT length = 0;
    SQLRETURN rc = SQLGetInfoW(dbc, SQL_IDENTIFIER_QUOTE_CHAR, text, sizeof text, &length);
    // A blank means the driver does not quote; the standard quote is the best guess then.
    if (SQL_SUCCEEDED(rc) && length > 0 && text[0] > 0x20 && text[0] < 0x7F) {
        return static_cast<char>(text[0]);
    }
    return '"';
}

// What the provider needs to know of the driver of an open connection.
void LearnDriver(odbc::Link& link) {
    link.quote = QuoteCharacter(link.dbc);
    // The SQLite3 driver turns wide statement text into UTF-8 itself and breaks characters
    // outside the basic plane (surrogate pairs) on the way; its narrow calls take UTF-8
    // as it is. Results come back right through the wide type.
    link.utf8Statements =
        OdbcDriverFamilyOfLibrary(DriverFile(link.dbc)) == OdbcDriverFamily::SQLite3;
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
    return OdbcDriverFamily::Other;
}

std::string OdbcDriverLibrary(const std::string& odbcString) {
    return LibraryOf(ConnectionString::Parse(odbcString));
}

std::string OdbcConnectionString(const std::string& odbcString, const std::string& userId,
                                 const std::string& password) {
    ConnectionString cs = ConnectionString::Parse(odbcString);
    if (!userId.empty()) cs.Set("UID", userId);
    if (!password.empty()) cs.Set("PWD", password);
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
        case OdbcDriverFamily::Other:
            break;
    }
    return cs.ToString();
}

std::unique_ptr<Backend> OpenOdbc(const std::string& odbcString, const std::string& userId,
                                  const std::string& password) {
    const std::string connectString = OdbcConnectionString(odbcString, userId, password);
    auto link = std::make_shared<odbc::Link>();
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
        odbc::Diagnostics diagnostics = odbc::ReadDiagnostics(SQL_HANDLE_ENV, link->env);
        freeHandles();
        throw DataAccessError(kErrUnspecified, diagnostics.text);
    }
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, link->env, &link->dbc))) {
        odbc::Diagnostics diagnostics = odbc::ReadDiagnostics(SQL_HANDLE_ENV, link->env);
        link->dbc = SQL_NULL_HDBC;
        freeHandles();
        throw DataAccessError(kErrUnspecified, diagnostics.text);
    }
    odbc::WideText text = odbc::Widen(connectString);
    SQLRETURN rc = SQLDriverConnectW(link->dbc, nullptr, text.data(), SQL_NTS, nullptr, 0, nullptr,
                                     SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
        odbc::Diagnostics diagnostics = odbc::ReadDiagnostics(SQL_HANDLE_DBC, link->dbc);
        freeHandles();
        throw DataAccessError(kErrUnspecified, diagnostics.text.empty()
                                                   ? "The ODBC data source cannot be opened."
                                                   : diagnostics.text);
    }
    LearnDriver(*link);
    return odbc::MakeBackend(std::move(link));
}

}  // namespace ado::detail
