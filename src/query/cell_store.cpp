/*
 * Keeps each row's bytes contiguous within one block, so a cell is found from its row's start and
 * two neighbouring ends. Reset must come first to set the column count, as AddCell drops
 * everything while it is zero; then StartRow opens a row and AddCell fills it through MakeRoom and
 * PushEnd. Blocks are only appended to until the next Reset, so views handed out by Cell stay
 * valid until then, even when their row moves.
 */
#include "query/cell_store.h"

#include <algorithm>
#include <cstring>

void CCellStore::Reset(long columns) {
    columns_ = std::max(columns, 0L);
    blocks_.clear();
    blocks_.shrink_to_fit();
    blockSizes_.clear();
    blockSizes_.shrink_to_fit();
    used_ = 0;
    std::deque<RowStart>().swap(rowStarts_);
    std::deque<std::uint16_t>().swap(cellEnds_);
    std::vector<WideRow>().swap(wideRows_);
    std::vector<std::uint32_t>().swap(wideEnds_);
    cellsInRow_ = 0;
    rowWide_ = false;
}

void CCellStore::StartRow() {
    // A row left short gets empty cells, so every row has its `columns_` ends.
    if (!rowStarts_.empty()) {
        // Adding the last column empty makes AddCell fill all the gaps before it. Cell relies on
        // this: it finds a row's ends at row * columns_.
        if (cellsInRow_ < columns_) AddCell(columns_ - 1, {});
    }
    if (blocks_.empty()) MakeRoom(0);
    rowStarts_.push_back(
        {static_cast<std::uint32_t>(blocks_.size() - 1), static_cast<std::uint32_t>(used_)});
    cellsInRow_ = 0;
    rowWide_ = false;
}

void CCellStore::MakeRoom(std::size_t size) {
    if (!blocks_.empty() && blockSizes_.back() - used_ >= size) return;
    // The whole current row moves, since its cells share one start. With 76 bytes left, a 200-byte
    // row gaining 100 is copied to a new block, used_ becomes 200 and its start offset 0.
    std::size_t rowBytes = 0;
    const char* rowData = nullptr;
    if (!rowStarts_.empty() && !blocks_.empty()) {
        const RowStart start = rowStarts_.back();
        rowData = blocks_[start.block].get() + start.offset;
        rowBytes = used_ - start.offset;
    }
    // A row longer than a block gets a block of its own size.
    const std::size_t need = rowBytes + size;
    const std::size_t blockSize = std::max(kBlockSize, need);
    auto block = std::make_unique_for_overwrite<char[]>(blockSize);
    if (rowBytes > 0) std::memcpy(block.get(), rowData, rowBytes);
    blocks_.push_back(std::move(block));
    blockSizes_.push_back(blockSize);
    used_ = rowBytes;
    if (!rowStarts_.empty() && rowData != nullptr) {
        rowStarts_.back() = {static_cast<std::uint32_t>(blocks_.size() - 1), 0};
    }
}

void CCellStore::AddCell(long column, std::string_view text) {
    if (rowStarts_.empty() || column < cellsInRow_ || column >= columns_) return;
    MakeRoom(text.size());
    // Skipped cells end where the row ends so far, which gives them zero length.
    const std::size_t rowEnd = used_ - rowStarts_.back().offset;
    while (cellsInRow_ < column) PushEnd(rowEnd);
    if (!text.empty()) std::memcpy(blocks_.back().get() + used_, text.data(), text.size());
    used_ += text.size();
    PushEnd(used_ - rowStarts_.back().offset);
}

void CCellStore::PushEnd(std::size_t end) {
    if (!rowWide_ && end > UINT16_MAX) {
        // The row outgrows 16-bit ends: the ends it has so far move beside, in full.
        rowWide_ = true;
        wideRows_.push_back({Rows() - 1, wideEnds_.size()});
        // The last cellsInRow_ entries are this row's, because ends are appended strictly in
        // order.
        wideEnds_.insert(wideEnds_.end(), cellEnds_.end() - cellsInRow_, cellEnds_.end());
    }
    if (rowWide_) wideEnds_.push_back(static_cast<std::uint32_t>(end));
    // The placeholder keeps one entry per cell, so later rows' indexes still hold.
    cellEnds_.push_back(rowWide_ ? 0 : static_cast<std::uint16_t>(end));
    ++cellsInRow_;
}

std::uint32_t CCellStore::End(long row, std::size_t index) const {
    // Rows past the last wide one skip the search.
    if (!wideRows_.empty() && wideRows_.back().row >= row) {
        const auto wide = std::lower_bound(wideRows_.begin(), wideRows_.end(), row,
                                           [](const WideRow& w, long r) { return w.row < r; });
        if (wide != wideRows_.end() && wide->row == row) {
            // Subtracting the row's first index leaves the column: with 4 columns, index 9 in row
            // 2 is column 1.
            return wideEnds_[wide->first + index - static_cast<std::size_t>(row) * columns_];
        }
    }
    return cellEnds_[index];
}

std::string_view CCellStore::Cell(long row, long column) const {
    if (row < 0 || row >= Rows() || column < 0 || column >= columns_) return {};
    const std::size_t index = static_cast<std::size_t>(row) * columns_ + column;
    // The last row may still be short of cells.
    if (index >= cellEnds_.size()) return {};
    const std::uint32_t begin = column == 0 ? 0 : End(row, index - 1);
    const std::uint32_t end = End(row, index);
    const RowStart start = rowStarts_[static_cast<std::size_t>(row)];
    return {blocks_[start.block].get() + start.offset + begin, end - begin};
}
