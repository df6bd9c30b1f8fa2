// How values are written between separators: the fields of an export and of a copy of rows.
//
// Properties:
//   scan       ScanField says "quote" exactly when the value holds the separator, a double
//              quote, CR or LF, and "non-ASCII" exactly when it holds a byte of 0x80 or more
//   roundtrip  rows of fields written with AppendField, separated and ended by CR LF, read
//              back by an independent RFC 4180 reader as the same rows and fields (an empty
//              value written as "" reads as an empty field too)
//   copy       CopyRows of the same values, kept as a result's rows, reads back with the tab as
//              separator as its header and rows, a line each
#include <vector>

#include "fuzz_check.h"
#include "query/cell_text.h"
#include "query/delimited_text.h"
#include "query/result_copy.h"
#include "query/result_rows.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// RFC 4180 with `separator`: quoted fields with doubled quotes inside, rows ended by CR LF or
// LF outside quotes. False for a text that breaks the rules (a quote inside an unquoted field,
// text after a closing quote).
bool ReadDelimited(std::string_view text, char separator, Rows& rows) {
    rows.clear();
    std::vector<std::string> row;
    std::string field;
    std::size_t i = 0;
    bool fieldStarted = false;
    while (i < text.size()) {
        const char c = text[i];
        if (!fieldStarted && c == '"') {
            ++i;
            while (true) {
                if (i >= text.size()) return false;
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text[i++];
            }
            fieldStarted = true;
            if (i < text.size() && text[i] != separator && text[i] != '\r' && text[i] != '\n') {
                return false;
            }
            continue;
        }
        if (c == separator) {
            row.push_back(field);
            field.clear();
            fieldStarted = false;
            ++i;
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
        } else if (c == '\n') {
            row.push_back(field);
            rows.push_back(row);
            row.clear();
            field.clear();
            fieldStarted = false;
            ++i;
        } else if (c == '"' || c == '\r') {
            return false;
        } else {
            field += c;
            fieldStarted = true;
            ++i;
        }
    }
    // Every row the writers make ends with its line break.
    return row.empty() && field.empty() && !fieldStarted;
}

std::string Describe(const Rows& rows) {
    std::string out;
    for (const auto& row : rows) {
        out += "[";
        for (const auto& f : row) out += "<" + f + ">";
        out += "]";
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    const int columns = 1 + static_cast<int>(input.Byte() % 4);
    const char separator = (input.Byte() & 1) ? ',' : '\t';
    const bool quoteEmpty = (input.Byte() & 1) != 0;
    // The values: the rest of the input cut at each 0x1f byte, into rows of `columns`.
    const std::string rest = input.Rest();
    std::vector<std::string> values;
    std::size_t from = 0;
    while (from <= rest.size()) {
        const std::size_t at = rest.find('\x1f', from);
        values.push_back(
            rest.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + 1;
    }
    while (values.size() % static_cast<std::size_t>(columns) != 0) values.emplace_back();

    Rows written;
    std::string text;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::string& v = values[i];
        bool quote = false, nonAscii = false;
        for (unsigned char c : v) {
            quote = quote || c == static_cast<unsigned char>(separator) || c == '"' || c == '\r' ||
                    c == '\n';
            nonAscii = nonAscii || c >= 0x80;
        }
        const FieldScan scan = ScanField(v, separator);
        fuzz::Check(scan.quote == quote && scan.nonAscii == nonAscii, "scan", v);

        if (i % static_cast<std::size_t>(columns) == 0) {
            written.emplace_back();
        } else {
            text += separator;
        }
        AppendField(text, v, separator, quoteEmpty);
        written.back().push_back(v);
        if (i % static_cast<std::size_t>(columns) == static_cast<std::size_t>(columns) - 1) {
            text += "\r\n";
        }
    }
    Rows read;
    const bool ok = ReadDelimited(text, separator, read);
    fuzz::Check(ok && read == written, "roundtrip",
                text + " -> " + (ok ? Describe(read) : std::string("unreadable")));

    // The same values as a result's rows (valid text, as a result holds), copied with a header.
    CResultRows rows;
    rows.Reset(columns);
    Rows expected(1);
    for (int c = 0; c < columns; ++c) {
        const std::string name = "c" + std::to_string(c);
        rows.SetName(c, name);
        expected[0].push_back(name);
    }
    std::vector<long> numbers;
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::string v = values[i];
        RepairCellText(v);
        const long column = static_cast<long>(i % static_cast<std::size_t>(columns));
        if (column == 0) {
            rows.StartRow();
            numbers.push_back(rows.Rows() - 1);
            expected.emplace_back();
        }
        rows.AddCell(column, v);
        // A zero byte is copied as the symbol the list shows.
        FitCellText(v, UINT32_MAX);
        expected.back().push_back(v);
    }
    const CopiedRows copied = CopyRows(rows, numbers, true);
    const bool copyOk = ReadDelimited(copied.text, '\t', read);
    fuzz::Check(copyOk && read == expected, "copy",
                copied.text + " -> " + (copyOk ? Describe(read) : std::string("unreadable")));
    return 0;
}
