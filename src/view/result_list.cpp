#include "view/result_list.h"

#include <wx/busyinfo.h>
#include <wx/utils.h>

#include "query/cell_text.h"
#include "query/row_order.h"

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
// Made in its place: without a size, the toolkit would first measure the best size of an empty
// list (a trip to the display) only to have it replaced.
CResultList::CResultList(wxWindow* parent, wxWindowID id, const wxRect& place)
    : wxListCtrl(parent, id, place.GetPosition(), place.GetSize(),
                 wxLC_REPORT | wxLC_VIRTUAL | wxLC_HRULES | wxLC_VRULES | wxBORDER_SUNKEN) {
    Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& event) { SortByColumn(event.GetColumn()); });
}

void CResultList::RemoveAllRows() {
    std::vector<std::string> names = rows_.Names();
    rows_.Reset(rows_.Columns());
    for (std::size_t i = 0; i < names.size(); ++i) rows_.SetName(static_cast<long>(i), names[i]);
    ClearSort();
    // A virtual list keeps "every line selected" as its default state past a new count, so
    // after Select all the next result would come up selected: the selection goes first.
    if (GetItemCount() > 0) SetItemState(-1, 0, wxLIST_STATE_SELECTED);
    SetItemCount(0);
    Refresh();
}

void CResultList::ClearSort() {
    std::vector<long>().swap(order_);
    if (sortColumn_ >= 0) RemoveSortIndicator();
    sortColumn_ = -1;
    ascending_ = true;
}

long CResultList::RowOfItem(long item) const {
    if (order_.empty()) return item;
    if (item < 0 || static_cast<std::size_t>(item) >= order_.size()) return -1;
    return order_[static_cast<std::size_t>(item)];
}

std::string_view CResultList::CellText(long item, long column) const {
    return rows_.Shown(RowOfItem(item), column);
}

wxString CResultList::OnGetItemText(long item, long column) const {
    // Copy Record and the other presentations take the cell whole.
    return Shown(CellText(item, column));
}

std::vector<long> CResultList::SelectedRows() const {
    std::vector<long> rows;
    const long count = GetItemCount();
    if (count > 0 && GetSelectedItemCount() == count) {
        // Everything: no need to ask the list line by line.
        rows.reserve(static_cast<std::size_t>(count));
        for (long item = 0; item < count; ++item) rows.push_back(RowOfItem(item));
        return rows;
    }
    for (long item = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); item >= 0;
         item = GetNextItem(item, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) {
        rows.push_back(RowOfItem(item));
    }
    return rows;
}

void CResultList::SelectAllRows() {
    if (GetItemCount() == 0) return;
    // -1: every line at once.
    SetItemState(-1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

void CResultList::SortByColumn(int column) {
    if (column < 0 || column >= rows_.Columns()) return;
    const bool ascending = !(sortColumn_ == column && ascending_);
    // The selection follows its rows to their new lines.
    const bool all = GetItemCount() > 0 && GetSelectedItemCount() == GetItemCount();
    const std::vector<long> selected = all ? std::vector<long>() : SelectedRows();
    const long focused = RowOfItem(GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED));
    {
        wxBusyCursor busy;
        order_ = SortedRowOrder(rows_, column, ascending);
    }
    sortColumn_ = column;
    ascending_ = ascending;
    ShowSortIndicator(column, ascending);
    if (!all && !selected.empty()) {
        std::vector<long> lineOf(order_.size());
        for (std::size_t line = 0; line < order_.size(); ++line) {
            lineOf[static_cast<std::size_t>(order_[line])] = static_cast<long>(line);
        }
        SetItemState(-1, 0, wxLIST_STATE_SELECTED);
        for (long row : selected) {
            SetItemState(lineOf[static_cast<std::size_t>(row)], wxLIST_STATE_SELECTED,
                         wxLIST_STATE_SELECTED);
        }
        if (focused >= 0) {
            const long line = lineOf[static_cast<std::size_t>(focused)];
            SetItemState(line, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
            EnsureVisible(line);
        }
    }
    Refresh();
}

void CListPresentation::Start() {
    // A run that fails before its header must not leave the last result's cells under the
    // new columns.
    list_.RemoveAllRows();
    list_.rows_.Reset(0);
    list_.DeleteAllColumns();
    columns_ = 0;
    names_.clear();
}

void CListPresentation::Column(int index, const std::string& name) {
    list_.InsertColumn(index, Shown(name), wxLIST_FORMAT_LEFT, 100);
    ++columns_;
    if (index >= 0) {
        if (static_cast<std::size_t>(index) >= names_.size()) names_.resize(index + 1);
        names_[static_cast<std::size_t>(index)] = name;
    }
}

void CListPresentation::EndHeader() {
    list_.RemoveAllRows();
    list_.rows_.Reset(columns_);
    for (std::size_t i = 0; i < names_.size(); ++i) {
        list_.rows_.SetName(static_cast<long>(i), names_[i]);
    }
}

void CListPresentation::RowStart(int /*row*/) {
    // Rows arrive in order from 0, so row r is the r-th row appended.
    list_.rows_.StartRow();
}

void CListPresentation::Cell(int /*row*/, int column, const std::string& text) {
    list_.rows_.AddCell(column, text);
}

void CListPresentation::WholeCell(int /*row*/, int column, const std::string& whole) {
    list_.rows_.AddWhole(column, whole);
}

void CListPresentation::NullCell(int /*row*/, int column) { list_.rows_.MarkNull(column); }

void CListPresentation::Finish() {
    list_.SetItemCount(list_.RowCount());
    list_.Refresh();
}

void CListPresentation::ShowRowsSoFar() {
    if (list_.GetItemCount() != list_.RowCount()) list_.SetItemCount(list_.RowCount());
}
