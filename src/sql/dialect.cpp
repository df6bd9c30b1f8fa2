/*
 * Derives a dialect from the name a database reports, by looking for known parts of names in it
 * without regard to ASCII letter case, and gives each dialect a printable name.
 */
#include "sql/dialect.h"

#include <string>

namespace sql {

namespace {

// lowerPart must come in lower case, since only text is lowered here.
bool Contains(std::string_view text, std::string_view lowerPart) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower.find(lowerPart) != std::string::npos;
}

}  // namespace

Dialect DialectOfDbmsName(std::string_view dbmsName) {
    // Servers that speak PostgreSQL's dialect name themselves after it ("PostgreSQL",
    // "EnterpriseDB PostgreSQL"...).
    if (Contains(dbmsName, "postgres")) return Dialect::Postgres;
    if (Contains(dbmsName, "sqlite")) return Dialect::Sqlite;
    if (Contains(dbmsName, "mysql") || Contains(dbmsName, "mariadb")) return Dialect::MySql;
    return Dialect::Common;
}

std::string_view DialectName(Dialect dialect) {
    switch (dialect) {
        case Dialect::Common:
            return "Common";
        case Dialect::Sqlite:
            return "SQLite";
        case Dialect::Postgres:
            return "PostgreSQL";
        case Dialect::MySql:
            return "MySQL";
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return "Common";
}

}  // namespace sql
