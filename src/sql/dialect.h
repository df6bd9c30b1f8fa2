// The SQL dialects whose quotes, names and comments the tokenizer knows, and how a data source
// tells its dialect.
#pragma once

#include <cstdint>
#include <string_view>

namespace sql {

enum class Dialect : std::uint8_t {
    // A database the program does not know: '...' literals, "...", [...] and `...` names,
    // -- comments and nested /* */ comments, the body of CREATE TRIGGER ... BEGIN ... END
    // kept whole. It errs towards reading more as quoted, so that a statement end is never
    // seen inside what the database reads as a quote or a comment.
    Common,
    // '...' literals, "...", [...] and `...` names, -- comments, /* */ comments without
    // nesting, CREATE TRIGGER ... BEGIN ... END kept whole as SQLite itself keeps it.
    Sqlite,
    // '...', E'...' with backslash escapes, U&'...', "..." names, -- comments, nested /* */
    // comments, $tag$ strings; ";" inside parentheses and in BEGIN ATOMIC ... END bodies ends
    // no statement.
    Postgres,
    // '...' and "..." literals with backslash escapes, `...` names, # and "-- " comments,
    // /* */ comments without nesting.
    MySql,
};

// The dialect of an ODBC data source from its driver's SQL_DBMS_NAME: "PostgreSQL",
// "SQLite", "MySQL" and "MariaDB" by their names, in any letter case, anything else Common.
Dialect DialectOfDbmsName(std::string_view dbmsName);

// The dialect's name, for messages and tests: "Common", "SQLite", "PostgreSQL", "MySQL".
std::string_view DialectName(Dialect dialect);

}  // namespace sql
