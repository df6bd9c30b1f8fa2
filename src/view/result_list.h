// The result list 1002: a virtual report list over the presented rows, so that a result of any
// size costs one text per cell and the list draws only the rows in sight.
#pragma once

#include <wx/listctrl.h>

#include <string>
#include <vector>

#include "query/presentation.h"

class CResultList final : public wxListCtrl {
  public:
    CResultList(wxWindow* parent, wxWindowID id);

    // Removes every row (the columns stay).
    void RemoveAllRows();
    long RowCount() const { return rows_; }
    const std::string& CellText(long row, long column) const;

    wxString OnGetItemText(long item, long column) const override;

  private:
    friend class CListPresentation;
    std::vector<std::string> cells_;  // row after row, `columns_` cells each
    long columns_ = 0;
    long rows_ = 0;
};

// The LIST presentation: the result's columns become the list's columns, its rows the list's
// rows. The list shows the rows when the run finishes.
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

  private:
    CResultList& list_;
    int columns_ = 0;
};
