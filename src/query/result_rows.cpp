/*
 * Stores a result's shown texts and, beside them, sparse side tables for whole values, lost values
 * and NULLs. The tables are keyed by one running cell number, row times columns plus column, so
 * Reset must fix the column count before rows arrive. For each row StartRow comes first, then
 * AddCell, with AddWhole and MarkNull acting on the row last started. Whole, IsNull and WholeLost
 * look the same number up again.
 */
#include "query/result_rows.h"

#include <algorithm>

namespace {

// What one kept value costs besides its bytes: its entry and its string's own storage.
constexpr std::size_t kWholeOverhead = sizeof(std::pair<std::size_t, std::string>) + 16;

}  // namespace

void CResultRows::Reset(long columns) {
    shown_.Reset(columns);
    names_.clear();
    names_.resize(static_cast<std::size_t>(std::max(columns, 0L)));
    // Swapping with an empty temporary releases the memory, where clear() would keep the capacity
    // of a large earlier result.
    std::vector<std::pair<std::size_t, std::string>>().swap(wholes_);
    wholeBytes_ = 0;
    std::vector<std::size_t>().swap(lost_);
    std::vector<std::uint64_t>().swap(nulls_);
}

void CResultRows::SetName(long column, std::string name) {
    if (column < 0) return;
    if (static_cast<std::size_t>(column) >= names_.size()) {
        names_.resize(static_cast<std::size_t>(column) + 1);
    }
    names_[static_cast<std::size_t>(column)] = std::move(name);
}

void CResultRows::StartRow() { shown_.StartRow(); }

void CResultRows::AddCell(long column, std::string_view text) { shown_.AddCell(column, text); }

bool CResultRows::CurrentCell(long column, std::size_t& index) const {
    if (Rows() == 0 || column < 0 || column >= Columns()) return false;
    index = CellIndex(Rows() - 1, column);
    return true;
}

void CResultRows::AddWhole(long column, std::string_view whole) {
    std::size_t index;
    if (!CurrentCell(column, index)) return;
    // Cells arrive in order; one given twice is left out.
    if (!wholes_.empty() && wholes_.back().first >= index) return;
    // Both lists stay strictly ascending, which the binary searches in Whole and WholeLost rely
    // on.
    if (!lost_.empty() && lost_.back() >= index) return;
    // A value that does not fit is only noted as lost; a later, smaller one may still fit and be
    // kept.
    if (wholeBytes_ + whole.size() + kWholeOverhead > kWholeBudget) {
        lost_.push_back(index);
        return;
    }
    wholeBytes_ += whole.size() + kWholeOverhead;
    wholes_.emplace_back(index, std::string(whole));
}

void CResultRows::MarkNull(long column) {
    std::size_t index;
    if (!CurrentCell(column, index)) return;
    const std::size_t word = index / 64;
    // Grows only as far as the cell marked: cell 130 needs word 2 and sets bit 2 there.
    if (word >= nulls_.size()) nulls_.resize(word + 1, 0);
    nulls_[word] |= std::uint64_t{1} << (index % 64);
}

std::string_view CResultRows::Whole(long row, long column) const {
    if (row < 0 || row >= Rows() || column < 0 || column >= Columns()) return {};
    if (!wholes_.empty()) {
        const std::size_t index = CellIndex(row, column);
        const auto found = std::lower_bound(wholes_.begin(), wholes_.end(), index,
                                            [](const std::pair<std::size_t, std::string>& w,
                                               std::size_t i) { return w.first < i; });
        if (found != wholes_.end() && found->first == index) return found->second;
    }
    return Shown(row, column);
}

bool CResultRows::IsNull(long row, long column) const {
    if (row < 0 || row >= Rows() || column < 0 || column >= Columns()) return false;
    const std::size_t index = CellIndex(row, column);
    const std::size_t word = index / 64;
    // A cell past the last stored word was never marked, so it is not NULL.
    return word < nulls_.size() && (nulls_[word] >> (index % 64) & 1) != 0;
}

bool CResultRows::WholeLost(long row, long column) const {
    if (lost_.empty() || row < 0 || row >= Rows() || column < 0 || column >= Columns()) {
        return false;
    }
    return std::binary_search(lost_.begin(), lost_.end(), CellIndex(row, column));
}
