// The catalog reader: what the table tree and the column list show of the open source, read
// through the data access layer on the worker.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "query/query_runner.h"

// True when a schema row's TABLE_TYPE names a plain table ("TABLE" in any letter case).
bool IsTableType(std::string_view type);

namespace ado {
class Connection;
}

// What the table tree shows, read on the worker: the names of the rows of type "TABLE" in
// the schema's order, and the description of a failure that ended the read (empty when none).
struct TableNames {
    std::vector<std::string> names;
    std::string failure;
};
TableNames ReadTableNames(ado::Connection& connection);

// What the column list shows of one table, read from its field descriptions without fetching
// a row. `counted`: the columns were counted (the list is emptied and shows `columns`); `ok`:
// every column was read.
struct TableColumns {
    bool counted = false;
    bool ok = false;
    std::vector<ColumnDesc> columns;
};
TableColumns ReadTableColumns(ado::Connection& connection, const std::string& table);

// What the indicator shows while the tree or the column list is read.
inline constexpr const char* kReadingTablesText = "Reading the list of tables";
inline constexpr const char* kReadingColumnsText = "Reading the columns of ";
