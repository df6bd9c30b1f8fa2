// The catalog through ODBC: a table opened by name for its columns, and the list of tables.
#include "ado/providers/odbc_internal.h"
#include "ado/providers/providers.h"

namespace ado::detail::odbc {

std::unique_ptr<Cursor> OpenTable(const std::shared_ptr<Link>& link, const std::string& name) {
    // Prepared, not run: the columns are known without reading a row.
    Statement stmt(*link);
    if (!SQL_SUCCEEDED(
            Prepare(*link, stmt.handle(), "SELECT * FROM " + QuoteIdentifier(name, link->quote)))) {
        RaiseStatement(*link, stmt.handle(), "The table cannot be opened.");
    }
    SQLSMALLINT count = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(stmt.handle(), &count))) {
        RaiseStatement(*link, stmt.handle(), "The table cannot be opened.");
    }
    return MakeCursor(link, stmt.Take(), count, true, true);
}

std::unique_ptr<Cursor> OpenTables(const std::shared_ptr<Link>& link) {
    Statement stmt(*link);
    SQLRETURN rc;
    if (link->wide) {
        WideText percent = Widen("%");
        WideText types = Widen("TABLE,VIEW,SYSTEM TABLE");
        Running running(*link, stmt.handle());
        rc = SQLTablesW(stmt.handle(), nullptr, 0, nullptr, 0, percent.data(), SQL_NTS,
                        types.data(), SQL_NTS);
    } else {
        SQLCHAR percent[] = "%";
        SQLCHAR types[] = "TABLE,VIEW,SYSTEM TABLE";
        Running running(*link, stmt.handle());
        rc = SQLTables(stmt.handle(), nullptr, 0, nullptr, 0, percent, SQL_NTS, types, SQL_NTS);
    }
    if (!SQL_SUCCEEDED(rc)) RaiseStatement(*link, stmt.handle(), "Cannot read the list of tables.");
    SQLSMALLINT count = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(stmt.handle(), &count))) {
        RaiseStatement(*link, stmt.handle(), "Cannot read the list of tables.");
    }
    auto cursor = MakeCursor(link, stmt.Take(), count, false, false);
    // Older drivers name the columns as ODBC 2 did (TABLE_QUALIFIER, TABLE_OWNER...).
    const char* names[] = {"TABLE_CAT", "TABLE_SCHEM", "TABLE_NAME", "TABLE_TYPE", "REMARKS"};
    for (std::size_t i = 0; i < std::size(names); ++i) cursor->Rename(i, names[i]);
    return cursor;
}

}  // namespace ado::detail::odbc
