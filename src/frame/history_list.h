// The history list of the SQL bar (1006): a read-only drop-down list of the frame's history
// entries. An entry is picked only by a click on it in the open list or by Enter there; the
// arrow keys over the closed list move to the next entry without picking it, and the wheel
// over the closed list does nothing. It shows the entries of the vector its owner keeps, drawing
// only the rows in view, so a history of a hundred thousand entries loads and opens as fast as one
// of a hundred (the toolkit's native drop-down builds one menu item per entry and takes seconds for
// a few thousand).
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
    // Selects entry `index` as the user's pick does: the notification wxEVT_COMBOBOX follows,
    // its extra long kPicked.
    void Pick(int index);
    // How the selection changed, in the extra long of wxEVT_COMBOBOX: picked (a click or Enter
    // in the open list), or moved to by an arrow key over the closed list.
    static constexpr long kPicked = 0;
    static constexpr long kMovedByKey = 1;

  private:
    class DropDown;
    void Notify(int index, long how);
    const std::vector<std::string>& m_entries;
    int m_selection = -1;
    DropDown* m_pPopup = nullptr;
};
