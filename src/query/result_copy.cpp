/*
 * Builds clipboard text from rows already in memory: CopyRows quotes fields through AppendField,
 * while RecordText joins the texts it is given unquoted.
 */
#include "query/result_copy.h"

#include "query/cell_text.h"
#include "query/delimited_text.h"

CopiedRows CopyRows(const CResultRows& rows, const std::vector<long>& rowNumbers, bool header) {
    CopiedRows copied;
    const long columns = rows.Columns();
    std::string value;
    if (header) {
        for (long c = 0; c < columns; ++c) {
            if (c > 0) copied.text += '\t';
            const auto& names = rows.Names();
            // A column beyond the names still got its tab above, so later headings stay over their
            // own values.
            if (static_cast<std::size_t>(c) < names.size()) {
                AppendField(copied.text, names[static_cast<std::size_t>(c)], '\t');
            }
        }
        copied.text += '\n';
    }
    for (const long row : rowNumbers) {
        // A number outside the result is skipped without a line, so the text may have fewer lines
        // than rowNumbers.
        if (row < 0 || row >= rows.Rows()) continue;
        for (long c = 0; c < columns; ++c) {
            if (c > 0) copied.text += '\t';
            value.assign(rows.Whole(row, c));
            // Zero bytes show as the list shows them; the text is valid already.
            if (value.find('\0') != std::string::npos) FitCellText(value, UINT32_MAX);
            AppendField(copied.text, value, '\t');
            // Never reset: one lost value marks the whole copy.
            if (rows.WholeLost(row, c)) copied.cut = true;
        }
        copied.text += '\n';
    }
    return copied;
}

std::string RecordText(const std::vector<std::string>& cells) {
    std::string text;
    for (const std::string& cell : cells) {
        text += cell;
        // Cells "a" and "" give "a" and two tabs, so an empty cell keeps its place.
        text += '\t';
    }
    return text;
}
