// The SQLite provider: native libsqlite3, "Provider=SQLite;Data Source=<file path>;".
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string_view>

#include "ado/providers/providers.h"
#include "sql/statement_text.h"

namespace ado {

namespace {

// Works byte by byte. The cast to unsigned char is needed because std::toupper is undefined for
// negative values, which a plain char can hold for bytes of non-ASCII text.
std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// What sqlite3_prepare leaves after the last statement: blanks, ";" and comments only.
bool IsBlankTail(const char* tail) { return !sql::HasStatement(tail, sql::Dialect::Sqlite); }

// The error code for an SQLite result code: faults of the statement lie in the provider range,
// faults of the file or the library outside it.
std::uint32_t CodeOf(int rc, std::string_view message) {
    // The low byte is the primary result code. An extended code such as SQLITE_CONSTRAINT_UNIQUE
    // (2067 = 0x813) reduces to 0x13 = 19, SQLITE_CONSTRAINT.
    switch (rc & 0xFF) {
        case SQLITE_CONSTRAINT:
            return kErrIntegrityViolation;
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return kErrPermissionDenied;
        case SQLITE_ERROR:
        case SQLITE_MISMATCH:
        case SQLITE_RANGE:
        case SQLITE_TOOBIG:
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_INTERRUPT:
            // SQLite reports a missing table with the same SQLITE_ERROR as a syntax error, so only
            // the message text tells them apart.
            return message.starts_with("no such table") ? kErrNoSuchTable : kErrInCommand;
        default:
            return kErrUnspecified;
    }
}

// Call this right after the failing call, before anything else uses the connection, since
// sqlite3_errmsg describes the latest call on it. Without a connection, the general text for `rc`
// is used.
[[noreturn]] void Raise(sqlite3* db, int rc) {
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    throw DataAccessError(CodeOf(rc, message), message);
}

// The same for a statement of `whole` that failed to prepare from `from` on, with the place
// SQLite names in it (a byte offset from `from`) told in characters from the start of `whole`.
[[noreturn]] void RaiseInStatement(sqlite3* db, int rc, std::string_view whole, const char* from) {
    std::string message = sqlite3_errmsg(db);
    ErrorDiagnostics diagnostics;
    const int offset = sqlite3_error_offset(db);
    // `from` must point into the buffer of `whole`, otherwise the subtraction means nothing.
    // Execute meets this by advancing one pointer through the statement text.
    const std::size_t start = static_cast<std::size_t>(from - whole.data());
    // SQLite gives -1 when the error has no particular place; the position then stays unset.
    if (offset >= 0 && start + static_cast<std::size_t>(offset) <= whole.size()) {
        long characters = 0;
        // UTF-8 continuation bytes (10xxxxxx) are not counted. In SELECT 'é', x an error at x has
        // byte offset 13, but é takes two bytes, so the position is 12, counted from 0.
        for (char c : whole.substr(0, start + static_cast<std::size_t>(offset))) {
            if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
        }
        diagnostics.position = characters;
    }
    throw DataAccessError(CodeOf(rc, message), message, std::move(diagnostics));
}

// Declared type names and what a user of the original component sees for them. Sizes are those
// of the fixed-size types; a length or precision in the declaration wins for text and numeric.
struct DeclaredType {
    std::string_view name;
    int type;
    long size;
};
// Names must be in upper case and without parentheses, because SqliteTypeOf compares them for
// equality with the upper-cased, stripped declaration.
constexpr std::array kDeclaredTypes{
    DeclaredType{"INTEGER", adInteger, 4},
    DeclaredType{"INT", adInteger, 4},
    DeclaredType{"MEDIUMINT", adInteger, 4},
    DeclaredType{"BIGINT", adBigInt, 8},
    DeclaredType{"INT8", adBigInt, 8},
    DeclaredType{"UNSIGNED BIG INT", adUnsignedBigInt, 8},
    DeclaredType{"SMALLINT", adSmallInt, 2},
    DeclaredType{"INT2", adSmallInt, 2},
    DeclaredType{"TINYINT", adTinyInt, 1},
    DeclaredType{"REAL", adDouble, 8},
    DeclaredType{"DOUBLE", adDouble, 8},
    DeclaredType{"DOUBLE PRECISION", adDouble, 8},
    DeclaredType{"FLOAT", adDouble, 8},
    DeclaredType{"NUMERIC", adNumeric, 18},
    DeclaredType{"DECIMAL", adNumeric, 18},
    DeclaredType{"VARCHAR", adVarChar, kLongDefinedSize},
    DeclaredType{"NVARCHAR", adVarWChar, kLongDefinedSize},
    DeclaredType{"CHARACTER VARYING", adVarChar, kLongDefinedSize},
    DeclaredType{"VARYING CHARACTER", adVarChar, kLongDefinedSize},
    DeclaredType{"CHAR", adChar, 1},
    DeclaredType{"CHARACTER", adChar, 1},
    DeclaredType{"NCHAR", adWChar, 1},
    DeclaredType{"TEXT", adLongVarChar, kLongDefinedSize},
    DeclaredType{"CLOB", adLongVarChar, kLongDefinedSize},
    DeclaredType{"BLOB", adLongVarBinary, kLongDefinedSize},
    DeclaredType{"DATE", adDBDate, 6},
    DeclaredType{"TIME", adDBTime, 6},
    DeclaredType{"DATETIME", adDBTimeStamp, 16},
    DeclaredType{"TIMESTAMP", adDBTimeStamp, 16},
    DeclaredType{"BOOLEAN", adBoolean, 2},
    DeclaredType{"BOOL", adBoolean, 2},
};

// A column without declared type (an expression such as 1+1 or count(*)) takes its type from
// the value of the first row.
void TypeOfValue(int storageClass, int& type, long& size) {
    switch (storageClass) {
        case SQLITE_INTEGER:
            type = adBigInt, size = 8;
            break;
        case SQLITE_FLOAT:
            type = adDouble, size = 8;
            break;
        case SQLITE_BLOB:
            type = adLongVarBinary, size = kLongDefinedSize;
            break;
        // Covers text and also NULL, which stands for a first row holding null as well as for no
        // row at all.
        default:
            type = adLongVarChar, size = kLongDefinedSize;
            break;
    }
}

// Looks up the declaration without its parenthesised part, then falls back to searching for parts
// of the name. "varchar(40)" becomes base "VARCHAR" and first = 40, giving adVarChar with size 40.
// "INTEGER(5)" keeps size 4, as its type is not a sized one.
void SqliteTypeOf(const char* declared, int firstValueClass, int& type, long& size) {
    if (declared == nullptr) {
        TypeOfValue(firstValueClass, type, size);
        return;
    }
    std::string text = Upper(declared);
    std::string base = text;
    long first = -1;
    auto open = text.find('(');
    if (open != std::string::npos) {
        base = text.substr(0, open);
        // strtol stops at the first character that is not a digit, so DECIMAL(10,2) gives 10 and
        // the scale is not used. Text without a number gives 0, which leaves the size from the
        // table.
        first = std::strtol(text.c_str() + open + 1, nullptr, 10);
    }
    // Allows for a blank before the parenthesis, as in "VARCHAR (40)".
    base = std::string(TrimBlanks(base));
    for (const auto& entry : kDeclaredTypes) {
        if (entry.name == base) {
            type = entry.type;
            size = entry.size;
            bool sized = type == adVarChar || type == adVarWChar || type == adChar ||
                         type == adWChar || type == adNumeric;
            if (sized && first > 0) size = first;
            return;
        }
    }
    // Any other name: SQLite's affinity rules.
    if (base.find("INT") != std::string::npos) {
        // The order of these tests matters, as it does in SQLite: "FLOATING POINT" ends up here,
        // because "POINT" contains "INT" and this test comes before the one for "FLOA".
        type = adBigInt, size = 8;
    } else if (base.find("CHAR") != std::string::npos || base.find("CLOB") != std::string::npos ||
               base.find("TEXT") != std::string::npos || base.empty()) {
        type = adLongVarChar, size = kLongDefinedSize;
    } else if (base.find("BLOB") != std::string::npos) {
        type = adLongVarBinary, size = kLongDefinedSize;
    } else if (base.find("REAL") != std::string::npos || base.find("FLOA") != std::string::npos ||
               base.find("DOUB") != std::string::npos) {
        type = adDouble, size = 8;
    } else {
        type = adNumeric, size = 18;
    }
}

// A forward-only reader over one prepared statement, which it owns and finalizes. `stmt_` is null
// once the rows are used up, a step has failed or the cursor was closed; from then on Fetch
// returns false. Value and AppendText read the current row straight from the statement, so they
// may be called only after Fetch has returned true.
class SqliteCursor final : public detail::Cursor {
  public:
    // Takes the prepared statement. With `stepNow`, the statement runs to its first row here,
    // so a fault of the statement surfaces at Execute and a statement without result set is done.
    SqliteCursor(sqlite3* db, sqlite3_stmt* stmt, bool stepNow) : db_(db), stmt_(stmt) {
        const int count = sqlite3_column_count(stmt_);
        hasResultSet_ = count > 0;
        if (!hasResultSet_) {
            // A statement without columns, such as an INSERT, is run to its end and finalized
            // here, so the cursor holds nothing open afterwards.
            int rc;
            while ((rc = sqlite3_step(stmt_)) == SQLITE_ROW) {
            }
            if (rc != SQLITE_DONE) Fail(rc);
            Finish();
            return;
        }
        // This must come before the columns are described, since the type of an undeclared column
        // is read from the current row. `pending_` is set even if there was no row: the first
        // Fetch then finds `row_` false and reports the end without stepping again.
        if (stepNow) {
            Step();
            pending_ = true;
        }
        columns_.reserve(count);
        booleans_.reserve(count);
        for (int i = 0; i < count; ++i) {
            const char* name = sqlite3_column_name(stmt_, i);
            const char* declared = sqlite3_column_decltype(stmt_, i);
            ColumnInfo info;
            info.name = name ? name : "";
            // sqlite3_column_type is valid only on a row. Without one, SQLITE_NULL is passed and
            // an undeclared column is described as long text.
            SqliteTypeOf(declared, stepNow && row_ ? sqlite3_column_type(stmt_, i) : SQLITE_NULL,
                         info.type, info.definedSize);
            booleans_.push_back(info.type == adBoolean ? 1 : 0);
            anyBoolean_ = anyBoolean_ || info.type == adBoolean;
            columns_.push_back(std::move(info));
        }
    }

