// The table designer's statement: a table name and its column rows as typed, turned into the
// text of a CREATE TABLE statement. Nothing is trimmed, checked or quoted: the user writes the
// statement through the designer and sees it in the editor before it runs.
#pragma once

#include <string>
#include <vector>

namespace authoring {

// One row of the designer's column list, in list order.
struct ColumnDefinition {
    std::string name;
    std::string type;
    std::string size;  // empty: no size
    std::string constraint;
};

// "create table <name>\r\n(\r\n", one line per row ("    name type constraint" or
// "    name type(size) constraint"), ",\r\n" between rows, then "\r\n)". A size of blanks is a
// size; an empty constraint still leaves the space before it.
std::string BuildCreateTableStatement(const std::string& tableName,
                                      const std::vector<ColumnDefinition>& rows);

}  // namespace authoring
