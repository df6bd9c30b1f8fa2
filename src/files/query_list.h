// Query list files and the list map. A list file holds one history entry per line, lines
// separated by CR LF, no line end after the last; a reader takes every line whole. Section
// "CONNECTION_LIST_MAP" of the INI file maps a connection string (without its password pair,
// "=" written as "$") to the list file last saved for it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class IniProfile;

inline constexpr char kListMapSection[] = "CONNECTION_LIST_MAP";
inline constexpr char kNoListFile[] = "NULL";
inline constexpr char kQueryListFilter[] =
    "SQL List files (*.lst)|*.lst|SQL command files (*.sql)|*.sql|Text files (*.txt)|*.txt|All "
    "Files (*.*)|*.*||";
inline constexpr char kQueryListExtension[] = "LST";
inline constexpr char kAllQueriesDefaultName[] = "list1";
inline constexpr char kLastQueryDefaultName[] = "new query";

// The file's bytes: the entries joined by CR LF.
std::string QueryListText(const std::vector<std::string>& entries);
// Every line of the text, without its line end (CR LF or LF), as one entry; an empty text, or
// one that ends with a line end, gives a last empty entry.
std::vector<std::string> QueryListEntries(std::string_view text);
// The entries in the history's order: without regard to letter case, equal ones in the order
// of the file.
void SortHistoryEntries(std::vector<std::string>& entries);

// Creates or replaces the file with the entries; false with `why` when it cannot.
bool WriteQueryListFile(const std::string& path, const std::vector<std::string>& entries,
                        std::string* why = nullptr);
// The entries of an existing file, in file order. False when it cannot be read, with `why`
// ("could not read <path>: <reason>") and `number` (ENOENT for a missing file): a folder, a
// FIFO, a device or a file over 64 MiB is not read.
bool ReadQueryListFile(const std::string& path, std::vector<std::string>& entries,
                       std::string* why = nullptr, int* number = nullptr);

// The .SQL rule: a list is never saved as an SQL file.
bool IsSqlPath(std::string_view path);
// "dir/list.sql" gives "dir/list.LST"; "dir/my.list.Sql" gives "dir/my.LST".
std::string ListPathOfSqlPath(std::string_view path);
// The first of the two boxes shown when a list is saved to an SQL path.
std::string SqlListSavedAsLstText(std::string_view path);
// The line the extended information box gets when an SQL path is loaded as a list.
std::string SqlListNotLoadedText(std::string_view path);

// A value of "NULL" in any letter case stands for no file.
bool IsNoListFile(std::string_view value);
// The map key: the connection string without any secret (ado::StripPasswordPair), each "="
// as "$".
std::string MakeListMapKey(std::string_view connectionString);
// The mapped list file of the connection string, or "NULL". A string with a password pair
// whose key finds nothing is looked up once more by the key of the whole string.
std::string LookUpMappedListFile(const IniProfile& ini, std::string_view connectionString);
// Maps the connection string to `path`; false when the INI file cannot be written.
bool MapListFile(IniProfile& ini, std::string_view connectionString, std::string_view path);
