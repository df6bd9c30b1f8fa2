// Reading a result: the ODBC types and what a user sees for them, and the cursor that fetches
// rows (a row array of bound buffers where the driver allows it). Every value but binary comes
// as the driver's text with its length, so the driver converts nothing: a text in a numeric
// column, a date the driver could not hold in its structure, a zero byte inside a value all
// arrive as stored. Numbers take the program's text form only for display (odbc_values).
#include <algorithm>
#include <array>
#include <clocale>
#include <cstring>

#include "ado/providers/odbc_internal.h"
#include "ado/providers/odbc_values.h"
#include "ado/providers/providers.h"

namespace ado::detail::odbc {

namespace {

constexpr long kColumnSize = -1;        // the size the driver reports for the column
constexpr long kColumnSizeOrLong = -2;  // the same, or kLongDefinedSize when it reports none

// What kind of text the driver writes for a type.
enum class Kind : std::uint8_t {
    Characters,  // the database's own text: narrow or wide, as the driver needs
    Number,      // digits (ASCII); with a decimal point some drivers write as the locale's
    Ascii,       // other ASCII text: dates, times, GUIDs, integers, bits
    Bytes,       // binary
};

// ODBC types and what a user of the original component sees for them.
struct OdbcType {
    SQLSMALLINT sqlType;
    int type;
    long size;
    OdbcForm form;
    Kind kind;
};
constexpr std::array kOdbcTypes{
    OdbcType{SQL_INTEGER, adInteger, 4, OdbcForm::Integer, Kind::Ascii},
    OdbcType{SQL_BIGINT, adBigInt, 8, OdbcForm::Integer, Kind::Ascii},
    OdbcType{SQL_SMALLINT, adSmallInt, 2, OdbcForm::Integer, Kind::Ascii},
    OdbcType{SQL_TINYINT, adTinyInt, 1, OdbcForm::Integer, Kind::Ascii},
    OdbcType{SQL_REAL, adSingle, 4, OdbcForm::Real, Kind::Number},
    OdbcType{SQL_FLOAT, adDouble, 8, OdbcForm::Real, Kind::Number},
    OdbcType{SQL_DOUBLE, adDouble, 8, OdbcForm::Real, Kind::Number},
    // The driver's exact decimal text; a double would lose digits.
    OdbcType{SQL_NUMERIC, adNumeric, kColumnSize, OdbcForm::Text, Kind::Number},
    OdbcType{SQL_DECIMAL, adNumeric, kColumnSize, OdbcForm::Text, Kind::Number},
    OdbcType{SQL_CHAR, adChar, kColumnSize, OdbcForm::Text, Kind::Characters},
    OdbcType{SQL_WCHAR, adWChar, kColumnSize, OdbcForm::Text, Kind::Characters},
    OdbcType{SQL_VARCHAR, adVarChar, kColumnSize, OdbcForm::Text, Kind::Characters},
    OdbcType{SQL_WVARCHAR, adVarWChar, kColumnSize, OdbcForm::Text, Kind::Characters},
    OdbcType{SQL_LONGVARCHAR, adLongVarChar, kColumnSizeOrLong, OdbcForm::Text, Kind::Characters},
    OdbcType{SQL_WLONGVARCHAR, adLongVarWChar, kColumnSizeOrLong, OdbcForm::Text, Kind::Characters},
    OdbcType{SQL_TYPE_DATE, adDBDate, 6, OdbcForm::Text, Kind::Ascii},
    OdbcType{SQL_TYPE_TIME, adDBTime, 6, OdbcForm::Text, Kind::Ascii},
    OdbcType{SQL_TYPE_TIMESTAMP, adDBTimeStamp, 16, OdbcForm::Text, Kind::Ascii},
    OdbcType{SQL_DATE, adDBDate, 6, OdbcForm::Text, Kind::Ascii},  // the ODBC 2 numbers
    OdbcType{SQL_TIME, adDBTime, 6, OdbcForm::Text, Kind::Ascii},
    OdbcType{SQL_TIMESTAMP, adDBTimeStamp, 16, OdbcForm::Text, Kind::Ascii},
    OdbcType{SQL_BIT, adBoolean, 2, OdbcForm::Boolean, Kind::Ascii},
    OdbcType{SQL_BINARY, adBinary, kColumnSize, OdbcForm::Binary, Kind::Bytes},
    OdbcType{SQL_VARBINARY, adVarBinary, kColumnSize, OdbcForm::Binary, Kind::Bytes},
    OdbcType{SQL_LONGVARBINARY, adLongVarBinary, kColumnSizeOrLong, OdbcForm::Binary, Kind::Bytes},
    OdbcType{SQL_GUID, adGUID, 16, OdbcForm::Text, Kind::Ascii},
};
// Any other type (intervals, driver-specific types) is read as its text.
constexpr OdbcType kOtherType{0, adVarWChar, kColumnSizeOrLong, OdbcForm::Text, Kind::Characters};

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

// How one column's values are read from the driver.
struct ColumnRead {
    OdbcForm form = OdbcForm::Text;
    SQLSMALLINT cType = SQL_C_CHAR;
    std::size_t terminator = 1;   // the zero the driver puts after a piece of text
    bool localizedPoint = false;  // the driver writes the locale's decimal point
    bool ascii = false;           // the driver's text is plain ASCII: a byte a character
};

// One value of the current row read with SQLGetData: its text (UTF-8 as the driver wrote it,
// the decimal point restored) or its bytes.
struct Cell {
    bool null = false;
    std::string bytes;
};

class OdbcCursor final : public LinkedCursor {
  public:
    OdbcCursor(std::shared_ptr<Link> link, SQLHSTMT stmt, SQLSMALLINT count, bool executePending,
               bool block, std::size_t rowsWanted)
        : link_(std::move(link)), stmt_(stmt), executePending_(executePending) {
        link_->cursors.insert(this);
        try {
            Describe(count);
            if (block) BindBlock(rowsWanted);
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

    void Rename(std::size_t column, std::string name) override {
        if (column < columns_.size()) columns_[column].name = std::move(name);
    }

    bool Fetch() override {
        if (!stmt_) return false;
        if (executePending_) {
            executePending_ = false;
            SQLRETURN rc;
            {
                Running running(*link_, stmt_);
                rc = SQLExecute(stmt_);
            }
            if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) Fail("The statement failed.");
        }
        NextRow();
        if (rowsInBlock_ > 0 && blockRow_ + 1 < rowsInBlock_) {
            ++blockRow_;
            return true;
        }
        SQLRETURN rc;
        {
            Running running(*link_, stmt_);
            rc = SQLFetch(stmt_);
        }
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
        std::string_view value;
        if (!Get(column, value)) return Variant::Null();
        return OdbcValueVariant(reads_[column].form, value);
    }

    void AppendText(std::size_t column, std::string& out) override {
        // The common cell: a short ASCII text whole in its bound buffer.
        if (column < bound_.size()) [[likely]] {
            const BoundColumn& b = bound_[column];
            const SQLLEN indicator = b.indicators[blockRow_];
            if (b.direct && indicator >= 0 && static_cast<std::size_t>(indicator) <= b.capacity)
                [[likely]] {
                const char* value = reinterpret_cast<const char*>(b.data.get()) +
                                    static_cast<std::size_t>(b.width) * blockRow_;
                AppendOdbcValueText(reads_[column].form,
                                    std::string_view(value, static_cast<std::size_t>(indicator)),
                                    out);
                return;
            }
        }
        std::string_view value;
        if (!Get(column, value)) {
            out += kNullText;
            return;
        }
        AppendOdbcValueText(reads_[column].form, value, out);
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
    // A name, a label or a diagnostic of the driver, in the driver's own encoding.
    std::string DescribeName(SQLUSMALLINT number, SQLSMALLINT& sqlType, SQLULEN& columnSize) {
        SQLSMALLINT nameLength = 0, digits = 0, nullable = 0;
        std::string name;
        if (link_->wide) {
            std::vector<SQLWCHAR> text(256);
            SQLRETURN rc =
                SQLDescribeColW(stmt_, number, text.data(), static_cast<SQLSMALLINT>(text.size()),
                                &nameLength, &sqlType, &columnSize, &digits, &nullable);
            if (SQL_SUCCEEDED(rc) && static_cast<std::size_t>(nameLength) >= text.size()) {
                text.resize(static_cast<std::size_t>(nameLength) + 1);
                rc = SQLDescribeColW(stmt_, number, text.data(),
                                     static_cast<SQLSMALLINT>(text.size()), &nameLength, &sqlType,
                                     &columnSize, &digits, &nullable);
            }
            if (!SQL_SUCCEEDED(rc)) RaiseStatement(*link_, stmt_, "Cannot describe the result.");
            name = Narrow(text.data(), std::min<std::size_t>(std::max<SQLSMALLINT>(nameLength, 0),
                                                             text.size() - 1));
        } else {
            std::vector<SQLCHAR> text(1024);
            SQLRETURN rc =
                SQLDescribeCol(stmt_, number, text.data(), static_cast<SQLSMALLINT>(text.size()),
                               &nameLength, &sqlType, &columnSize, &digits, &nullable);
            if (SQL_SUCCEEDED(rc) && static_cast<std::size_t>(nameLength) >= text.size()) {
                text.resize(static_cast<std::size_t>(nameLength) + 1);
                rc = SQLDescribeCol(stmt_, number, text.data(),
                                    static_cast<SQLSMALLINT>(text.size()), &nameLength, &sqlType,
                                    &columnSize, &digits, &nullable);
            }
            if (!SQL_SUCCEEDED(rc)) RaiseStatement(*link_, stmt_, "Cannot describe the result.");
            AppendUtf8(name,
                       std::string_view(reinterpret_cast<const char*>(text.data()),
                                        std::min<std::size_t>(std::max<SQLSMALLINT>(nameLength, 0),
                                                              text.size() - 1)));
        }
        // The label is the name as the statement gave it: the SQLite3 driver cuts a name at
        // its last dot ("x.y" becomes "y") but keeps the label whole.
        if (link_->labels) {
            std::string label = ColumnLabel(number);
            if (!label.empty()) return label;
        }
        return name;
    }

    std::string ColumnLabel(SQLUSMALLINT number) {
        std::string label;
        SQLSMALLINT length = 0;
        if (link_->wide) {
            std::vector<SQLWCHAR> text(256);
            SQLRETURN rc =
                SQLColAttributeW(stmt_, number, SQL_DESC_LABEL, text.data(),
                                 static_cast<SQLSMALLINT>(text.size() * 2), &length, nullptr);
            if (SQL_SUCCEEDED(rc) && static_cast<std::size_t>(length) / 2 >= text.size()) {
                text.resize(static_cast<std::size_t>(length) / 2 + 1);
                rc = SQLColAttributeW(stmt_, number, SQL_DESC_LABEL, text.data(),
                                      static_cast<SQLSMALLINT>(text.size() * 2), &length, nullptr);
            }
            if (!SQL_SUCCEEDED(rc) || length <= 0) return label;
            return Narrow(text.data(), std::min<std::size_t>(static_cast<std::size_t>(length) / 2,
                                                             text.size() - 1));
        }
        std::vector<SQLCHAR> text(1024);
        SQLRETURN rc = SQLColAttribute(stmt_, number, SQL_DESC_LABEL, text.data(),
                                       static_cast<SQLSMALLINT>(text.size()), &length, nullptr);
        if (SQL_SUCCEEDED(rc) && static_cast<std::size_t>(length) >= text.size()) {
            text.resize(static_cast<std::size_t>(length) + 1);
            rc = SQLColAttribute(stmt_, number, SQL_DESC_LABEL, text.data(),
                                 static_cast<SQLSMALLINT>(text.size()), &length, nullptr);
        }
        if (!SQL_SUCCEEDED(rc) || length <= 0) return label;
        AppendUtf8(label, std::string_view(reinterpret_cast<const char*>(text.data()),
                                           std::min<std::size_t>(static_cast<std::size_t>(length),
                                                                 text.size() - 1)));
        return label;
    }

    void Describe(SQLSMALLINT count) {
        columns_.reserve(static_cast<std::size_t>(count));
        // The locale's decimal point, for a driver that writes numbers with it.
        const char* point = std::localeconv()->decimal_point;
        decimalPoint_ = point && *point ? *point : '.';
        for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(count); ++i) {
            SQLSMALLINT sqlType = 0;
            SQLULEN columnSize = 0;
            ColumnInfo info;
            info.name = DescribeName(i, sqlType, columnSize);
            const OdbcType& entry = OdbcTypeOf(sqlType);
            info.type = entry.type;
            info.definedSize = DefinedSize(entry, columnSize);
            columns_.push_back(std::move(info));
            ColumnRead read;
            read.form = entry.form;
            switch (entry.kind) {
                case Kind::Bytes:
                    read.cType = SQL_C_BINARY, read.terminator = 0;
                    break;
                case Kind::Characters:
                    if (link_->wideText) read.cType = SQL_C_WCHAR, read.terminator = 2;
                    break;
                case Kind::Number:
                    read.localizedPoint = link_->localizedDecimalPoint && decimalPoint_ != '.';
                    read.ascii = true;
                    break;
                case Kind::Ascii:
                    read.ascii = true;
                    break;
            }
            reads_.push_back(read);
        }
        cells_.resize(columns_.size());
        cellRow_.assign(columns_.size(), 0);
    }

    [[noreturn]] void Fail(const char* fallback) {
        Diagnostics diagnostics = ReadDiagnostics(SQL_HANDLE_STMT, stmt_, link_->wide);
        if (diagnostics.text.empty()) diagnostics.text = fallback;
        Release();
        throw DataAccessError(StatementCode(diagnostics), diagnostics.text);
    }

    void NextRow() {
        ++row_;
        read_ = 0;
        positioned_ = false;
    }

    // The value of `column` in the current row: false for NULL, else its text or bytes in
    // `value`, valid until the next call.
    bool Get(std::size_t column, std::string_view& value) {
        if (column >= reads_.size()) throw DataAccessError(kErrItemNotFound, "");
        const ColumnRead& read = reads_[column];
        if (!bound_.empty() && cellRow_[column] != row_) {
            const BoundColumn& b = bound_[column];
            const SQLLEN indicator = b.indicators[blockRow_];
            if (indicator == SQL_NULL_DATA) return false;
            if (indicator >= 0 && static_cast<std::size_t>(indicator) <= b.capacity) {
                const auto* data = b.data.get() + static_cast<std::size_t>(b.width) * blockRow_;
                const auto length = static_cast<std::size_t>(indicator);
                if (b.direct) {
                    value = std::string_view(reinterpret_cast<const char*>(data), length);
                    return true;
                }
                Cell& cell = cells_[column];
                cell.null = false;
                Convert(read, data, length, cell.bytes);
                cellRow_[column] = row_;
                value = cell.bytes;
                return true;
            }
            // Longer than its buffer: read again through SQLGetData, after placing the
            // cursor on its row.
            if (rowArray_ && !positioned_) {
                SQLRETURN rc = SQLSetPos(stmt_, static_cast<SQLSETPOSIROW>(blockRow_ + 1),
                                         SQL_POSITION, SQL_LOCK_NO_CHANGE);
                if (!SQL_SUCCEEDED(rc)) Fail("Cannot read a value.");
                positioned_ = true;
            }
            ReadLong(column, cells_[column]);
            cellRow_[column] = row_;
        } else if (bound_.empty()) {
            // Drivers hand out the cells of a row in column order and each only once, so every
            // cell is kept until the next row.
            while (read_ <= column) {
                if (!stmt_) Closed();
                ReadLong(read_, cells_[read_]);
                cellRow_[read_] = row_;
                ++read_;
            }
        }
        const Cell& cell = cells_[column];
        if (cell.null) return false;
        value = cell.bytes;
        return true;
    }

    [[noreturn]] static void Closed() {
        throw DataAccessError(kErrObjectClosed, "The recordset is closed.");
    }

    // The driver's `length` bytes of a value into `out`: wide text to UTF-8, the decimal point
    // restored.
    void Convert(const ColumnRead& read, const unsigned char* data, std::size_t length,
                 std::string& out) const {
        out.clear();
        if (read.cType == SQL_C_WCHAR) {
            AppendUtf16(out, data, length / sizeof(SQLWCHAR));
            return;
        }
        out.assign(reinterpret_cast<const char*>(data), length);
        if (read.localizedPoint) RestoreDecimalPoint(out, decimalPoint_);
    }

    // A value of any length through SQLGetData, in as many pieces as the driver needs.
    void ReadLong(std::size_t column, Cell& cell) {
        const ColumnRead& read = reads_[column];
        std::size_t length = 0;
        cell.null =
            !GetLong(static_cast<SQLUSMALLINT>(column + 1), read.cType, read.terminator, length);
        if (!cell.null) {
            Convert(read, reinterpret_cast<const unsigned char*>(scratch_.data()), length,
                    cell.bytes);
        }
    }

    // A value of any length into scratch_ (its first `length` bytes); false for NULL.
    // `terminator` is the size of the zero the driver puts after each piece of text. The
    // buffer keeps its size between values, so it is not filled anew for every value.
    bool GetLong(SQLUSMALLINT number, SQLSMALLINT cType, std::size_t terminator,
                 std::size_t& length) {
        if (!stmt_) Closed();
        constexpr std::size_t kFirstPiece = 8192;
        std::string& out = scratch_;
        if (out.size() < kFirstPiece) out.resize(kFirstPiece);
        std::size_t have = 0;
        while (true) {
            SQLLEN indicator = 0;
            const std::size_t room = out.size() - have;
            SQLRETURN rc;
            {
                Running running(*link_, stmt_);
                rc = SQLGetData(stmt_, number, cType, out.data() + have, static_cast<SQLLEN>(room),
                                &indicator);
            }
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
                // The length the driver gives, not the first zero: a zero byte inside a value
                // stays.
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

    // --- Block fetch: a row array of bound columns ------------------------------------------

    // One bound column: `width` bytes a row, and each row's length or NULL.
    struct BoundColumn {
        SQLLEN width = 0;
        std::size_t capacity = 0;  // the longest value the buffer holds whole
        // The buffer's bytes are the value's text as it is (no conversion).
        bool direct = false;
        std::unique_ptr<unsigned char[]> data;
        std::unique_ptr<SQLLEN[]> indicators;
    };

    // Binds every column to a row array. A value longer than its buffer is read again with
    // SQLGetData, which a driver must allow on bound columns (else values are read one at a
    // time, as before) and, for more than one row at a time, within a row array (else the
    // array is of one row). A driver that refuses the array reads one row at a time.
    void BindBlock(std::size_t rowsWanted) {
        if (columns_.empty()) return;
        SQLUINTEGER extensions = 0;
        if (!SQL_SUCCEEDED(SQLGetInfo(link_->dbc, SQL_GETDATA_EXTENSIONS, &extensions,
                                      sizeof extensions, nullptr))) {
            return;
        }
        constexpr SQLUINTEGER kBound = SQL_GD_ANY_COLUMN | SQL_GD_ANY_ORDER | SQL_GD_BOUND;
        // No more rows a fetch than the caller reads: a driver would read ahead to fill them.
        const SQLULEN wanted =
            rowsWanted > 0 ? std::min(OdbcRowArraySize(), rowsWanted) : OdbcRowArraySize();
        if ((extensions & kBound) != kBound || wanted == 0) return;
        // MariaDB Connector/ODBC 3.1 reads past the end of a buffer of its own when it converts
        // a value into a bound wide-text buffer: such columns are read value by value.
        if (link_->mariaDb && std::any_of(reads_.begin(), reads_.end(), [](const ColumnRead& r) {
                return r.cType == SQL_C_WCHAR;
            })) {
            return;
        }
        SQLULEN granted = 1;
        if ((extensions & SQL_GD_BLOCK) != 0 && link_->positions && wanted > 1 &&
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
            const ColumnRead& read = reads_[i];
            // Texts get a buffer for short values; a longer one is read again on its own.
            constexpr long kBoundChars = 255;
            const long chars = columns_[i].definedSize > 0
                                   ? std::min<long>(columns_[i].definedSize, kBoundChars)
                                   : kBoundChars;
            if (read.cType == SQL_C_BINARY) {
                b.capacity = kBoundChars + 1;
            } else if (read.cType == SQL_C_WCHAR) {
                b.capacity = static_cast<std::size_t>(chars) * sizeof(SQLWCHAR);
            } else if (read.ascii) {
                // Digits, sign, point, exponent; dates and times with fractions and zones.
                b.capacity = static_cast<std::size_t>(std::max<long>(chars + 3, 63));
            } else {
                // Up to four bytes a character.
                b.capacity = static_cast<std::size_t>(chars) * 4;
            }
            b.width = static_cast<SQLLEN>(b.capacity + read.terminator);
            b.direct = read.cType != SQL_C_WCHAR && !read.localizedPoint;
            // Values are copied out, so no padding here.
            b.data = std::make_unique_for_overwrite<unsigned char[]>(
                static_cast<std::size_t>(b.width) * granted);
            b.indicators = std::make_unique_for_overwrite<SQLLEN[]>(granted);
            if (!SQL_SUCCEEDED(SQLBindCol(stmt_, static_cast<SQLUSMALLINT>(i + 1), read.cType,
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

    std::shared_ptr<Link> link_;
    SQLHSTMT stmt_;
    bool executePending_;
    char decimalPoint_ = '.';
    std::vector<ColumnInfo> columns_;
    std::vector<ColumnRead> reads_;
    // Values read with SQLGetData, and the row each was read for.
    std::vector<Cell> cells_;
    std::vector<std::uint64_t> cellRow_;
    std::uint64_t row_ = 1;
    std::size_t read_ = 0;  // cells of the current row read so far, without bound buffers
    std::string scratch_;   // the raw bytes of a value, reused from value to value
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
                                         SQLSMALLINT count, bool executePending, bool block,
                                         std::size_t rowsWanted) {
    return std::make_unique<OdbcCursor>(std::move(link), stmt, count, executePending, block,
                                        rowsWanted);
}

}  // namespace ado::detail::odbc
