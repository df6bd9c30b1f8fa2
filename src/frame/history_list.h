// The history list of the SQL bar (1006): a read-only drop-down list of the frame's history
// entries. It shows the entries of the vector its owner keeps, drawing only the rows in view,
// so a history of a hundred thousand entries loads and opens as fast as one of a hundred (the
// toolkit's native drop-down builds one menu item per entry and takes seconds for a few
// thousand).
#pragma once

#include <wx/combo.h>

#include <string>
#include <vector>

class CHistoryList final : public wxComboCtrl {
  public:
    // `entries` is kept by the owner and outlives the control.
    CHistoryList(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size,
                 const std::vector<std::string>& entries);

    // After the owner inserted an entry at `index`: a selection behind it moves with it.
    void EntryInserted(unsigned index);
    // After the owner replaced or emptied the entries: nothing is selected.
    void EntriesReplaced();

    unsigned GetCount() const { return static_cast<unsigned>(m_entries.size()); }
    wxString GetString(unsigned index) const;
    // The selected entry, or -1.
    int GetSelection() const { return m_selection; }
    // Selects entry `index` (-1: none) and shows its text, without a notification.
    void SetSelection(int index);
    // Selects entry `index` as the user's pick does: the notification wxEVT_COMBOBOX follows.
    void Pick(int index);

  private:
    class DropDown;
    const std::vector<std::string>& m_entries;
    int m_selection = -1;
    DropDown* m_pPopup = nullptr;
};
