/*
 * Joins the column rows into one statement text in a single pass, putting each field in just as it
 * was given.
 */
#include "authoring/create_table.h"

namespace authoring {

std::string BuildCreateTableStatement(const std::string& tableName,
                                      const std::vector<ColumnDefinition>& rows) {
    std::string statement = "create table " + tableName + "\r\n(\r\n";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ColumnDefinition& row = rows[i];
        statement += "    " + row.name + " " + row.type;
        if (row.size.empty()) {
            statement += " ";
        } else {
            statement += "(" + row.size + ") ";
        }
        statement += row.constraint;
        // Told by index, so the last row gets no comma; without rows the parentheses hold only
        // line breaks.
        if (i + 1 != rows.size()) statement += ",\r\n";
    }
    statement += "\r\n)";
    return statement;
}

}  // namespace authoring
