// What Copy puts on the clipboard for rows of a result: the form a spreadsheet pastes as cells.
#pragma once

#include <string>
#include <vector>

#include "query/result_rows.h"

struct CopiedRows {
    std::string text;
    // Some value was longer than what the window kept of it, so it went out cut.
    bool cut = false;
};

// The rows numbered `rowNumbers` (in that order) as tab-separated text: one line per row, every
// line ended by a line feed; with `header`, a line of the column names first. Each value is
// whole (CResultRows::Whole), not cut to the value-length limit; a NULL is the "NULL" the list
// shows, a zero byte the symbol the list shows for it (the clipboard's text holds none). A value
// holding a tab, a line break or a double quote is put in double quotes, its quotes doubled, as
// spreadsheets read a pasted cell; every other value is as it is.
CopiedRows CopyRows(const CResultRows& rows, const std::vector<long>& rowNumbers, bool header);

// Copy Record's text of the selected row: each value as the list shows it, each followed by a
// tab, the last one too.
std::string RecordText(const std::vector<std::string>& cells);