    ~SqliteCursor() override { Finish(); }

    bool HasResultSet() const override { return hasResultSet_; }
    const std::vector<ColumnInfo>& Columns() const override { return columns_; }

    // The first call after a constructor that stepped only hands over the row already read. With
    // two rows, the calls give the pending row, then step to the second, then step to the end and
    // return false.
    bool Fetch() override {
        if (!stmt_) return false;
        if (pending_) {
            pending_ = false;
        } else {
            Step();
        }
        // Finalizing at the end matters: another sqlite3_step after SQLITE_DONE would start the
        // query over.
        if (!row_) Finish();
        return row_;
    }

    // SQLite stores a type with each value, not with the column, so the value decides here and not
    // ColumnInfo. The declaration counts only for integers: 1 in a BOOLEAN column becomes true,
    // while the text 'yes' in it stays text.
    Variant Value(std::size_t column) override {
        const int i = static_cast<int>(column);
        switch (sqlite3_column_type(stmt_, i)) {
            case SQLITE_NULL:
                return Variant::Null();
            case SQLITE_INTEGER: {
                auto value = sqlite3_column_int64(stmt_, i);
                return booleans_[column] != 0 ? Variant::Boolean(value != 0)
                                              : Variant::Integer(value);
            }
            case SQLITE_FLOAT:
                return Variant::Real(sqlite3_column_double(stmt_, i));
            case SQLITE_BLOB: {
                // For a zero-length blob SQLite returns a null pointer and size 0, which makes an
                // empty range and so an empty binary value, distinct from null.
                auto data = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, i));
                int size = sqlite3_column_bytes(stmt_, i);
                return Variant::Binary(std::vector<std::uint8_t>(data, data + size));
            }
            default: {
                std::string text;
                AppendText(column, text);
                return Variant::Text(std::move(text));
            }
        }
    }

