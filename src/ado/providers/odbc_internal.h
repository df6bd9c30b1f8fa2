// What the files of the ODBC provider share: the handles of a connection and the facts learned
// of its driver, text across the driver boundary, diagnostics, and the cursor over a result.
#pragma once

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ado/ado.h"

namespace ado::detail::odbc {

// --- Text ----------------------------------------------------------------------------------

using WideText = std::vector<SQLWCHAR>;

// UTF-16 code units (native order, as the driver manager passes them) to UTF-8; a lone
// surrogate becomes U+FFFD.
void AppendUtf16(std::string& out, const unsigned char* bytes, std::size_t units);
std::string Narrow(const SQLWCHAR* text, std::size_t units);
// UTF-8 to zero-terminated UTF-16; an invalid sequence becomes U+FFFD.
WideText Widen(std::string_view text);
// A message of a driver without wide calls as the driver wrote it. The driver manager keeps
// such a message as UCS-2, converted from the locale's encoding; a character beyond the first
// plane (an emoji) makes that conversion fail, and it then widens the message byte by byte, so
// that in a UTF-8 locale every byte of a UTF-8 message comes back as a character of its own
// ("t\xC3\x83\xC2\xA4ble" for "t\xC3\xA4ble"). Such a text becomes the driver's bytes again
// when those are valid UTF-8; any other text is kept as it came.
std::string NarrowMessage(std::string_view text);

// --- Diagnostics ---------------------------------------------------------------------------

struct Diagnostics {
    std::string state;  // SQLSTATE of the first record
    std::string text;   // the messages of all records, one a line
};

// The records of a handle, through the wide calls or, with `wide` false, through the narrow
// ones as UTF-8.
Diagnostics ReadDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle, bool wide);
// The notices among the records of a statement that succeeded with information: those of
// SQLSTATE 00000, as psqlODBC passes on a server's "NOTICE: ..." and "WARNING: ...".
std::vector<ServerNotice> ReadNotices(SQLHSTMT stmt, bool wide);
// The error code of a failed statement.
std::uint32_t StatementCode(const Diagnostics& diagnostics);

// --- The connection ------------------------------------------------------------------------

// A cursor over a statement of a link; the link gives the statements back before the
// connection goes.
class LinkedCursor : public Cursor {
  public:
    // Gives the statement back to the driver; the cursor then reads no further.
    virtual void Release() = 0;
    // Names a column as the caller expects it (the catalog functions' columns).
    virtual void Rename(std::size_t column, std::string name) = 0;
};

// The handles of one connection and what is known of its driver. Cursors keep it alive and
// give their statements back before the connection goes, so a recordset outliving its
// connection never touches a freed handle.
struct Link {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    std::set<LinkedCursor*> cursors;
    // The statement a Stop from another thread cancels, and whether a call that runs it
    // (executing, fetching) is in progress; the guard keeps the handle from being freed while
    // SQLCancel uses it.
    std::mutex guard;
    SQLHSTMT running = SQL_NULL_HSTMT;
    std::atomic<bool> busy{false};

    // What is known of the driver. Its wide entry points: without them the driver manager
    // would turn the program's wide text into the locale's encoding (Latin-1 in the C locale)
    // and back, so names, statements and messages go through the narrow calls as UTF-8.
    bool wide = true;
    // Text columns come as wide text: the narrow text of a driver of unknown kind is in the
    // locale's encoding. The SQLite3 driver and psqlODBC write UTF-8 in any locale.
    bool wideText = true;
    // The driver writes the locale's decimal point in numbers (psqlODBC).
    bool localizedDecimalPoint = false;
    // The driver has SQLColAttribute (column labels) and SQLSetPos (a value of a row array
    // read again on its own).
    bool labels = true;
    bool positions = true;
    // psqlODBC's own fetch size (the rows of a FETCH from its cursor), as the connection string
    // set it, and as it is set now: 0 when the driver has none. Other drivers take
    // SQL_ATTR_MAX_ROWS.
    SQLULEN fetchSize = 0;
    SQLULEN fetchSizeNow = 0;
    // The character that quotes an identifier.
    char quote = '"';
    // How the database reads quotes, names and comments, by the DBMS name the driver gives.
    sql::Dialect dialect = sql::Dialect::Common;
    // MariaDB Connector/ODBC, whose record limit and row arrays need their own ways.
    bool mariaDb = false;
    // The session's sql_select_limit as the provider last set it (0: the server's default):
    // MariaDB Connector/ODBC takes SQL_ATTR_MAX_ROWS by appending LIMIT to any statement.
    std::size_t selectLimitNow = 0;
    // The SQLSTATE of the last statement that failed, from the thread that ran it; a new
    // statement starts with none.
    std::string lastFailureState;
};

