// The ODBC provider: unixODBC's driver manager, "Provider=ODBC;Data Source=<DSN or driver
// string>;" or any string without Provider. Text crosses the driver boundary as UTF-16 (the
// wide calls); inside the program it is UTF-8.
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string_view>
#include <utility>

#include "ado/providers/odbc_connect.h"
#include "ado/providers/providers.h"

namespace ado {

namespace {

using detail::OdbcDriverFamily;
using detail::OdbcDriverFamilyOfLibrary;

using WideText = std::vector<SQLWCHAR>;

void AppendCodePoint(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// UTF-16 code units (native order, as the driver manager passes them) to UTF-8; a lone
// surrogate becomes U+FFFD.
void AppendUtf16(std::string& out, const unsigned char* bytes, std::size_t units) {
    auto unit = [bytes](std::size_t i) {
        std::uint16_t u;
        std::memcpy(&u, bytes + 2 * i, 2);
        return u;
    };
    for (std::size_t i = 0; i < units; ++i) {
        char32_t c = unit(i);
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units) {
            char32_t low = unit(i + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            } else {
                c = 0xFFFD;
            }
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        AppendCodePoint(out, c);
    }
}

std::string Narrow(const SQLWCHAR* text, std::size_t units) {
    std::string out;
    out.reserve(units);
    AppendUtf16(out, reinterpret_cast<const unsigned char*>(text), units);
    return out;
}

// UTF-8 to zero-terminated UTF-16; an invalid sequence becomes U+FFFD.
WideText Widen(std::string_view text) {
    std::string valid;
    AppendUtf8(valid, text);
    WideText out;
    out.reserve(valid.size() + 1);
    for (std::size_t i = 0; i < valid.size();) {
        auto b = static_cast<unsigned char>(valid[i]);
        char32_t c;
        int length;
        if (b < 0x80) {
            c = b, length = 1;
        } else if (b < 0xE0) {
            c = b & 0x1F, length = 2;
        } else if (b < 0xF0) {
            c = b & 0x0F, length = 3;
        } else {
            c = b & 0x07, length = 4;
        }
        for (int k = 1; k < length && i + k < valid.size(); ++k) {
            c = (c << 6) | (static_cast<unsigned char>(valid[i + k]) & 0x3F);
        }
        i += length;
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(static_cast<SQLWCHAR>(0xD800 + (c >> 10)));
            out.push_back(static_cast<SQLWCHAR>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<SQLWCHAR>(c));
        }
    }
    out.push_back(0);
    return out;
}

// Widen for a text that holds a password: the UTF-16 units go straight into secret memory,
// through no copy in the heap.
platform::SecretText WidenSecret(std::string_view text) {
    platform::SecretText out;
    out.Reserve((text.size() + 1) * 2 * sizeof(SQLWCHAR));
    std::size_t units = 0;
    auto* wide = reinterpret_cast<SQLWCHAR*>(out.data());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : Utf8SequenceLength(text, i);
        char32_t c = 0xFFFD;
        if (length == 1) {
            c = lead;
        } else if (length > 1) {
            c = static_cast<unsigned char>(text[i]) & (0x7F >> length);
            for (std::size_t k = 1; k < length; ++k)
                c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        i += length == 0 ? 1 : length;
        if (c >= 0x10000) {
            c -= 0x10000;
            wide[units++] = static_cast<SQLWCHAR>(0xD800 + (c >> 10));
            wide[units++] = static_cast<SQLWCHAR>(0xDC00 + (c & 0x3FF));
        } else {
            wide[units++] = static_cast<SQLWCHAR>(c);
        }
    }
    wide[units] = 0;
    out.Resize(units * sizeof(SQLWCHAR));
    return out;
}

// --- Diagnostics -------------------------------------------------------------------------

struct Diagnostics {
    std::string state;  // SQLSTATE of the first record
    std::string text;   // the messages of all records, one a line
};

Diagnostics ReadDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle) {
    Diagnostics result;
    if (handle == SQL_NULL_HANDLE) return result;
    std::vector<SQLWCHAR> message(1024);
    for (SQLSMALLINT record = 1;; ++record) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        SQLRETURN rc = SQLGetDiagRecW(handleType, handle, record, state, &native, message.data(),
                                      static_cast<SQLSMALLINT>(message.size()), &length);
        if (rc == SQL_SUCCESS_WITH_INFO && static_cast<std::size_t>(length) >= message.size()) {
            message.resize(static_cast<std::size_t>(length) + 1);
            rc = SQLGetDiagRecW(handleType, handle, record, state, &native, message.data(),
                                static_cast<SQLSMALLINT>(message.size()), &length);
        }
        if (!SQL_SUCCEEDED(rc)) break;
        if (record == 1) result.state = Narrow(state, 5);
        std::size_t units =
            std::min<std::size_t>(std::max<SQLSMALLINT>(length, 0), message.size() - 1);
        std::string line = Narrow(message.data(), units);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        // Some drivers repeat a message in several records; once is enough to read.
        if (line.empty() || result.text.find(line) != std::string::npos) continue;
        if (!result.text.empty()) result.text += '\n';
        result.text += line;
    }
    return result;
}

