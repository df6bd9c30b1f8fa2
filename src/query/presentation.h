// The seven steps through which the query runner hands a result to whatever shows it: the
// window's result list, the result text, or the SQL.TXT file.
#pragma once

#include <string>

class CPresentation {
  public:
    virtual ~CPresentation() = default;
    // A new result: whatever the previous one left is cleared.
    virtual void Start() = 0;
    virtual void Column(int index, const std::string& name) = 0;
    virtual void EndHeader() = 0;
    virtual void RowStart(int row) = 0;
    // `text` is already fitted to the value-length limit and is valid UTF-8.
    virtual void Cell(int row, int column, const std::string& text) = 0;
    virtual void RowEnd() = 0;
    // May raise (the file presentation when SQL.TXT cannot be written): the run then ends
    // with -1.
    virtual void Finish() = 0;
    // While a long result still streams: the rows presented so far may be shown now.
    virtual void ShowRowsSoFar() {}
    // A step of the work's own between the results, in order with them (what a run of many
    // statements tells its window: a report line, an error, the next statement); `code` and
    // `text` are the work's.
    virtual void Mark(int /*code*/, const std::string& /*text*/) {}

    // A presentation that keeps the values behind its texts (the result list, for Copy, sort
    // and Export) answers true; the runner then adds the two steps below for each row, after
    // the row's last Cell and before the next RowStart.
    virtual bool KeepsValues() const { return false; }
    // The cell's text is not all of its value (the value-length limit cut it, or a zero byte
    // shows as a symbol): `whole` is the value, valid UTF-8, zero bytes as they are.
    virtual void WholeCell(int /*row*/, int /*column*/, const std::string& /*whole*/) {}
    // The cell, shown as "NULL", is the database's NULL.
    virtual void NullCell(int /*row*/, int /*column*/) {}
};
