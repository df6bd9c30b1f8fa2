// The ODBC provider: unixODBC's driver manager, "Provider=ODBC;Data Source=<DSN or driver
// string>;" or any string without Provider. Its files: odbc_connect (the string for the driver
// manager, opening the connection and what is learned of the driver), odbc_fetch (the types
// and the cursor over a result), odbc_catalog (tables), odbc_errors (diagnostics and codes),
// odbc_text (UTF-16 across the wide calls); this one runs statements on an open connection.
#include "ado/providers/odbc_internal.h"
#include "ado/providers/providers.h"
#include "sql/statement_text.h"

namespace ado {

namespace detail {

namespace {
std::size_t g_rowArraySize = kOdbcRowArraySize;
bool g_wideTextAlways = false;
}  // namespace

std::size_t OdbcRowArraySize() { return g_rowArraySize; }
void SetOdbcRowArraySize(std::size_t rows) { g_rowArraySize = rows; }
bool OdbcWideTextAlways() { return g_wideTextAlways; }
void SetOdbcWideTextAlways(bool always) { g_wideTextAlways = always; }

}  // namespace detail

namespace detail::odbc {

SQLHSTMT NewStatement(Link& link) {
    if (link.dbc == SQL_NULL_HDBC) {
        throw DataAccessError(kErrObjectClosed, "The connection is closed.");
    }
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, link.dbc, &stmt))) {
        RaiseConnection(link, SQL_HANDLE_DBC, link.dbc, "Cannot allocate an ODBC statement.");
    }
    return stmt;
}

void FreeStatement(Link& link, SQLHSTMT stmt) {
    std::lock_guard<std::mutex> lock(link.guard);
    if (link.running == stmt) link.running = SQL_NULL_HSTMT;
    SQLFreeStmt(stmt, SQL_CLOSE);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

void CancelRunning(Link& link) {
    std::lock_guard<std::mutex> lock(link.guard);
    if (link.running != SQL_NULL_HSTMT && link.busy.load()) SQLCancel(link.running);
}

SQLRETURN ExecDirect(Link& link, SQLHSTMT stmt, const std::string& text) {
    Running running(link, stmt);
    if (!link.wide) {
        std::string valid;
        AppendUtf8(valid, text);
        return SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(valid.data()), SQL_NTS);
    }
    WideText wide = Widen(text);
    return SQLExecDirectW(stmt, wide.data(), SQL_NTS);
}

SQLRETURN Prepare(const Link& link, SQLHSTMT stmt, const std::string& text) {
    if (!link.wide) {
        std::string valid;
        AppendUtf8(valid, text);
        return SQLPrepare(stmt, reinterpret_cast<SQLCHAR*>(valid.data()), SQL_NTS);
    }
    WideText wide = Widen(text);
    return SQLPrepareW(stmt, wide.data(), SQL_NTS);
}

namespace {

class OdbcBackend final : public Backend {
  public:
    explicit OdbcBackend(std::shared_ptr<Link> link) : link_(std::move(link)) {}
    ~OdbcBackend() override { Close(); }

    std::unique_ptr<Cursor> Execute(const std::string& statement) override {
        return ExecuteReading(statement, 0);
    }

    std::unique_ptr<Cursor> ExecuteReading(const std::string& statement,
                                           std::size_t rowsWanted) override {
        // Drivers differ on a text of only blanks and comments, from no result to a syntax
        // error (MariaDB); it runs nothing, so it is not sent.
        if (!sql::HasStatement(statement, link_->dialect)) return NoResultSet();
        Statement stmt(*link_);
        link_->lastFailureState.clear();
        ReadNoMoreThan(stmt.handle(), rowsWanted);
        notices_.clear();
        SQLRETURN rc = ExecDirect(*link_, stmt.handle(), statement);
        if (rc == SQL_SUCCESS_WITH_INFO) notices_ = ReadNotices(stmt.handle(), link_->wide);
        // SQL_NO_DATA: a searched UPDATE or DELETE that touched no row.
        if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
            RaiseStatement(*link_, stmt.handle(), "The statement failed.");
        }
        // The first result with columns; the results of earlier statements of the text only
        // have to succeed.
        SQLSMALLINT count = 0;
        while (true) {
            if (rc != SQL_NO_DATA && !SQL_SUCCEEDED(SQLNumResultCols(stmt.handle(), &count))) {
                RaiseStatement(*link_, stmt.handle(), "Cannot describe the result.");
            }
            if (count > 0) break;
            {
                Running running(*link_, stmt.handle());
                rc = SQLMoreResults(stmt.handle());
            }
            if (rc == SQL_NO_DATA) return NoResultSet();
            if (!SQL_SUCCEEDED(rc)) RaiseStatement(*link_, stmt.handle(), "The statement failed.");
        }
        return MakeCursor(link_, stmt.Take(), count, false, true, rowsWanted);
    }

    std::unique_ptr<Cursor> OpenTable(const std::string& name) override {
        return odbc::OpenTable(link_, name);
    }

    std::unique_ptr<Cursor> OpenTables() override { return odbc::OpenTables(link_); }

    void Cancel() override { CancelRunning(*link_); }

    std::vector<ServerNotice> TakeNotices() override {
        std::vector<ServerNotice> taken;
        taken.swap(notices_);
        return taken;
    }