// What a statement's SQLSTATE means to the program; the first rule that fits wins. The SQLite3
// driver reports nearly every statement error as HY000, so its messages decide there.
struct StateRule {
    std::string_view statePrefix;
    std::string_view messageHas;  // empty: any message
    std::uint32_t code;
};
constexpr std::array kStateRules{
    StateRule{"42S02", "", kErrNoSuchTable},
    StateRule{"42P01", "", kErrNoSuchTable},  // PostgreSQL's undefined table, passed on as is
    StateRule{"HY000", "no such table", kErrNoSuchTable},
    StateRule{"HY000", "constraint failed", kErrIntegrityViolation},
    StateRule{"23", "", kErrIntegrityViolation},
    StateRule{"08", "", kErrUnspecified},    // the connection is gone
    StateRule{"57P0", "", kErrUnspecified},  // PostgreSQL ended the session (shutdown, kill)
    StateRule{"42", "", kErrInCommand},
    StateRule{"HY000", "", kErrInCommand},
};

std::uint32_t StatementCode(const Diagnostics& diagnostics) {
    for (const auto& rule : kStateRules) {
        if (diagnostics.state.starts_with(rule.statePrefix) &&
            diagnostics.text.find(rule.messageHas) != std::string::npos) {
            return rule.code;
        }
    }
    // Any other fault of a statement (data exceptions, a failed transaction...) is still an
    // error of the command, which the user must see.
    return kErrInCommand;
}

[[noreturn]] void RaiseStatement(SQLHSTMT stmt, const char* fallback) {
    Diagnostics diagnostics = ReadDiagnostics(SQL_HANDLE_STMT, stmt);
    if (diagnostics.text.empty()) diagnostics.text = fallback;
    throw DataAccessError(StatementCode(diagnostics), diagnostics.text);
}

[[noreturn]] void RaiseConnection(SQLSMALLINT handleType, SQLHANDLE handle, const char* fallback) {
    Diagnostics diagnostics = ReadDiagnostics(handleType, handle);
    throw DataAccessError(kErrUnspecified,
                          diagnostics.text.empty() ? std::string(fallback) : diagnostics.text);
}

// --- Types -------------------------------------------------------------------------------

// How a column's values are read.
enum class Reading { Integer, Real, Single, Boolean, Numeric, Text, Date, Time, Timestamp, Binary };

constexpr long kColumnSize = -1;        // the size the driver reports for the column
constexpr long kColumnSizeOrLong = -2;  // the same, or kLongDefinedSize when it reports none

// ODBC types and what a user of the original component sees for them.
struct OdbcType {
    SQLSMALLINT sqlType;
    int type;
    long size;
    Reading reading;
};
constexpr std::array kOdbcTypes{
    OdbcType{SQL_INTEGER, adInteger, 4, Reading::Integer},
    OdbcType{SQL_BIGINT, adBigInt, 8, Reading::Integer},
    OdbcType{SQL_SMALLINT, adSmallInt, 2, Reading::Integer},
    OdbcType{SQL_TINYINT, adTinyInt, 1, Reading::Integer},
    OdbcType{SQL_REAL, adSingle, 4, Reading::Single},
    OdbcType{SQL_FLOAT, adDouble, 8, Reading::Real},
    OdbcType{SQL_DOUBLE, adDouble, 8, Reading::Real},
    OdbcType{SQL_NUMERIC, adNumeric, kColumnSize, Reading::Numeric},
    OdbcType{SQL_DECIMAL, adNumeric, kColumnSize, Reading::Numeric},
    OdbcType{SQL_CHAR, adChar, kColumnSize, Reading::Text},
    OdbcType{SQL_WCHAR, adWChar, kColumnSize, Reading::Text},
    OdbcType{SQL_VARCHAR, adVarChar, kColumnSize, Reading::Text},
    OdbcType{SQL_WVARCHAR, adVarWChar, kColumnSize, Reading::Text},
    OdbcType{SQL_LONGVARCHAR, adLongVarChar, kColumnSizeOrLong, Reading::Text},
    OdbcType{SQL_WLONGVARCHAR, adLongVarWChar, kColumnSizeOrLong, Reading::Text},
    OdbcType{SQL_TYPE_DATE, adDBDate, 6, Reading::Date},
    OdbcType{SQL_TYPE_TIME, adDBTime, 6, Reading::Time},
    OdbcType{SQL_TYPE_TIMESTAMP, adDBTimeStamp, 16, Reading::Timestamp},
    OdbcType{SQL_DATE, adDBDate, 6, Reading::Date},  // the ODBC 2 numbers of old drivers
    OdbcType{SQL_TIME, adDBTime, 6, Reading::Time},
    OdbcType{SQL_TIMESTAMP, adDBTimeStamp, 16, Reading::Timestamp},
    OdbcType{SQL_BIT, adBoolean, 2, Reading::Boolean},
    OdbcType{SQL_BINARY, adBinary, kColumnSize, Reading::Binary},
    OdbcType{SQL_VARBINARY, adVarBinary, kColumnSize, Reading::Binary},
    OdbcType{SQL_LONGVARBINARY, adLongVarBinary, kColumnSizeOrLong, Reading::Binary},
    OdbcType{SQL_GUID, adGUID, 16, Reading::Text},
};
// Any other type (intervals, driver-specific types) is read as its text.
constexpr OdbcType kOtherType{0, adVarWChar, kColumnSizeOrLong, Reading::Text};

const OdbcType& OdbcTypeOf(SQLSMALLINT sqlType) {
    for (const auto& entry : kOdbcTypes) {
        if (entry.sqlType == sqlType) return entry;
    }
    return kOtherType;
}

