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
    std::deque<std::uint32_t>().swap(cellEnds_);
    cellsInRow_ = 0;
}

void CCellStore::StartRow() {
    // A row left short gets empty cells, so every row has its `columns_` ends.
    if (!rowStarts_.empty()) {
        if (cellsInRow_ < columns_) AddCell(columns_ - 1, {});
    }
    if (blocks_.empty()) MakeRoom(0);
    rowStarts_.push_back(
        {static_cast<std::uint32_t>(blocks_.size() - 1), static_cast<std::uint32_t>(used_)});
    cellsInRow_ = 0;
}

void CCellStore::MakeRoom(std::size_t size) {
    if (!blocks_.empty() && blockSizes_.back() - used_ >= size) return;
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
    const auto rowEnd = static_cast<std::uint32_t>(used_ - rowStarts_.back().offset);
    for (; cellsInRow_ < column; ++cellsInRow_) cellEnds_.push_back(rowEnd);
    if (!text.empty()) std::memcpy(blocks_.back().get() + used_, text.data(), text.size());
    used_ += text.size();
    cellEnds_.push_back(static_cast<std::uint32_t>(used_ - rowStarts_.back().offset));
    ++cellsInRow_;
}

std::string_view CCellStore::Cell(long row, long column) const {
    if (row < 0 || row >= Rows() || column < 0 || column >= columns_) return {};
    const std::size_t index = static_cast<std::size_t>(row) * columns_ + column;
    if (index >= cellEnds_.size()) return {};
    const std::uint32_t begin = column == 0 ? 0 : cellEnds_[index - 1];
    const std::uint32_t end = cellEnds_[index];
    const RowStart start = rowStarts_[static_cast<std::size_t>(row)];
    return {blocks_[start.block].get() + start.offset + begin, end - begin};
}
