// Quick DSN: an ODBC connection string from a DSN, a user, a password and extra pairs, and the
// connection file written from it, which never holds the password.
#pragma once

#include <string>

// What the Quick DSN dialog hands back after OK.
struct QuickDsnAnswer {
    std::string dataSourceName;
    std::string userName;
    std::string password;
    std::string extraParameters;
    int connectAfterSave = 0;
    // Built at OK from the four fields (BuildQuickDsnConnectionString).
    std::string connectionString;
};

// "DSN=<dsn>;UID=<user>;PWD=<password>", then ";<extra>" when extra is not empty. Nothing is
// trimmed or escaped: a ";" typed into a field is a separator.
std::string BuildQuickDsnConnectionString(const std::string& dataSourceName,
                                          const std::string& userName, const std::string& password,
                                          const std::string& extraParameters);

// The connection file's text: the connection string without its password pair. It is made
// from the fields without the password, so that a password holding ";" cannot leave a piece
// of itself behind.
std::string QuickDsnFileText(const QuickDsnAnswer& answer);

// Creates or empties the file and writes `text`, nothing else; false when it cannot.
bool WriteConnectionFileText(const std::string& path, const std::string& text);
