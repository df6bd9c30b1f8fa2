// The result list 1002: a virtual report list over the presented rows, so that a result of any
// size costs its text and a few bytes per cell, and the list draws only the rows in sight.
#pragma once

#include <wx/listctrl.h>

#include <string>
#include <string_view>

#include "query/cell_store.h"
#include "query/presentation.h"

class CResultList final : public wxListCtrl {
  public:
    CResultList(wxWindow* parent, wxWindowID id);

    // Removes every row (the columns stay).
    void RemoveAllRows();
    long RowCount() const { return cells_.Rows(); }
    std::string_view CellText(long row, long column) const;

    wxString OnGetItemText(long item, long column) const override;

  private:
    friend class CListPresentation;
    CCellStore cells_;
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