long DefinedSize(const OdbcType& entry, SQLULEN columnSize) {
    if (entry.size >= 0) return entry.size;
    long size = columnSize >= static_cast<SQLULEN>(kLongDefinedSize)
                    ? kLongDefinedSize
                    : static_cast<long>(columnSize);
    if (size == 0 && entry.size == kColumnSizeOrLong) size = kLongDefinedSize;
    return size;
}

void AppendDigits(std::string& out, unsigned value, int width) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*u", width, value);
    out += buffer;
}

void AppendDate(std::string& out, const SQL_DATE_STRUCT& d) {
    if (d.year < 0) out += '-';
    AppendDigits(out, static_cast<unsigned>(d.year < 0 ? -d.year : d.year), 4);
    out += '-';
    AppendDigits(out, d.month, 2);
    out += '-';
    AppendDigits(out, d.day, 2);
}

void AppendTime(std::string& out, unsigned hour, unsigned minute, unsigned second,
                SQLUINTEGER fraction) {
    AppendDigits(out, hour, 2);
    out += ':';
    AppendDigits(out, minute, 2);
    out += ':';
    AppendDigits(out, second, 2);
    if (fraction != 0) {
        // Nanoseconds, without the trailing zeros.
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, ".%09u", static_cast<unsigned>(fraction));
        std::string_view digits(buffer);
        while (digits.back() == '0') digits.remove_suffix(1);
        out += digits;
    }
}

// --- Connection state shared with the cursors ----------------------------------------------

class OdbcCursor;

// The handles of one connection. Cursors keep it alive and give their statements back before
// the connection goes, so a recordset outliving its connection never touches a freed handle.
struct OdbcLink {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    std::set<OdbcCursor*> cursors;
    // The newest statement handle, the one a Stop from another thread cancels; the guard
    // keeps it from being freed while SQLCancel uses it.
    std::mutex guard;
    SQLHSTMT running = SQL_NULL_HSTMT;
};

SQLHSTMT NewStatement(OdbcLink& link) {
    if (link.dbc == SQL_NULL_HDBC) {
        throw DataAccessError(kErrObjectClosed, "The connection is closed.");
    }
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, link.dbc, &stmt))) {
        RaiseConnection(SQL_HANDLE_DBC, link.dbc, "Cannot allocate an ODBC statement.");
    }
    std::lock_guard<std::mutex> lock(link.guard);
    link.running = stmt;
    return stmt;
}

