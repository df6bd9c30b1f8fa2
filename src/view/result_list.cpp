#include "view/result_list.h"

namespace {
const std::string kNoText;
}

CResultList::CResultList(wxWindow* parent, wxWindowID id)
    : wxListCtrl(parent, id, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_VIRTUAL | wxBORDER_SUNKEN) {}

void CResultList::RemoveAllRows() {
    cells_.clear();
    cells_.shrink_to_fit();
    rows_ = 0;
    SetItemCount(0);
    Refresh();
}

const std::string& CResultList::CellText(long row, long column) const {
    if (row < 0 || row >= rows_ || column < 0 || column >= columns_) return kNoText;
    return cells_[static_cast<std::size_t>(row * columns_ + column)];
}

wxString CResultList::OnGetItemText(long item, long column) const {
    return wxString::FromUTF8(CellText(item, column));
}

void CListPresentation::Start() {
    // A run that fails before its header must not leave the last result's cells under the
    // new columns.
    list_.RemoveAllRows();
    list_.columns_ = 0;
    list_.DeleteAllColumns();
    columns_ = 0;
}

void CListPresentation::Column(int index, const std::string& name) {
    list_.InsertColumn(index, wxString::FromUTF8(name), wxLIST_FORMAT_LEFT, 100);
    ++columns_;
}

void CListPresentation::EndHeader() {
    list_.RemoveAllRows();
    list_.columns_ = columns_;
}

void CListPresentation::RowStart(int row) {
    // Rows arrive in order from 0, so row r is the r-th row appended.
    list_.cells_.resize(list_.cells_.size() + static_cast<std::size_t>(columns_));
    list_.rows_ = static_cast<long>(row) + 1;
}

void CListPresentation::Cell(int row, int column, const std::string& text) {
    if (column < 0 || column >= columns_) return;
    list_.cells_[static_cast<std::size_t>(row) * columns_ + column] = text;
}

void CListPresentation::Finish() {
    list_.SetItemCount(list_.rows_);
    list_.Refresh();
}
