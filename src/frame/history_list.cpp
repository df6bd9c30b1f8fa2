/*
 * Runs a read-only combo control whose drop-down is a virtual list over a vector of strings kept
 * by the owner. The control holds the selection index; the drop-down reads index and entries
 * through it and reports back by Pick or Notify, which send wxEVT_COMBOBOX. As the vector is not
 * copied, the owner calls EntryInserted or EntriesReplaced after changing it, so that the index
 * and the row count of an open list fit again.
 */
#include "frame/history_list.h"

#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/vlbox.h>

#include <algorithm>

namespace {

constexpr int kVisibleRows = 12;

}  // namespace

// List window and popup interface in one object. Its own selection is just the highlighted row,
// which follows the mouse; the owner's selection changes only through Choose or an arrow key on
// the closed control.
class CHistoryList::DropDown final : public wxVListBox, public wxComboPopup {
  public:
    explicit DropDown(CHistoryList& owner) : m_owner(owner) {}

    bool Create(wxWindow* parent) override {
        if (!wxVListBox::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                wxBORDER_SIMPLE))
            return false;
        SetFont(m_owner.GetFont());
        // Measured after SetFont, since GetCharHeight depends on the font.
        m_rowHeight = GetCharHeight() + 4;
        Bind(wxEVT_MOTION, &DropDown::OnMotion, this);
        Bind(wxEVT_LEFT_UP, &DropDown::OnLeftUp, this);
        Bind(wxEVT_KEY_DOWN, &DropDown::OnKey, this);
        return true;
    }
    // The list is made on the first drop-down, not with the window.
    bool LazyCreate() override { return true; }
    wxWindow* GetControl() override { return this; }
    wxString GetStringValue() const override { return m_owner.GetValue(); }
    // Does nothing, because the row comes from the owner's index in OnPopup; text could not tell
    // two equal entries apart.
    void SetStringValue(const wxString&) override {}

    void OnPopup() override {
        // The count is taken at each opening, as changes made while the list is closed do not
        // update it.
        SetItemCount(m_owner.m_entries.size());
        const int selection = m_owner.m_selection;
        SetSelection(selection);
        if (selection >= 0) ScrollToRow(static_cast<size_t>(selection));
    }

    // Between 1 and 12 rows, cut to the height available. At a row height of 16, 40 entries ask
    // for 12 * 16 + 2 = 194 pixels and an empty history for 18.
    wxSize GetAdjustedSize(int minWidth, int, int maxHeight) override {
        const int rows =
            std::max(1, std::min(kVisibleRows, static_cast<int>(m_owner.m_entries.size())));
        return wxSize(minWidth, std::min(maxHeight, rows * m_rowHeight + 2));
    }

    // The closed control: Up and Down move to the neighbouring entry, which reaches the
    // editor but never runs: only a pick in the open list runs an entry.
    void OnComboKeyEvent(wxKeyEvent& event) override {
        const int count = static_cast<int>(m_owner.m_entries.size());
        const int key = event.GetKeyCode();
        int next = m_owner.m_selection;
        if (key == WXK_DOWN)
            next = std::min(count - 1, next + 1);
        else if (key == WXK_UP)
            next = next < 0 ? 0 : std::max(0, next - 1);
        else {
            event.Skip();
            return;
        }
        // At either end `next` equals the selection and no event is sent. With no entries, Down
        // gives min(-1, 0) = -1 and stops here; Up gives 0, which Notify drops because
        // SetSelection finds no such entry.
        if (next >= 0 && next != m_owner.m_selection) m_owner.Notify(next, kMovedByKey);
    }

  protected:
    void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override {
        // The vector can already be shorter than the row count last set; a row past its end stays
        // blank.
        if (n >= m_owner.m_entries.size()) return;
        dc.SetFont(GetFont());
        dc.SetTextForeground(wxSystemSettings::GetColour(IsSelected(n) ? wxSYS_COLOUR_HIGHLIGHTTEXT
                                                                       : wxSYS_COLOUR_LISTBOXTEXT));
        wxDCClipper clip(dc, rect);
        dc.DrawText(wxString::FromUTF8(m_owner.m_entries[n]), rect.x + 3,
                    rect.y + (rect.height - dc.GetCharHeight()) / 2);
    }
    wxCoord OnMeasureItem(size_t) const override { return m_rowHeight; }

  private:
    void OnMotion(wxMouseEvent& event) {
        const int row = VirtualHitTest(event.GetPosition().y);
        if (row != wxNOT_FOUND && row != GetSelection()) SetSelection(row);
        event.Skip();
    }
    void OnLeftUp(wxMouseEvent& event) {
        const int row = VirtualHitTest(event.GetPosition().y);
        if (row != wxNOT_FOUND) Choose(row);
    }
    void OnKey(wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER) {
            if (GetSelection() != wxNOT_FOUND) Choose(GetSelection());
            return;
        }
        if (event.GetKeyCode() == WXK_ESCAPE) {
            Dismiss();
            return;
        }
        event.Skip();
    }
    void Choose(int row) {
        // Closed first, so that the handlers of the event run with the list gone.
        Dismiss();
        m_owner.Pick(row);
    }

    CHistoryList& m_owner;
    int m_rowHeight = 16;
};

