// Table definition files: per table the line "Table name : <name>", then one line per column,
// name, two tabs, type name, two tabs, defined size; lines end with CR LF. The columns are read
// by opening the table through the connection, which fetches no row.
#pragma once

#include <string>
#include <vector>

namespace ado {
class Connection;
}

inline constexpr char kTableStructureFilter[] =
    "Table definition files (*.tbl)|*.tbl|SQL command files (*.sql)|*.sql|Text files "
    "(*.txt)|*.txt|All Files (*.*)|*.*||";
inline constexpr char kTableStructureExtension[] = "TBL";
inline constexpr char kAllTablesDefaultName[] = "New Table";

// Appends the block of `table` to `out`; false when the table could not be opened or read,
// with the block's name line already appended and the provider's description in `failure`.
bool AppendTableBlock(ado::Connection& connection, const std::string& table, std::string& out,
                      std::string* failure = nullptr);

// The file of one table: its block and nothing after it. False when the table could not be
// read (the file then holds what was written up to the failure) or the file could not be
// written (an existing file stays as it was).
bool WriteTableStructureFile(ado::Connection& connection, const std::string& table,
                             const std::string& path);
// A table whose structure could not be written, and why.
struct TableNotSaved {
    std::string table;
    std::string failure;
};

// The file of every table, in the order given, each block followed by two empty lines. A table
// that cannot be read keeps only its name line, the tables after it are written all the same,
// and it is added to `notSaved`. False when a table could not be read or the file could not
// be written.
bool WriteAllTableStructuresFile(ado::Connection& connection,
                                 const std::vector<std::string>& tables, const std::string& path,
                                 std::vector<TableNotSaved>* notSaved = nullptr);

// The line that names a table whose structure is missing from the file.
std::string TableNotSavedText(const TableNotSaved& table);

// The text of a table definition file, for the SQL editor. False, with `why` ("could not read
// <path>: <reason>"), for a file that is missing, no regular file, over 16 MiB, or one that
// holds a zero byte, where the editor's text would end.
bool ReadTableDefinitionFile(const std::string& path, std::string& text,
                             std::string* why = nullptr);
