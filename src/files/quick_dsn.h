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

// Makes `text`, nothing else, the file's content; false when it cannot. The text goes to a
// new file beside it first, so a failed write leaves an existing file as it was.
bool WriteConnectionFileText(const std::string& path, const std::string& text);