// Closes and frees a statement handle of `link`.
void FreeStatement(OdbcLink& link, SQLHSTMT stmt) {
    std::lock_guard<std::mutex> lock(link.guard);
    if (link.running == stmt) link.running = SQL_NULL_HSTMT;
    SQLFreeStmt(stmt, SQL_CLOSE);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

void CancelRunning(OdbcLink& link) {
    std::lock_guard<std::mutex> lock(link.guard);
    if (link.running != SQL_NULL_HSTMT) SQLCancel(link.running);
}

// One value of the current row, as read from the driver.
struct Cell {
    bool null = false;
    std::int64_t integer = 0;
    double real = 0;
    std::string bytes;  // text (UTF-8) or binary data
};

class OdbcCursor final : public detail::Cursor {
  public:
    // Takes `stmt`, which holds a result (or, with `executePending`, a prepared statement
    // that runs when the first row is asked for).
    // With `block`, rows are fetched a row array at a time into bound buffers where the
    // driver allows it.
    OdbcCursor(std::shared_ptr<OdbcLink> link, SQLHSTMT stmt, SQLSMALLINT count,
               bool executePending, bool block = false)
        : link_(std::move(link)), stmt_(stmt), executePending_(executePending) {
        link_->cursors.insert(this);
        try {
            Describe(count);
            if (block) BindBlock();
        } catch (...) {
            Release();
            link_->cursors.erase(this);
            throw;
        }
    }

    ~OdbcCursor() override {
        Release();
        link_->cursors.erase(this);
    }

    bool HasResultSet() const override { return true; }
    const std::vector<ColumnInfo>& Columns() const override { return columns_; }

    // Names the columns as the caller expects them (the catalog functions' columns).
    void Rename(std::size_t column, std::string name) {
        if (column < columns_.size()) columns_[column].name = std::move(name);
    }

    bool Fetch() override {
        if (!stmt_) return false;
        if (executePending_) {
            executePending_ = false;
            SQLRETURN rc = SQLExecute(stmt_);
            if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) Fail("The statement failed.");
        }
        read_ = 0;
        positioned_ = false;
        if (rowsInBlock_ > 0 && blockRow_ + 1 < rowsInBlock_) {
            ++blockRow_;
            return true;
        }
        SQLRETURN rc = SQLFetch(stmt_);
        if (rc == SQL_NO_DATA) {
            Release();
            return false;
        }
        if (!SQL_SUCCEEDED(rc)) Fail("Cannot read the next row.");
        if (!bound_.empty()) {
            if (rowsFetched_ == 0) {
                Release();
                return false;
            }
            rowsInBlock_ = rowsFetched_;
            blockRow_ = 0;
        }
        return true;
    }

    Variant Value(std::size_t column) override {
        const Cell& cell = Load(column);
        if (cell.null) return Variant::Null();
        switch (readings_[column]) {
            case Reading::Integer:
                return Variant::Integer(cell.integer);
            case Reading::Real:
            case Reading::Single:
                return Variant::Real(cell.real);
            case Reading::Boolean:
                return Variant::Boolean(cell.integer != 0);
            case Reading::Binary:
                return Variant::Binary(
                    std::vector<std::uint8_t>(cell.bytes.begin(), cell.bytes.end()));
            default:
                return Variant::Text(cell.bytes);
        }
    }

    void AppendText(std::size_t column, std::string& out) override {
        const Cell& cell = Load(column);
        if (cell.null) {
            out += kNullText;
            return;
        }
        switch (readings_[column]) {
            case Reading::Integer:
                AppendInteger(out, cell.integer);
                break;
            case Reading::Real:
            case Reading::Single:
                AppendReal(out, cell.real);
                break;
            case Reading::Boolean:
                out += cell.integer != 0 ? "True" : "False";
                break;
            case Reading::Binary:
                AppendHex(out, reinterpret_cast<const std::uint8_t*>(cell.bytes.data()),
                          cell.bytes.size());
                break;
            default:
                out += cell.bytes;
                break;
        }
    }

    void Close() override { Release(); }

    // Gives the statement back to the driver; closing the cursor first ends a server-side
    // cursor without reading the rest of the result.
    void Release() {
        if (stmt_) {
            FreeStatement(*link_, stmt_);
            stmt_ = SQL_NULL_HSTMT;
        }
    }

  private:
    void Describe(SQLSMALLINT count) {
        columns_.reserve(static_cast<std::size_t>(count));
        std::vector<SQLWCHAR> name(256);
        for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(count); ++i) {
            SQLSMALLINT nameLength = 0, sqlType = 0, digits = 0, nullable = 0;
            SQLULEN columnSize = 0;
            SQLRETURN rc =
                SQLDescribeColW(stmt_, i, name.data(), static_cast<SQLSMALLINT>(name.size()),
                                &nameLength, &sqlType, &columnSize, &digits, &nullable);
            if (SQL_SUCCEEDED(rc) && static_cast<std::size_t>(nameLength) >= name.size()) {
                name.resize(static_cast<std::size_t>(nameLength) + 1);
                rc = SQLDescribeColW(stmt_, i, name.data(), static_cast<SQLSMALLINT>(name.size()),
                                     &nameLength, &sqlType, &columnSize, &digits, &nullable);
            }
            if (!SQL_SUCCEEDED(rc)) RaiseStatement(stmt_, "Cannot describe the result.");
            const OdbcType& entry = OdbcTypeOf(sqlType);
            ColumnInfo info;
            info.name = Narrow(
                name.data(),
                std::min<std::size_t>(std::max<SQLSMALLINT>(nameLength, 0), name.size() - 1));
            info.type = entry.type;
            info.definedSize = DefinedSize(entry, columnSize);
            columns_.push_back(std::move(info));
            readings_.push_back(entry.reading);
        }
        cells_.resize(columns_.size());
    }

    [[noreturn]] void Fail(const char* fallback) {
        Diagnostics diagnostics = ReadDiagnostics(SQL_HANDLE_STMT, stmt_);
        if (diagnostics.text.empty()) diagnostics.text = fallback;
        Release();
        throw DataAccessError(StatementCode(diagnostics), diagnostics.text);
    }

    // Reads the row's cells up to `column`. Drivers hand out the cells of a row in column order
    // and each only once, so every cell is kept until the next row.
    const Cell& Load(std::size_t column) {
        if (column >= cells_.size()) throw DataAccessError(kErrItemNotFound, "");
        while (read_ <= column) {
            if (!stmt_) throw DataAccessError(kErrObjectClosed, "The recordset is closed.");
            if (bound_.empty()) {
                Read(read_, cells_[read_]);
            } else {
                ReadBound(read_, cells_[read_]);
            }
            ++read_;
        }
        return cells_[column];
    }

    // One fixed-size value; false for NULL.
    bool GetFixed(SQLUSMALLINT number, SQLSMALLINT cType, void* target, SQLLEN size) {
        SQLLEN indicator = 0;
        SQLRETURN rc = SQLGetData(stmt_, number, cType, target, size, &indicator);
        if (!SQL_SUCCEEDED(rc)) Fail("Cannot read a value.");
        return indicator != SQL_NULL_DATA;
    }

    // A value of any length into `out`, in as many pieces as the driver needs; false for NULL.
    // `terminator` is the size of the zero the driver puts after each piece of text.
    // `out` keeps its size between values (only its first `have` bytes count), so a buffer
    // is not filled anew for every value.
    bool GetLong(SQLUSMALLINT number, SQLSMALLINT cType, std::size_t terminator, std::string& out,
                 std::size_t& length) {
        constexpr std::size_t kFirstPiece = 8192;
        if (out.size() < kFirstPiece) out.resize(kFirstPiece);
        std::size_t have = 0;
        while (true) {
            SQLLEN indicator = 0;
            const std::size_t room = out.size() - have;
            SQLRETURN rc = SQLGetData(stmt_, number, cType, out.data() + have,
                                      static_cast<SQLLEN>(room), &indicator);
            if (rc == SQL_NO_DATA) break;
            if (!SQL_SUCCEEDED(rc)) Fail("Cannot read a value.");
            if (indicator == SQL_NULL_DATA) {
                length = 0;
                return false;
            }
            const std::size_t capacity = room - terminator;
            const bool truncated =
                rc == SQL_SUCCESS_WITH_INFO &&
                (indicator == SQL_NO_TOTAL || static_cast<std::size_t>(indicator) > capacity);
            if (!truncated) {
                have += static_cast<std::size_t>(indicator);
                break;
            }
            have += capacity;
            // The rest in one piece when the driver says how long it is.
            std::size_t rest = indicator == SQL_NO_TOTAL
                                   ? out.size()
                                   : static_cast<std::size_t>(indicator) - capacity;
            out.resize(have + rest + terminator);
        }
        length = have;
        return true;
    }

    void Read(std::size_t column, Cell& cell) {
        const auto number = static_cast<SQLUSMALLINT>(column + 1);
        cell.null = false;
        switch (readings_[column]) {
            case Reading::Integer: {
                SQLBIGINT value = 0;
                cell.null = !GetFixed(number, SQL_C_SBIGINT, &value, sizeof value);
                cell.integer = value;
                break;
            }
            case Reading::Real: {
                cell.null = !GetFixed(number, SQL_C_DOUBLE, &cell.real, sizeof cell.real);
                break;
            }
            case Reading::Single: {
                // A single reads back as the double of its shortest text (0.1, not
                // 0.100000001490116), as the value a user typed.
                SQLREAL value = 0;
                cell.null = !GetFixed(number, SQL_C_FLOAT, &value, sizeof value);
                char buffer[32];
                auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
                std::from_chars(buffer, end, cell.real);
                break;
            }
            case Reading::Boolean: {
                unsigned char value = 0;
                cell.null = !GetFixed(number, SQL_C_BIT, &value, sizeof value);
                cell.integer = value;
                break;
            }
            case Reading::Date: {
                SQL_DATE_STRUCT value{};
                cell.null = !GetFixed(number, SQL_C_TYPE_DATE, &value, sizeof value);
                cell.bytes.clear();
                if (!cell.null) AppendDate(cell.bytes, value);
                break;
            }
            case Reading::Time: {
                SQL_TIME_STRUCT value{};
                cell.null = !GetFixed(number, SQL_C_TYPE_TIME, &value, sizeof value);
                cell.bytes.clear();
                if (!cell.null) AppendTime(cell.bytes, value.hour, value.minute, value.second, 0);
                break;
            }
            case Reading::Timestamp: {
                SQL_TIMESTAMP_STRUCT value{};
                cell.null = !GetFixed(number, SQL_C_TYPE_TIMESTAMP, &value, sizeof value);
                cell.bytes.clear();
                if (!cell.null) {
                    AppendDate(cell.bytes, {value.year, value.month, value.day});
                    cell.bytes += ' ';
                    AppendTime(cell.bytes, value.hour, value.minute, value.second, value.fraction);
                }
                break;
            }
            case Reading::Numeric:
            case Reading::Text:
            case Reading::Binary:
                ReadLong(number, column, cell);
                break;
        }
    }

    // A text, decimal or binary value of any length through SQLGetData.
    void ReadLong(SQLUSMALLINT number, std::size_t column, Cell& cell) {
        std::size_t length = 0;
        cell.bytes.clear();
        switch (readings_[column]) {
            case Reading::Numeric:
                // The driver's exact decimal text; a double would lose digits.
                cell.null = !GetLong(number, SQL_C_CHAR, 1, scratch_, length);
                if (!cell.null) AppendUtf8(cell.bytes, std::string_view(scratch_.data(), length));
                break;
            case Reading::Binary:
                cell.null = !GetLong(number, SQL_C_BINARY, 0, scratch_, length);
                if (!cell.null) cell.bytes.assign(scratch_.data(), length);
                break;
            default:
                cell.null = !GetLong(number, SQL_C_WCHAR, sizeof(SQLWCHAR), scratch_, length);
                if (!cell.null) {
                    AppendUtf16(cell.bytes, reinterpret_cast<const unsigned char*>(scratch_.data()),
                                length / sizeof(SQLWCHAR));
                }
                break;
        }
    }

    // --- Block fetch: a row array of bound columns ------------------------------------------

    // One bound column: `width` bytes a row, and each row's length or NULL.
    struct BoundColumn {
        SQLSMALLINT cType = 0;
        SQLLEN width = 0;
        std::size_t terminator = 0;  // the zero the driver puts after a text
        std::unique_ptr<unsigned char[]> data;
        std::unique_ptr<SQLLEN[]> indicators;
    };

    // Binds every column to a row array. A value longer than its buffer is read again with
    // SQLGetData, which a driver must allow on bound columns (else values are read one at a
    // time, as before) and, for more than one row at a time, within a row array (else the
    // array is of one row). A driver that refuses the array reads one row at a time.
    void BindBlock() {
        if (columns_.empty()) return;
        SQLUINTEGER extensions = 0;
        if (!SQL_SUCCEEDED(SQLGetInfo(link_->dbc, SQL_GETDATA_EXTENSIONS, &extensions,
                                      sizeof extensions, nullptr))) {
            return;
        }
        constexpr SQLUINTEGER kBound = SQL_GD_ANY_COLUMN | SQL_GD_ANY_ORDER | SQL_GD_BOUND;
        const SQLULEN wanted = detail::OdbcRowArraySize();
        if ((extensions & kBound) != kBound || wanted == 0) return;
        SQLULEN granted = 1;
        if ((extensions & SQL_GD_BLOCK) != 0 && wanted > 1 &&
            SQL_SUCCEEDED(SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_ARRAY_SIZE,
                                         reinterpret_cast<SQLPOINTER>(wanted), 0))) {
            // The driver may grant fewer rows than asked.
            if (!SQL_SUCCEEDED(
                    SQLGetStmtAttr(stmt_, SQL_ATTR_ROW_ARRAY_SIZE, &granted, 0, nullptr)) ||
                granted < 1) {
                granted = 1;
                SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(1), 0);
            }
        }
        rowArray_ = granted > 1;
        std::vector<BoundColumn> bound(columns_.size());
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            BoundColumn& b = bound[i];
            // Texts get a buffer for short values; a longer one is read again on its own.
            constexpr long kBoundChars = 255;
            const long chars = columns_[i].definedSize > 0
                                   ? std::min<long>(columns_[i].definedSize, kBoundChars)
                                   : kBoundChars;
            switch (readings_[i]) {
                case Reading::Integer:
                    b.cType = SQL_C_SBIGINT, b.width = sizeof(SQLBIGINT);
                    break;
                case Reading::Real:
                    b.cType = SQL_C_DOUBLE, b.width = sizeof(double);
                    break;
                case Reading::Single:
                    b.cType = SQL_C_FLOAT, b.width = sizeof(SQLREAL);
                    break;
                case Reading::Boolean:
                    b.cType = SQL_C_BIT, b.width = 1;
                    break;
                case Reading::Date:
                    b.cType = SQL_C_TYPE_DATE, b.width = sizeof(SQL_DATE_STRUCT);
                    break;
                case Reading::Time:
                    b.cType = SQL_C_TYPE_TIME, b.width = sizeof(SQL_TIME_STRUCT);
                    break;
                case Reading::Timestamp:
                    b.cType = SQL_C_TYPE_TIMESTAMP, b.width = sizeof(SQL_TIMESTAMP_STRUCT);
                    break;
                case Reading::Numeric:
                    // Digits, sign, point and the zero.
                    b.cType = SQL_C_CHAR, b.width = std::max<long>(chars + 3, 40), b.terminator = 1;
                    break;
                case Reading::Text:
                    b.cType = SQL_C_WCHAR, b.terminator = sizeof(SQLWCHAR);
                    b.width = static_cast<SQLLEN>((chars + 1) * sizeof(SQLWCHAR));
                    break;
                case Reading::Binary:
                    b.cType = SQL_C_BINARY, b.width = kBoundChars + 1;
                    break;
            }
            // In a column of a row array a fixed-size value takes exactly its C type's size (the
            // buffer length is not looked at), so no padding here: values are copied out.
            b.data = std::make_unique_for_overwrite<unsigned char[]>(
                static_cast<std::size_t>(b.width) * granted);
            b.indicators = std::make_unique_for_overwrite<SQLLEN[]>(granted);
            if (!SQL_SUCCEEDED(SQLBindCol(stmt_, static_cast<SQLUSMALLINT>(i + 1), b.cType,
                                          b.data.get(), b.width, b.indicators.get()))) {
                SQLFreeStmt(stmt_, SQL_UNBIND);
                SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(1), 0);
                return;
            }
        }
        if (!SQL_SUCCEEDED(SQLSetStmtAttr(stmt_, SQL_ATTR_ROWS_FETCHED_PTR, &rowsFetched_, 0))) {
            SQLFreeStmt(stmt_, SQL_UNBIND);
            SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(1), 0);
            return;
        }
        bound_ = std::move(bound);
    }

    // The value of the current row of the block; one longer than its buffer is read again
    // through SQLGetData, after placing the cursor on its row.
    void ReadBound(std::size_t column, Cell& cell) {
        const BoundColumn& b = bound_[column];
        const SQLLEN indicator = b.indicators[blockRow_];
        const unsigned char* value = b.data.get() + static_cast<std::size_t>(b.width) * blockRow_;
        cell.null = indicator == SQL_NULL_DATA;
        if (cell.null) return;
        switch (readings_[column]) {
            case Reading::Integer: {
                SQLBIGINT v;
                std::memcpy(&v, value, sizeof v);
                cell.integer = v;
                return;
            }
            case Reading::Real:
                std::memcpy(&cell.real, value, sizeof cell.real);
                return;
            case Reading::Single: {
                SQLREAL v;
                std::memcpy(&v, value, sizeof v);
                char buffer[32];
                auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
                std::from_chars(buffer, end, cell.real);
                return;
            }
            case Reading::Boolean:
                cell.integer = value[0];
                return;
            case Reading::Date: {
                SQL_DATE_STRUCT v;
                std::memcpy(&v, value, sizeof v);
                cell.bytes.clear();
                AppendDate(cell.bytes, v);
                return;
            }
            case Reading::Time: {
                SQL_TIME_STRUCT v;
                std::memcpy(&v, value, sizeof v);
                cell.bytes.clear();
                AppendTime(cell.bytes, v.hour, v.minute, v.second, 0);
                return;
            }
            case Reading::Timestamp: {
                SQL_TIMESTAMP_STRUCT v;
                std::memcpy(&v, value, sizeof v);
                cell.bytes.clear();
                AppendDate(cell.bytes, {v.year, v.month, v.day});
                cell.bytes += ' ';
                AppendTime(cell.bytes, v.hour, v.minute, v.second, v.fraction);
                return;
            }
            default:
                break;
        }
        const std::size_t capacity = static_cast<std::size_t>(b.width) - b.terminator;
        if (indicator == SQL_NO_TOTAL || indicator < 0 ||
            static_cast<std::size_t>(indicator) > capacity) {
            if (rowArray_ && !positioned_) {
                SQLRETURN rc = SQLSetPos(stmt_, static_cast<SQLSETPOSIROW>(blockRow_ + 1),
                                         SQL_POSITION, SQL_LOCK_NO_CHANGE);
                if (!SQL_SUCCEEDED(rc)) Fail("Cannot read a value.");
                positioned_ = true;
            }
            ReadLong(static_cast<SQLUSMALLINT>(column + 1), column, cell);
            return;
        }
        const auto length = static_cast<std::size_t>(indicator);
        cell.bytes.clear();
        switch (readings_[column]) {
            case Reading::Numeric:
                AppendUtf8(cell.bytes,
                           std::string_view(reinterpret_cast<const char*>(value), length));
                break;
            case Reading::Binary:
                cell.bytes.assign(reinterpret_cast<const char*>(value), length);
                break;
            default:
                AppendUtf16(cell.bytes, value, length / sizeof(SQLWCHAR));
                break;
        }
    }

    std::shared_ptr<OdbcLink> link_;
    SQLHSTMT stmt_;
    bool executePending_;
    std::vector<ColumnInfo> columns_;
    std::vector<Reading> readings_;
    std::vector<Cell> cells_;
    std::size_t read_ = 0;  // cells of the current row read so far
    std::string scratch_;   // the raw text of a cell, reused from cell to cell
    // The row array, when the columns are bound: the rows the last fetch brought, and the
    // current one among them.
    std::vector<BoundColumn> bound_;
    SQLULEN rowsFetched_ = 0;
    SQLULEN rowsInBlock_ = 0;
    SQLULEN blockRow_ = 0;
    bool rowArray_ = false;    // more than one row a fetch
    bool positioned_ = false;  // SQLSetPos has placed the cursor on the current row
};