    // Appends to `out` without clearing it. Integers take the short path only if no column is
    // boolean; otherwise AppendOther checks the column for each value.
    void AppendText(std::size_t column, std::string& out) override {
        // The values of most cells go straight to their conversion; the rest out of the way.
        const int i = static_cast<int>(column);
        const int type = sqlite3_column_type(stmt_, i);
        if (type == SQLITE_TEXT) {
            AppendTextValue(i, out);
        } else if (type == SQLITE_INTEGER && !anyBoolean_) {
            AppendInteger(out, sqlite3_column_int64(stmt_, i));
        } else if (type == SQLITE_FLOAT) {
            AppendReal(out, sqlite3_column_double(stmt_, i));
        } else {
            AppendOther(type, column, out);
        }
    }

    void Close() override { Finish(); }

  private:
    void AppendTextValue(int i, std::string& out) {
        // The text is fetched before its length, because sqlite3_column_text may convert the value
        // and the length must be that of the converted bytes. Passing the length also keeps text
        // after an embedded zero byte.
        auto text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
        auto size = static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i));
        AppendUtf8(out, std::string_view(text ? text : "", text ? size : 0));
    }

    [[gnu::noinline]] void AppendOther(int type, std::size_t column, std::string& out) {
        const int i = static_cast<int>(column);
        switch (type) {
            case SQLITE_NULL:
                out += kNullText;
                break;
            case SQLITE_INTEGER: {
                auto value = sqlite3_column_int64(stmt_, i);
                if (booleans_[column] != 0) {
                    out += value != 0 ? "True" : "False";
                } else {
                    AppendInteger(out, value);
                }
                break;
            }
            case SQLITE_BLOB: {
                auto data = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, i));
                AppendHex(out, data, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i)));
                break;
            }
            default:
                AppendTextValue(i, out);
                break;
        }
    }

    void Step() {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) {
            row_ = true;
        } else if (rc == SQLITE_DONE) {
            row_ = false;
        } else {
            Fail(rc);
        }
    }

    // The message is copied before Finish, as finalizing can change the connection's error text.
    // Finalizing here also covers a failure in the constructor, where the destructor would not
    // run.
    [[noreturn]] void Fail(int rc) {
        std::string message = sqlite3_errmsg(db_);
        Finish();
        throw DataAccessError(CodeOf(rc, message), message);
    }

    // May be called repeatedly. The result of sqlite3_finalize is ignored because it only repeats
    // the error of the last step, which Fail raises.
    void Finish() {
        if (stmt_) {
            sqlite3_finalize(stmt_);
            stmt_ = nullptr;
        }
        row_ = false;
        pending_ = false;
    }

    // Borrowed from the backend and used here only to read error messages.
    sqlite3* db_;
    sqlite3_stmt* stmt_;
    bool hasResultSet_ = false;
    bool row_ = false;
    // True while the row read by the constructor has not yet been handed out by Fetch.
    bool pending_ = false;
    std::vector<ColumnInfo> columns_;
    // Whether a column is declared boolean, and whether any is: the test that integers of
    // other columns pass on every value.
    std::vector<unsigned char> booleans_;
    bool anyBoolean_ = false;
};