    // The driver's autocommit attribute: off, every statement runs in a transaction that
    // stays open until it is ended.
    bool InTransaction() override {
        if (link_->dbc == SQL_NULL_HDBC) return false;
        SQLULEN autocommit = SQL_AUTOCOMMIT_ON;
        if (!SQL_SUCCEEDED(SQLGetConnectAttr(link_->dbc, SQL_ATTR_AUTOCOMMIT, &autocommit,
                                             sizeof autocommit, nullptr))) {
            return false;
        }
        return autocommit == SQL_AUTOCOMMIT_OFF;
    }

    // After a failure: a server that ended the session or a cut network shows through ODBC
    // only as an error. The link is gone when the failure's SQLSTATE says so (psqlODBC keeps
    // its connection "alive" after a server shutdown) or the driver does
    // (SQL_ATTR_CONNECTION_DEAD). What went with it is known as far as the driver knows a
    // transaction: one it holds open because autocommit is off.
    ConnectionLoss Loss() const override {
        if (link_->dbc == SQL_NULL_HDBC) return ConnectionLoss::None;
        SQLUINTEGER dead = SQL_CD_FALSE;
        if (!StateSaysLinkGone(link_->lastFailureState) &&
            (!SQL_SUCCEEDED(SQLGetConnectAttr(link_->dbc, SQL_ATTR_CONNECTION_DEAD, &dead,
                                              sizeof dead, nullptr)) ||
             dead != SQL_CD_TRUE)) {
            return ConnectionLoss::None;
        }
        SQLULEN autocommit = SQL_AUTOCOMMIT_ON;
        if (SQL_SUCCEEDED(SQLGetConnectAttr(link_->dbc, SQL_ATTR_AUTOCOMMIT, &autocommit,
                                            sizeof autocommit, nullptr)) &&
            autocommit == SQL_AUTOCOMMIT_OFF) {
            return ConnectionLoss::Transaction;
        }
        return ConnectionLoss::Idle;
    }

    void EndTransaction(bool commit) override {
        if (link_->dbc == SQL_NULL_HDBC) throw DataAccessError(kErrObjectClosed, "");
        if (!SQL_SUCCEEDED(
                SQLEndTran(SQL_HANDLE_DBC, link_->dbc, commit ? SQL_COMMIT : SQL_ROLLBACK))) {
            RaiseConnection(*link_, SQL_HANDLE_DBC, link_->dbc, "The transaction did not end.");
        }
    }

    sql::Dialect Dialect() const override { return link_->dialect; }

    void Close() override {
        if (link_->dbc == SQL_NULL_HDBC) return;
        // Statements go back before the connection; the cursors themselves live on, closed.
        for (LinkedCursor* cursor : link_->cursors) cursor->Release();
        SQLDisconnect(link_->dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, link_->dbc);
        link_->dbc = SQL_NULL_HDBC;
        SQLFreeHandle(SQL_HANDLE_ENV, link_->env);
        link_->env = SQL_NULL_HENV;
    }

  private:
    // Sizes what the driver reads ahead to the rows the caller reads (0: all): psqlODBC's
    // fetch size, which it honours for every statement of the connection and so is set again
    // for each; MariaDB's sql_select_limit, as its driver reads every row of a result before
    // the first comes and its SQL_ATTR_MAX_ROWS appends LIMIT to the text (breaking any
    // statement but a plain SELECT); for other drivers SQL_ATTR_MAX_ROWS, where they take it.
    void ReadNoMoreThan(SQLHSTMT stmt, std::size_t rowsWanted) {
        if (link_->mariaDb) {
            if (rowsWanted == link_->selectLimitNow) return;
            Statement set(*link_);
            const std::string sql =
                "SET SESSION sql_select_limit = " +
                (rowsWanted > 0 ? std::to_string(rowsWanted) : std::string("DEFAULT"));
            if (!SQL_SUCCEEDED(ExecDirect(*link_, set.handle(), sql))) {
                RaiseStatement(*link_, set.handle(), "The record limit cannot be set.");
            }
            link_->selectLimitNow = rowsWanted;
            return;
        }
        if (link_->fetchSize > 0) {
            const SQLULEN fetch = rowsWanted > 0 && rowsWanted < link_->fetchSize
                                      ? static_cast<SQLULEN>(rowsWanted)
                                      : link_->fetchSize;
            if (fetch != link_->fetchSizeNow &&
                SQL_SUCCEEDED(SQLSetConnectAttr(link_->dbc, kPsqlodbcFetchSize,
                                                reinterpret_cast<SQLPOINTER>(fetch), 0))) {
                link_->fetchSizeNow = fetch;
            }
            return;
        }
        if (rowsWanted > 0) {
            SQLSetStmtAttr(stmt, SQL_ATTR_MAX_ROWS, reinterpret_cast<SQLPOINTER>(rowsWanted), 0);
        }
    }

    std::shared_ptr<Link> link_;
    std::vector<ServerNotice> notices_;
};

}  // namespace

std::unique_ptr<Backend> MakeBackend(std::shared_ptr<Link> link) {
    return std::make_unique<OdbcBackend>(std::move(link));
}

}  // namespace detail::odbc

}  // namespace ado
