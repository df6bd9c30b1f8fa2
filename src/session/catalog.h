// The catalog reader: what the table tree and the column list show of the open source, read
// through the data access layer on the worker.
#pragma once

#include <functional>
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
// Where the source has schemas, a table that its plain name does not reach is named
// `schema.name` (ado::TableNameText), the name that opens it.
// `entries`: the same rows and those of type "VIEW", each with its schema (empty where the
// source has none) and its name as the source gives them, read from the same schema rows.
struct CatalogEntry {
    std::string schema;
    std::string name;
    std::string text;     // the name as the tree shows it, which opens the table
    bool reached = true;  // its plain name reaches it
    bool view = false;
};
struct TableNames {
    std::vector<std::string> names;
    std::vector<CatalogEntry> entries;
    std::string failure;
};
TableNames ReadTableNames(ado::Connection& connection);

// What the column list shows of one table, read from its field descriptions without fetching
// a row. `counted`: the columns were counted; `ok`: every column was read; `failure`: why not
// (the provider's description), empty when ok.
struct TableColumns {
    bool counted = false;
    bool ok = false;
    std::vector<ColumnDesc> columns;
    std::string failure;
};
TableColumns ReadTableColumns(ado::Connection& connection, const std::string& table);

// The line that tells why the column list of `table` stays empty.
std::string ColumnsNotReadText(const std::string& table, const std::string& failure);

// What the indicator shows while the tree or the column list is read.
inline constexpr const char* kReadingTablesText = "Reading the list of tables";
inline constexpr const char* kReadingColumnsText = "Reading the columns of ";

class CBrindlexDoc;
class IWorkWatcher;

// The tree's names of the session's source, read on the worker while `watcher` keeps the
// window alive; the editor's name completion then completes what the tree shows (the columns
// read before may have changed). Without a connection object the names are those of a closed
// connection (none) and the completion is emptied; a connection still lent to a run that has
// not ended reads nothing, with the refusal as the failure.
TableNames ReadSessionTableNames(CBrindlexDoc& document, IWorkWatcher* watcher);

// The columns of `table` read the same way; without a connection object, as from a closed one,
// which says so.
TableColumns ReadSessionTableColumns(CBrindlexDoc& document, IWorkWatcher* watcher,
                                     const std::string& table);

// Runs `work` on the session's connection on the calling thread, under a lease for as long as it
// runs: on a closed connection when there is no connection object; false, without running it,
// while the connection is lent to a run that has not ended.
bool WithSessionConnection(CBrindlexDoc& document,
                           const std::function<bool(ado::Connection&)>& work);