class OdbcBackend final : public detail::Backend {
  public:
    explicit OdbcBackend(std::shared_ptr<OdbcLink> link) : link_(std::move(link)) {
        quote_ = QuoteCharacter();
        // The SQLite3 driver turns wide statement text into UTF-8 itself and breaks characters
        // outside the basic plane (surrogate pairs) on the way; its narrow calls take UTF-8
        // as it is. Results come back right through the wide type.
        utf8Statements_ = OdbcDriverFamilyOfLibrary(DriverFile()) == OdbcDriverFamily::SQLite3;
    }
    ~OdbcBackend() override { Close(); }

    std::unique_ptr<detail::Cursor> Execute(const std::string& statement) override {
        Statement stmt(*link_);
        SQLRETURN rc = ExecDirect(stmt.handle, statement);
        // SQL_NO_DATA: a searched UPDATE or DELETE that touched no row.
        if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
            RaiseStatement(stmt.handle, "The statement failed.");
        }
        // The first result with columns; the results of earlier statements of the text only
        // have to succeed.
        SQLSMALLINT count = 0;
        while (true) {
            if (rc != SQL_NO_DATA && !SQL_SUCCEEDED(SQLNumResultCols(stmt.handle, &count))) {
                RaiseStatement(stmt.handle, "Cannot describe the result.");
            }
            if (count > 0) break;
            rc = SQLMoreResults(stmt.handle);
            if (rc == SQL_NO_DATA) return detail::NoResultSet();
            if (!SQL_SUCCEEDED(rc)) RaiseStatement(stmt.handle, "The statement failed.");
        }
        return std::make_unique<OdbcCursor>(link_, stmt.Take(), count, false, true);
    }

    std::unique_ptr<detail::Cursor> OpenTable(const std::string& name) override {
        // Prepared, not run: the columns are known without reading a row.
        Statement stmt(*link_);
        if (!SQL_SUCCEEDED(
                Prepare(stmt.handle, "SELECT * FROM " + detail::QuoteIdentifier(name, quote_)))) {
            RaiseStatement(stmt.handle, "The table cannot be opened.");
        }
        SQLSMALLINT count = 0;
        if (!SQL_SUCCEEDED(SQLNumResultCols(stmt.handle, &count))) {
            RaiseStatement(stmt.handle, "The table cannot be opened.");
        }
        return std::make_unique<OdbcCursor>(link_, stmt.Take(), count, true, true);
    }

    std::unique_ptr<detail::Cursor> OpenTables() override {
        Statement stmt(*link_);
        WideText percent = Widen("%");
        WideText types = Widen("TABLE,VIEW,SYSTEM TABLE");
        SQLRETURN rc = SQLTablesW(stmt.handle, nullptr, 0, nullptr, 0, percent.data(), SQL_NTS,
                                  types.data(), SQL_NTS);
        if (!SQL_SUCCEEDED(rc)) RaiseStatement(stmt.handle, "Cannot read the list of tables.");
        SQLSMALLINT count = 0;
        if (!SQL_SUCCEEDED(SQLNumResultCols(stmt.handle, &count))) {
            RaiseStatement(stmt.handle, "Cannot read the list of tables.");
        }
        auto cursor = std::make_unique<OdbcCursor>(link_, stmt.Take(), count, false);
        // Older drivers name the columns as ODBC 2 did (TABLE_QUALIFIER, TABLE_OWNER...).
        const char* names[] = {"TABLE_CAT", "TABLE_SCHEM", "TABLE_NAME", "TABLE_TYPE", "REMARKS"};
        for (std::size_t i = 0; i < std::size(names); ++i) cursor->Rename(i, names[i]);
        return cursor;
    }

    void Cancel() override { CancelRunning(*link_); }

    void Close() override {
        if (link_->dbc == SQL_NULL_HDBC) return;
        // Statements go back before the connection; the cursors themselves live on, closed.
        for (OdbcCursor* cursor : link_->cursors) cursor->Release();
        SQLDisconnect(link_->dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, link_->dbc);
        link_->dbc = SQL_NULL_HDBC;
        SQLFreeHandle(SQL_HANDLE_ENV, link_->env);
        link_->env = SQL_NULL_HENV;
    }

  private:
    // A statement handle freed on every way out until a cursor takes it.
    struct Statement {
        explicit Statement(OdbcLink& l) : link(l), handle(NewStatement(l)) {}
        ~Statement() {
            if (handle) FreeStatement(link, handle);
        }
        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;
        SQLHSTMT Take() { return std::exchange(handle, SQLHSTMT{}); }
        OdbcLink& link;
        SQLHSTMT handle;
    };

    SQLRETURN ExecDirect(SQLHSTMT stmt, const std::string& text) const {
        if (utf8Statements_) {
            std::string valid;
            AppendUtf8(valid, text);
            return SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(valid.data()), SQL_NTS);
        }
        WideText wide = Widen(text);
        return SQLExecDirectW(stmt, wide.data(), SQL_NTS);
    }

    SQLRETURN Prepare(SQLHSTMT stmt, const std::string& text) const {
        if (utf8Statements_) {
            std::string valid;
            AppendUtf8(valid, text);
            return SQLPrepare(stmt, reinterpret_cast<SQLCHAR*>(valid.data()), SQL_NTS);
        }
        WideText wide = Widen(text);
        return SQLPrepareW(stmt, wide.data(), SQL_NTS);
    }

    // The driver's library file, as the driver names itself.
    std::string DriverFile() const {
        SQLWCHAR text[512] = {};
        SQLSMALLINT length = 0;
        SQLRETURN rc = SQLGetInfoW(link_->dbc, SQL_DRIVER_NAME, text, sizeof text, &length);
        if (!SQL_SUCCEEDED(rc) || length <= 0) return {};
        std::size_t units =
            std::min<std::size_t>(static_cast<std::size_t>(length) / 2, std::size(text) - 1);
        return Narrow(text, units);
    }

    char QuoteCharacter() const {
        SQLWCHAR text[8] = {};
        SQLSMALLINT length = 0;
        SQLRETURN rc =
            SQLGetInfoW(link_->dbc, SQL_IDENTIFIER_QUOTE_CHAR, text, sizeof text, &length);
        // A blank means the driver does not quote; the standard quote is the best guess then.
        if (SQL_SUCCEEDED(rc) && length > 0 && text[0] > 0x20 && text[0] < 0x7F) {
            return static_cast<char>(text[0]);
        }
        return '"';
    }

    std::shared_ptr<OdbcLink> link_;
    char quote_ = '"';
    bool utf8Statements_ = false;
};

}  // namespace

