#include "platform/odbc_sources.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <string_view>

#include "session/connection_string.h"

namespace {

template <class T>
void SortByName(std::vector<T>& entries) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const T& a, const T& b) { return ado::CompareNoCase(a.name, b.name) < 0; });
}

// Frees the environment handle on every way out.
struct Environment {
    SQLHENV handle = SQL_NULL_HENV;
    ~Environment() {
        if (handle != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, handle);
    }
};

}  // namespace

void SortListEntries(std::vector<DsnEntry>& entries) { SortByName(entries); }

bool FillDsnList(std::vector<DsnEntry>& list) {
    Environment env;
    if (SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env.handle) != SQL_SUCCESS) {
        env.handle = SQL_NULL_HENV;
        return false;
    }
    if (SQLSetEnvAttr(env.handle, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3),
                      SQL_IS_INTEGER) != SQL_SUCCESS)
        return false;

    list.clear();
    // Wide enough for any DSN name (at most 32 characters) and driver description.
    SQLCHAR name[1024];
    SQLCHAR description[1024];
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    while (true) {
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT descriptionLength = 0;
        name[0] = description[0] = 0;
        SQLRETURN rc = SQLDataSources(env.handle, direction, name, sizeof name - 1, &nameLength,
                                      description, sizeof description - 1, &descriptionLength);
        if (rc == SQL_NO_DATA || rc == SQL_ERROR || rc == SQL_INVALID_HANDLE) break;
        list.push_back(
            {reinterpret_cast<const char*>(name), reinterpret_cast<const char*>(description)});
        direction = SQL_FETCH_NEXT;
    }
    SortListEntries(list);
    return true;
}

const std::string& ProviderList::DescriptionAt(int position) const {
    static const std::string none;
    if (position < 0 || static_cast<std::size_t>(position) >= entries.size()) return none;
    return providerDescriptions[entries[static_cast<std::size_t>(position)].row];
}

std::vector<ado::ProviderInfo> BuiltInProviderRows() { return ado::BuiltInProviders(); }

ProviderList FillProviderList(const ProviderSource& source) {
    ProviderList list;
    if (!source) return list;
    std::vector<ado::ProviderInfo> rows = source();
    std::size_t count = std::min(rows.size(), kMaxProviderRows);
    for (std::size_t row = 0; row < count; ++row) {
        if (rows[row].sourceType != 1) continue;
        list.entries.push_back({rows[row].name, row});
        list.providerDescriptions[row] = rows[row].description;
    }
    SortByName(list.entries);
    return list;
}