// Raises the statement's diagnostics; the link keeps its SQLSTATE (Link::lastFailureState).
[[noreturn]] void RaiseStatement(Link& link, SQLHSTMT stmt, const char* fallback);
// True for a SQLSTATE that says the session is gone: a connection exception (class 08) or
// PostgreSQL's end of the session by the server (57P01 to 57P03: shutdown, crash, restart).
bool StateSaysLinkGone(std::string_view state);
[[noreturn]] void RaiseConnection(const Link& link, SQLSMALLINT handleType, SQLHANDLE handle,
                                  const char* fallback);

// A call that runs `stmt` (executing, fetching, reading a value): only during it may a Stop
// cancel the statement. The driver manager takes a cancel between such calls as the close of
// the statement's cursor (as ODBC 2 did), after which its next call fails ("Function sequence
// error") instead of stopping.
class Running {
  public:
    Running(Link& link, SQLHSTMT stmt) : link_(link) {
        // Only this thread changes `running`; the lock is for the reader on the other one.
        if (link_.running != stmt) {
            std::lock_guard<std::mutex> lock(link_.guard);
            link_.running = stmt;
        }
        link_.busy.store(true);
    }
    ~Running() { link_.busy.store(false); }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

  private:
    Link& link_;
};

SQLHSTMT NewStatement(Link& link);
// Closes and frees a statement handle of `link`.
void FreeStatement(Link& link, SQLHSTMT stmt);
void CancelRunning(Link& link);

// A statement handle freed on every way out until a cursor takes it.
class Statement {
  public:
    explicit Statement(Link& link) : link_(link), handle_(NewStatement(link)) {}
    ~Statement() {
        if (handle_) FreeStatement(link_, handle_);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    SQLHSTMT handle() const { return handle_; }
    SQLHSTMT Take() {
        SQLHSTMT taken = handle_;
        handle_ = SQL_NULL_HSTMT;
        return taken;
    }

  private:
    Link& link_;
    SQLHSTMT handle_;
};

SQLRETURN ExecDirect(Link& link, SQLHSTMT stmt, const std::string& text);
SQLRETURN Prepare(const Link& link, SQLHSTMT stmt, const std::string& text);

// --- Results -------------------------------------------------------------------------------

// A cursor that takes `stmt`, which holds a result of `count` columns (or, with
// `executePending`, a prepared statement that runs when the first row is asked for). With
// `block`, rows are fetched a row array at a time into bound buffers where the driver allows
// it, the array no longer than `rowsWanted` rows when that is not 0.
std::unique_ptr<LinkedCursor> MakeCursor(std::shared_ptr<Link> link, SQLHSTMT stmt,
                                         SQLSMALLINT count, bool executePending, bool block,
                                         std::size_t rowsWanted = 0);

// psqlODBC's connection attribute of its fetch size.
inline constexpr SQLINTEGER kPsqlodbcFetchSize = 65541;

// --- Catalog -------------------------------------------------------------------------------

// The whole table `name`, prepared and not run: its columns are known without reading a row.
std::unique_ptr<Cursor> OpenTable(const std::shared_ptr<Link>& link, const std::string& name);
// One row per table and view.
std::unique_ptr<Cursor> OpenTables(const std::shared_ptr<Link>& link);

// --- Connecting ----------------------------------------------------------------------------

// The backend over an open connection.
std::unique_ptr<Backend> MakeBackend(std::shared_ptr<Link> link);

}  // namespace ado::detail::odbc
