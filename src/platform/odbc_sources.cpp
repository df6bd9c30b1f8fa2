/*
 * Collects the data sources known to the ODBC driver manager. FillDsnList sets up an environment,
 * walks SQLDataSources until it delivers no more, and passes the result to SortListEntries. The
 * environment handle is held by a small owner, so the early returns free it too.
 */
#include "platform/odbc_sources.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <string_view>

#include "platform/text_compare.h"

namespace {

// Frees the environment handle on every way out.
struct Environment {
    SQLHENV handle = SQL_NULL_HENV;
    ~Environment() {
        if (handle != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, handle);
    }
};

}  // namespace

void SortListEntries(std::vector<DsnEntry>& entries) {
    // Stable, so that names differing only in case keep the order in which they were delivered.
    std::stable_sort(entries.begin(), entries.end(), [](const DsnEntry& a, const DsnEntry& b) {
        return platform::CompareNoCase(a.name, b.name) < 0;
    });
}

bool FillDsnList(std::vector<DsnEntry>& list) {
    Environment env;
    if (SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env.handle) != SQL_SUCCESS) {
        // Makes sure the destructor frees nothing after a failed allocation.
        env.handle = SQL_NULL_HENV;
        return false;
    }
    if (SQLSetEnvAttr(env.handle, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3),
                      SQL_IS_INTEGER) != SQL_SUCCESS)
        return false;

    // Cleared only here, after the last early return, which is why a false result leaves the old
    // list alone.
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
        // SQL_SUCCESS_WITH_INFO does not end the loop: an entry whose description was cut short is
        // still listed.
        if (rc == SQL_NO_DATA || rc == SQL_ERROR || rc == SQL_INVALID_HANDLE) break;
        list.push_back(
            {reinterpret_cast<const char*>(name), reinterpret_cast<const char*>(description)});
        direction = SQL_FETCH_NEXT;
    }
    SortListEntries(list);
    return true;
}
