#include "view/result_list.h"

#include "query/cell_text.h"

namespace {

// A cell or a name as the list shows it (ListShownText), straight into the toolkit's text.
wxString Shown(std::string_view text) {
    bool cut = false;
    const std::string_view part = ListShownPart(text, cut);
    wxString shown = wxString::FromUTF8(part.data(), part.size());
    if (cut) shown += wxString::FromUTF8(kEllipsis);
    return shown;
}

}  // namespace

// The grid lines come with the list: set by a style change later, they would lay the list out
// once more at start-up.
CResultList::CResultList(wxWindow* parent, wxWindowID id)
    : wxListCtrl(parent, id, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_VIRTUAL | wxLC_HRULES | wxLC_VRULES | wxBORDER_SUNKEN) {}

void CResultList::RemoveAllRows() {
    cells_.Reset(cells_.Columns());
    SetItemCount(0);
    Refresh();
}

std::string_view CResultList::CellText(long row, long column) const {
    return cells_.Cell(row, column);
}

wxString CResultList::OnGetItemText(long item, long column) const {
    // Copy Record and the other presentations take the cell whole.
    return Shown(CellText(item, column));
}

void CListPresentation::Start() {
    // A run that fails before its header must not leave the last result's cells under the
    // new columns.
    list_.RemoveAllRows();
    list_.cells_.Reset(0);
    list_.DeleteAllColumns();
    columns_ = 0;
}

void CListPresentation::Column(int index, const std::string& name) {
    list_.InsertColumn(index, Shown(name), wxLIST_FORMAT_LEFT, 100);
    ++columns_;
}

void CListPresentation::EndHeader() {
    list_.RemoveAllRows();
    list_.cells_.Reset(columns_);
}

void CListPresentation::RowStart(int /*row*/) {
    // Rows arrive in order from 0, so row r is the r-th row appended.
    list_.cells_.StartRow();
}

void CListPresentation::Cell(int /*row*/, int column, const std::string& text) {
    list_.cells_.AddCell(column, text);
}

void CListPresentation::Finish() {
    list_.SetItemCount(list_.RowCount());
    list_.Refresh();
}

void CListPresentation::ShowRowsSoFar() {
    if (list_.GetItemCount() != list_.RowCount()) list_.SetItemCount(list_.RowCount());
}
