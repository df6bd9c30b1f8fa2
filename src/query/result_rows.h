// The rows of a result as the window keeps them: the texts it shows, cut to the value-length
// limit, and beside them what Copy, sorting and Export need of the values themselves: the
// whole text of every cell the limit cut (or whose zero bytes show as a symbol), up to a
// budget, and which cells hold the database's NULL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "query/cell_store.h"

class CResultRows {
  public:
    // The most bytes of whole values one result keeps beside its shown texts. The record
    // limit bounds the rows, not their values: a few rows of megabyte values are kept whole,
    // a million long ones are not.
    static constexpr std::size_t kWholeBudget = std::size_t{64} << 20;

    // Empties the rows and the column names; rows then have `columns` cells each.
    void Reset(long columns);
    // Keeps the columns' names (the header line of a copy or an export).
    void SetName(long column, std::string name);
    const std::vector<std::string>& Names() const { return names_; }

    // A new row, then its cells in column order (see CCellStore).
    void StartRow();
    void AddCell(long column, std::string_view text);
    // For a cell of the current row whose shown text is not all of its value: the whole value
    // (valid UTF-8, zero bytes as they are). Kept while the budget lasts.
    void AddWhole(long column, std::string_view whole);
    // The cell of the current row is the database's NULL (its text shows "NULL").
    void MarkNull(long column);

    long Columns() const { return shown_.Columns(); }
    long Rows() const { return shown_.Rows(); }
    // What the list shows of the cell.
    std::string_view Shown(long row, long column) const { return shown_.Cell(row, column); }
    // The cell's whole value when it was kept, else its shown text.
    std::string_view Whole(long row, long column) const;
    bool IsNull(long row, long column) const;
    // True when the cell's value was longer than its shown text and the budget did not keep
    // it: Whole gives the shown text only.
    bool WholeLost(long row, long column) const;
    bool AnyWholeLost() const { return !lost_.empty(); }

  private:
    std::size_t CellIndex(long row, long column) const {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(Columns()) +
               static_cast<std::size_t>(column);
    }
    // The index of the current row's cell `column`, or false when there is no such cell.
    bool CurrentCell(long column, std::size_t& index) const;

    CCellStore shown_;
    std::vector<std::string> names_;
    // Cell index and whole value, in cell order (cells arrive row by row).
    std::vector<std::pair<std::size_t, std::string>> wholes_;
    std::size_t wholeBytes_ = 0;
    std::vector<std::size_t> lost_;     // cell indices, in order
    std::vector<std::uint64_t> nulls_;  // one bit per cell, as far as the last NULL
};
