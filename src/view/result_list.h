// The result list 1002: a virtual report list over the presented rows, so that a result of any
// size costs its text and a few bytes per cell, and the list draws only the rows in sight. A
// click on a column header sorts the rows shown (a second click reverses); the rows kept stay
// in the order the statement returned them.
#pragma once

#include <wx/listctrl.h>

#include <string>
#include <string_view>
#include <vector>

#include "query/presentation.h"
#include "query/result_rows.h"

class CResultList final : public wxListCtrl {
  public:
    // `place`: where the list stands in its parent.
    CResultList(wxWindow* parent, wxWindowID id, const wxRect& place);

    // Removes every row (the columns stay) and the sort.
    void RemoveAllRows();
    long RowCount() const { return rows_.Rows(); }
    // The text the list shows in line `item` (counted as shown, sorted or not).
    std::string_view CellText(long item, long column) const;
    // The rows as the statement returned them, with their values.
    const CResultRows& Rows() const { return rows_; }
    // The row shown in line `item`.
    long RowOfItem(long item) const;
    // The selected rows, in the order shown.
    std::vector<long> SelectedRows() const;
    void SelectAllRows();

    // Sorts by `column`: ascending, or reversed when it is already sorted by it ascending.
    void SortByColumn(int column);
    // The column the rows are sorted by, -1 when they are in their own order.
    int SortColumn() const { return sortColumn_; }
    bool SortAscending() const { return ascending_; }

    wxString OnGetItemText(long item, long column) const override;

  private:
    friend class CListPresentation;
    void ClearSort();

    CResultRows rows_;
    // Line -> row while sorted; empty in the rows' own order.
    std::vector<long> order_;
    int sortColumn_ = -1;
    bool ascending_ = true;
};

// The LIST presentation: the result's columns become the list's columns, its rows the list's
// rows. The list shows the rows when the run finishes, and while a long one streams. It keeps
// the values behind the texts, for Copy, sorting and Export.
class CListPresentation final : public CPresentation {
  public:
    explicit CListPresentation(CResultList& list) : list_(list) {}
    void Start() override;
    void Column(int index, const std::string& name) override;
    void EndHeader() override;
    void RowStart(int row) override;
    void Cell(int row, int column, const std::string& text) override;
    void RowEnd() override {}
    void Finish() override;
    // The list grows while a long result streams.
    void ShowRowsSoFar() override;
    bool KeepsValues() const override { return true; }
    void WholeCell(int row, int column, const std::string& whole) override;
    void NullCell(int row, int column) override;

  private:
    CResultList& list_;
    int columns_ = 0;
    std::vector<std::string> names_;
};
