#include "ado/providers/odbc_connect.h"

#include <odbcinst.h>

#include <array>
#include <cstring>
#include <optional>

#include "ado/connection_string.h"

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

}  // namespace ado::detail