// Owns the connection; `db_` is null after Close. Work that needs an open connection goes through
// Db(), which throws otherwise, while Cancel and InTransaction accept a closed one.
class SqliteBackend final : public detail::Backend {
  public:
    explicit SqliteBackend(sqlite3* db) : db_(db) {}
    ~SqliteBackend() override { Close(); }

    // Prepares and runs the text one statement at a time, so a later statement can use what an
    // earlier one created. For "CREATE TABLE t(a); INSERT INTO t VALUES(1); SELECT a FROM t" the
    // first two are run and finalized in the loop and the third becomes the cursor. If a later one
    // fails, nothing here undoes the earlier ones.
    std::unique_ptr<detail::Cursor> Execute(const std::string& statement) override {
        const char* text = statement.c_str();
        const char* end = text + statement.size();
        // Every statement of the text runs; the last one gives the result.
        while (true) {
            sqlite3_stmt* stmt = nullptr;
            const char* tail = nullptr;
            int rc = sqlite3_prepare_v2(Db(), text, static_cast<int>(end - text), &stmt, &tail);
            if (rc != SQLITE_OK) RaiseInStatement(db_, rc, statement, text);
            if (!stmt) {
                // Only blanks or comments: no result set.
                return detail::NoResultSet();
            }
            if (tail == nullptr || IsBlankTail(tail)) {
                return std::make_unique<SqliteCursor>(db_, stmt, true);
            }
            int step;
            // Rows of a statement that is not the last are read and dropped.
            while ((step = sqlite3_step(stmt)) == SQLITE_ROW) {
            }
            if (step != SQLITE_DONE) {
                std::string message = sqlite3_errmsg(db_);
                sqlite3_finalize(stmt);
                throw DataAccessError(CodeOf(step, message), message);
            }
            sqlite3_finalize(stmt);
            text = tail;
        }
    }