CHistoryList::CHistoryList(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size,
                           const std::vector<std::string>& entries)
    : wxComboCtrl(parent, id, wxString(), pos, size, wxCB_READONLY), m_entries(entries) {
    // The combo control takes ownership of the popup; this pointer only refers to it.
    m_pPopup = new DropDown(*this);
    SetPopupControl(m_pPopup);
    // Without a text field of its own the control takes the keyboard focus itself.
    SetCanFocus(true);
    // The toolkit turns the wheel over the closed control into Up and Down; over the closed
    // list it does nothing, so that the wheel passing over it neither runs an entry nor
    // replaces the editor's text (the open list scrolls with it).
    Bind(wxEVT_MOUSEWHEEL, [this](wxMouseEvent& event) {
        if (IsPopupShown()) event.Skip();
    });
}

wxString CHistoryList::GetString(unsigned index) const {
    if (index >= m_entries.size()) return wxString();
    return wxString::FromUTF8(m_entries[index]);
}

// An index outside the entries, not just -1, clears both the selection and the text.
void CHistoryList::SetSelection(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= m_entries.size()) {
        m_selection = -1;
        SetText(wxString());
        return;
    }
    m_selection = index;
    SetText(GetString(static_cast<unsigned>(index)));
}

void CHistoryList::Pick(int index) { Notify(index, kPicked); }

// Selects before sending, so a handler sees the new entry in the control as well as in the event.
// An index without an entry clears the selection and sends nothing. ProcessEvent returns after the
// handlers have run.
void CHistoryList::Notify(int index, long how) {
    SetSelection(index);
    if (m_selection < 0) return;
    wxCommandEvent event(wxEVT_COMBOBOX, GetId());
    event.SetEventObject(this);
    event.SetInt(m_selection);
    event.SetString(GetValue());
    event.SetExtraLong(how);
    GetEventHandler()->ProcessEvent(event);
}

void CHistoryList::EntryInserted(unsigned index) {
    // Keeps the same entry selected: with entry 2 selected, an insertion at 0 or 2 makes it 3, one
    // at 3 leaves it. The text shown stays right.
    if (m_selection >= 0 && static_cast<unsigned>(m_selection) >= index) ++m_selection;
    // Before the first drop-down the list has no window yet, so only an open one is updated.
    if (IsPopupShown()) m_pPopup->SetItemCount(m_entries.size());
}

void CHistoryList::EntriesReplaced() {
    SetSelection(-1);
    if (IsPopupShown()) m_pPopup->SetItemCount(m_entries.size());
}
