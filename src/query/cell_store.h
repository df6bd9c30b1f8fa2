// The texts of a presented result, row after row, kept compactly: the bytes of the cells in
// blocks of one megabyte, a start per row and a 16-bit end per cell; the rare row longer than
// that reaches keeps full ends beside. A growing result never copies the rows it already
// holds; only a row that does not fit the rest of a block moves, alone.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>
#include <vector>

class CCellStore {
  public:
    static constexpr std::size_t kBlockSize = std::size_t{1} << 20;

    // Empties the store and gives its memory back; rows then have `columns` cells each.
    void Reset(long columns);
    // A new row, empty until its cells are added in order.
    void StartRow();
    // Cell `column` of the current row. Cells come in column order; one skipped stays empty,
    // one given again or out of range is left out.
    void AddCell(long column, std::string_view text);

    long Columns() const { return columns_; }
    long Rows() const { return static_cast<long>(rowStarts_.size()); }
    // Empty for a cell out of range, or one not yet added.
    std::string_view Cell(long row, long column) const;

  private:
    struct RowStart {
        std::uint32_t block;
        std::uint32_t offset;
    };
    // A row whose ends do not fit 16 bits: its ends are in wideEnds_ from `first` on.
    struct WideRow {
        long row;
        std::size_t first;
    };
    // Room for `size` more bytes of the current row, moving the row to a new block if needed.
    void MakeRoom(std::size_t size);
    // Ends the current row's next cell at `end` bytes from the row's start.
    void PushEnd(std::size_t end);
    // The end of cell `index` (counted over all rows) of row `row`.
    std::uint32_t End(long row, std::size_t index) const;

    long columns_ = 0;
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::vector<std::size_t> blockSizes_;
    std::size_t used_ = 0;  // bytes used in the last block
    std::deque<RowStart> rowStarts_;
    // Per cell: the end of its text, counted from the start of its row (0 in a wide row).
    std::deque<std::uint16_t> cellEnds_;
    std::vector<WideRow> wideRows_;  // in row order
    std::vector<std::uint32_t> wideEnds_;
    long cellsInRow_ = 0;
    bool rowWide_ = false;
};
