// Reading a result: the ODBC types and what a user sees for them, and the cursor that fetches
// rows (a row array of bound buffers where the driver allows it) and turns values into text.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "ado/providers/odbc_internal.h"
#include "ado/providers/providers.h"

namespace ado::detail::odbc {

namespace {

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

// One value of the current row, as read from the driver.
struct Cell {
    bool null = false;
    std::int64_t integer = 0;
    double real = 0;
    std::string bytes;  // text (UTF-8) or binary data
};

class OdbcCursor final : public LinkedCursor {
  public:
    // Takes `stmt`, which holds a result (or, with `executePending`, a prepared statement
    // that runs when the first row is asked for).
    // With `block`, rows are fetched a row array at a time into bound buffers where the
    // driver allows it.
    OdbcCursor(std::shared_ptr<Link> link, SQLHSTMT stmt, SQLSMALLINT count, bool executePending,
               bool block = false)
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
    void Rename(std::size_t column, std::string name) override {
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
    void Release() override {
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
        const SQLULEN wanted = OdbcRowArraySize();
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

    std::shared_ptr<Link> link_;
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

}  // namespace

std::unique_ptr<LinkedCursor> MakeCursor(std::shared_ptr<Link> link, SQLHSTMT stmt,
                                         SQLSMALLINT count, bool executePending, bool block) {
    return std::make_unique<OdbcCursor>(std::move(link), stmt, count, executePending, block);
}

}  // namespace ado::detail::odbc