namespace detail {

namespace {
std::size_t g_rowArraySize = kOdbcRowArraySize;
}

std::size_t OdbcRowArraySize() { return g_rowArraySize; }
void SetOdbcRowArraySize(std::size_t rows) { g_rowArraySize = rows; }

std::unique_ptr<Backend> OpenOdbc(const std::string& odbcString, const std::string& userId,
                                  const platform::SecretText& password) {
    const platform::SecretText connectString = OdbcConnectionSecret(odbcString, userId, password);
    auto link = std::make_shared<OdbcLink>();
    // Handles are freed by the backend once it exists, and here on every failure before.
    auto freeHandles = [&link] {
        if (link->dbc) SQLFreeHandle(SQL_HANDLE_DBC, link->dbc);
        if (link->env) SQLFreeHandle(SQL_HANDLE_ENV, link->env);
        link->dbc = SQL_NULL_HDBC;
        link->env = SQL_NULL_HENV;
    };
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &link->env))) {
        link->env = SQL_NULL_HENV;
        throw DataAccessError(kErrUnspecified, "The ODBC driver manager cannot be loaded.");
    }
    if (!SQL_SUCCEEDED(SQLSetEnvAttr(link->env, SQL_ATTR_ODBC_VERSION,
                                     reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0))) {
        Diagnostics diagnostics = ReadDiagnostics(SQL_HANDLE_ENV, link->env);
        freeHandles();
        throw DataAccessError(kErrUnspecified, diagnostics.text);
    }
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, link->env, &link->dbc))) {
        Diagnostics diagnostics = ReadDiagnostics(SQL_HANDLE_ENV, link->env);
        link->dbc = SQL_NULL_HDBC;
        freeHandles();
        throw DataAccessError(kErrUnspecified, diagnostics.text);
    }
    platform::SecretText text = WidenSecret(connectString.View());
    SQLRETURN rc = SQLDriverConnectW(link->dbc, nullptr, reinterpret_cast<SQLWCHAR*>(text.data()),
                                     SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
        Diagnostics diagnostics = ReadDiagnostics(SQL_HANDLE_DBC, link->dbc);
        freeHandles();
        throw DataAccessError(kErrUnspecified, diagnostics.text.empty()
                                                   ? "The ODBC data source cannot be opened."
                                                   : diagnostics.text);
    }
    return std::make_unique<OdbcBackend>(std::move(link));
}

}  // namespace detail

}  // namespace ado