    // No step is taken here, so a fault while reading rows surfaces at the first Fetch. Undeclared
    // columns, such as expressions in a view, are therefore described as long text.
    std::unique_ptr<detail::Cursor> OpenTable(const std::string& name) override {
        std::string sql = "SELECT * FROM " + detail::QuoteIdentifier(name);
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(Db(), sql.c_str(), -1, &stmt, nullptr);
        if (rc != SQLITE_OK) Raise(db_, rc);
        return std::make_unique<SqliteCursor>(db_, stmt, false);
    }

    // In LIKE an underscore matches any character, so it is escaped: sqlite_sequence is a system
    // table, while a table named sqliteXdata is an ordinary one.
    std::unique_ptr<detail::Cursor> OpenTables() override {
        return Execute(
            "SELECT name AS TABLE_NAME, CASE WHEN type = 'view' THEN 'VIEW' WHEN name LIKE "
            "'sqlite\\_%' ESCAPE '\\' THEN 'SYSTEM TABLE' ELSE 'TABLE' END AS TABLE_TYPE FROM "
            "sqlite_master WHERE type IN ('table', 'view') ORDER BY name");
    }

    // Makes a running sqlite3_step return SQLITE_INTERRUPT, which surfaces as kErrInCommand. It
    // may come from another thread, but must not overlap Close, since `db_` is read without a
    // lock.
    void Cancel() override {
        if (db_) sqlite3_interrupt(db_);
    }

    // SQLite leaves its autocommit mode while a transaction is open.
    bool InTransaction() override { return db_ != nullptr && sqlite3_get_autocommit(db_) == 0; }

    // Fails if no transaction is open. A COMMIT refused with SQLITE_BUSY leaves the transaction
    // open, so it can be tried again.
    void EndTransaction(bool commit) override {
        const int rc =
            sqlite3_exec(Db(), commit ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) Raise(db_, rc);
    }

    sql::Dialect Dialect() const override { return sql::Dialect::Sqlite; }

    void Close() override {
        if (db_) {
            // With sqlite3_close_v2, a cursor may outlive the backend: SQLite keeps the connection
            // alive until its last statement is finalized.
            sqlite3_close_v2(db_);
            db_ = nullptr;
        }
    }

  private:
    sqlite3* Db() const {
        if (!db_) throw DataAccessError(kErrObjectClosed, "The connection is closed.");
        return db_;
    }

    sqlite3* db_;
};

}  // namespace

namespace detail {

std::unique_ptr<Backend> OpenSqlite(const ConnectionString& cs, const std::string& /*userId*/,
                                    const platform::SecretText& /*password*/) {
    std::string path = cs.Get("Data Source").value_or("");
    // SQLite itself would accept an empty name and open a temporary database that vanishes on
    // closing.
    if (path.empty()) {
        throw DataAccessError(kErrUnspecified,
                              "The SQLite data source is empty: choose or type a database file.");
    }
    struct stat info {};
    // A failed stat is let through, since a file that does not exist yet is created by the open
    // below.
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        throw DataAccessError(kErrUnspecified,
                              "The SQLite data source " + path + " is a directory, not a file.");
    }
    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        // SQLite usually hands out a handle even when opening fails, and it must be closed, after
        // its message was copied. Closing a null handle does nothing.
        sqlite3_close_v2(db);
        throw DataAccessError(kErrUnspecified, "Cannot open " + path + ": " + message);
    }
    // Waits up to 5000 ms for another connection's lock before giving SQLITE_BUSY. Set before the
    // first read, so that one waits too.
    sqlite3_busy_timeout(db, 5000);
    // SQLite opens any file lazily; reading the schema tells a database from another file now.
    rc = sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        std::string message = sqlite3_errmsg(db);
        // No backend owns the handle yet, so it has to be closed here.
        sqlite3_close_v2(db);
        throw DataAccessError(kErrUnspecified, "Cannot open " + path + ": " + message);
    }
    return std::make_unique<SqliteBackend>(db);
}

}  // namespace detail

}  // namespace ado
