// How the ODBC provider builds the string it hands to the driver manager.
#pragma once

#include <string>
#include <string_view>

#include "platform/secret_text.h"

namespace ado::detail {

// The drivers whose streaming option the provider knows.
enum class OdbcDriverFamily { Other, PostgreSQL, SQLite3, MariaDB };

// Recognises a driver by its library file (psqlodbc*.so, libsqlite3odbc*.so, libmaodbc*.so),
// whatever name
// the ODBC configuration gives the driver, or by the file name the driver reports.
OdbcDriverFamily OdbcDriverFamilyOfLibrary(std::string_view libraryPath);

// The driver library a driver-manager string connects through: its Driver pair (a name from
// odbcinst.ini or a library) or the Driver entry of its DSN, with the directory the driver
// manager finds a library named without one in. Empty when unknown.
std::string OdbcDriverLibrary(const std::string& odbcString);

// The string for SQLDriverConnect: a user ID and password given (non-empty) replace UID and
// PWD, and the driver's streaming option is added unless the string or the DSN sets it, so
// that rows are fetched as they are read instead of the whole result at once.
// The password goes last, braced as the ODBC rules say, straight into secret memory.
platform::SecretText OdbcConnectionSecret(const std::string& odbcString, const std::string& userId,
                                          const platform::SecretText& password);
// The same as a plain text, for a string whose password need not be kept secret.
std::string OdbcConnectionString(const std::string& odbcString, const std::string& userId,
                                 const std::string& password);

}  // namespace ado::detail
