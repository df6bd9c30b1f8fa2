// Quick DSN: an ODBC connection string from a DSN, a user, a password and extra pairs, and the
// connection file written from it, which never holds the password.
#pragma once

#include <string>
#include <string_view>

#include "platform/secret_text.h"

// What the Quick DSN dialog hands back after OK.
struct QuickDsnAnswer {
    std::string dataSourceName;
    std::string userName;
    // Kept out of core dumps and wiped once the connection is open.
    platform::SecretText password;
    std::string extraParameters;
    int connectAfterSave = 0;
    // Built at OK from the fields (QuickDsnConnectionString): the string the command connects
    // with, which holds no password.
    std::string connectionString;
};

// "DSN=<dsn>;UID=<user>", then ";<extra>" when extra is not empty: the connection string the
// command connects with. Each of the two values is braced as the ODBC rules say when it holds
// ";", "{", "}" or a blank at either end ("}" doubled), so that the connection-string parser
// reads it back unchanged; the extra parameters are pairs of their own and go as typed. The
// password pair "PWD=<password>", braced the same way, is added by the open from the secret it
// is held in, so that the string the session keeps never holds it.
std::string QuickDsnConnectionString(const QuickDsnAnswer& answer);

// The connection file's text: the connection string without any secret (StripPasswordPair),
// the password pair least of all.
std::string QuickDsnFileText(const QuickDsnAnswer& answer);

// Makes `text`, nothing else, the file's content; false when it cannot. The text goes to a
// new file beside it first, so a failed write leaves an existing file as it was. A new file is
// the user's alone (0600); one replaced keeps its mode, a link is written through.
bool WriteConnectionFileText(const std::string& path, const std::string& text);
