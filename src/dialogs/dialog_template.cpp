/*
 * Turns tables of control descriptions into wxWidgets dialogs and gives them a common way to end.
 * The constructor fixes font, size and button roles; a derived constructor then calls Build, which
 * converts each row's position and id and creates its control. Ids too large for the toolkit are
 * replaced, and m_windowIds remembers the replacements so that WindowId and Control can go on
 * taking template ids. The length checks help derived dialogs refuse OK, and RunModal reduces the
 * outcome to OK or Cancel.
 */
#include "dialogs/dialog_template.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "dialogs/password_edit.h"
#include "resources/pictures.h"
#include "session/connect_workflow.h"
#include "text/strings.h"

namespace dialogs {

TemplateDialog::TemplateDialog(wxWindow* parent, const char* caption, int width, int height)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8(caption), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX) {
    // Dialog units are derived from the window's font, so the font must be set before this
    // conversion and those in Build; otherwise the sizes would fit a different font.
    SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    SetClientSize(ConvertDialogToPixels(wxSize(width, height)));
    // As the affirmative id, button 1 needs no handler here: wxDialog validates, calls
    // TransferDataFromWindow and ends with kIdOk only if both succeed.
    SetAffirmativeId(kIdOk);
    SetEscapeId(kIdCancel);
    // The close box and Escape end with Cancel, like button 2.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(kIdCancel); }, kIdCancel);
    // EndModal is valid only while the dialog runs modally; a modeless one is just hidden and its
    // object lives on.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
        if (IsModal())
            EndModal(kIdCancel);
        else
            Hide();
    });
}

// Folds every result except kIdOk into kIdCancel, so callers compare with one value.
int TemplateDialog::RunModal() { return ShowModal() == kIdOk ? kIdOk : kIdCancel; }

// Gives the same answer for the same id each time. For example, 1009 comes back unchanged, while
// 32782 gets a generated id on the first call and that stored id on later ones.
int TemplateDialog::WindowId(int id) {
    if (id == wxID_ANY || id < kLastToolkitId) return id;
    // The toolkit takes ids below 32767 only; the command numbers above it get ids of their
    // own, looked up by their number.
    auto found = m_windowIds.find(id);
    if (found != m_windowIds.end()) return found->second;
    int windowId = wxWindow::NewControlId();
    m_windowIds.emplace(id, windowId);
    return windowId;
}

// Looks up without creating a mapping, unlike WindowId, and returns null when no window has the
// id.
wxWindow* TemplateDialog::Control(int id) const {
    auto found = m_windowIds.find(id);
    return FindWindow(found != m_windowIds.end() ? found->second : id);
}

void TemplateDialog::Build(const std::vector<ControlTemplate>& table) {
    for (const ControlTemplate& template_ : table) {
        // Works on a copy because the id is replaced, while the table is const and serves later
        // dialogs too. The controls made below belong to the dialog, which deletes them with
        // itself.
        ControlTemplate c = template_;
        c.id = WindowId(c.id);
        wxPoint pos = ConvertDialogToPixels(wxPoint(c.x, c.y));
        wxSize size = ConvertDialogToPixels(wxSize(c.w, c.h));
        // A row may have a null text, as the icon row of the connect dialog does.
        wxString text = wxString::FromUTF8(c.text ? c.text : "");
        switch (c.kind) {
            case ControlKind::Label:
                new wxStaticText(this, c.id, text, pos, size, wxST_NO_AUTORESIZE);
                break;
            case ControlKind::Edit:
                new wxTextCtrl(this, c.id, text, pos, size);
                break;
            case ControlKind::PasswordEdit:
                new CPasswordEdit(this, c.id, pos, size);
                break;
            // The width test uses dialog units, not pixels: the "..." button, 13 wide, gets the
            // exact fit and an OK button, 50 wide, does not.
            case ControlKind::Button:
                // A small button ("...") keeps its text visible inside the desktop's padding.
                new wxButton(this, c.id, text, pos, size, c.w < 30 ? wxBU_EXACTFIT : 0);
                break;
            case ControlKind::DefaultButton:
                (new wxButton(this, c.id, text, pos, size))->SetDefault();
                break;
            case ControlKind::DropDownList:
                // The height of a template's drop-down list is that of its open list; the
                // closed control takes its natural height.
                new wxChoice(this, c.id, pos, wxSize(size.x, -1));
                break;
            case ControlKind::GroupBox:
                new wxStaticBox(this, c.id, text, pos, size);
                break;
            // Only the width decides: at 0 the picture's default size is used, otherwise the size
            // from the row.
            case ControlKind::Icon: {
                const wxBitmapBundle picture = IconPicture(c.resource);
                new wxStaticBitmap(this, c.id, picture, pos,
                                   c.w > 0 ? size : picture.GetDefaultSize());
                break;
            }
            case ControlKind::CheckBox:
                new wxCheckBox(this, c.id, text, pos, size);
                break;
            case ControlKind::TabControl:
                new wxNotebook(this, c.id, pos, size);
                break;
            // wxRB_GROUP opens a new group, and the RadioButton rows after it join that group
            // until the next start, so row order decides which buttons exclude each other.
            case ControlKind::RadioGroupStart:
                new wxRadioButton(this, c.id, text, pos, size, wxRB_GROUP);
                break;
            case ControlKind::RadioButton:
                new wxRadioButton(this, c.id, text, pos, size);
                break;
        }
    }
}

bool TemplateDialog::CheckLength(const wxString& text, std::size_t limit) {
    return CheckCharacters(text.length(), limit);
}

// A count equal to the limit passes. Beyond it the message box waits for the user before false is
// returned, so a caller can then set the focus.
bool TemplateDialog::CheckCharacters(std::size_t characters, std::size_t limit) {
    if (characters <= limit) return true;
    wxMessageBox(wxString::Format(text::dialog::kTooLongFormat, limit), kApplicationTitle,
                 wxOK | wxICON_EXCLAMATION);
    return false;
}

std::string TemplateDialog::ToUtf8(const wxString& text) { return text.utf8_string(); }

// The explicit size keeps embedded zero characters. Bytes that are not valid UTF-8 give an empty
// string.
wxString TemplateDialog::FromUtf8(const std::string& text) {
    return wxString::FromUTF8(text.data(), text.size());
}

wxBitmapBundle IconPicture(int resource) {
    switch (resource) {
        case 135:
            return resources::ProgramPictures(32);
        case 143:
            return resources::ServerCabinetPictures();
        default:
            return wxArtProvider::GetBitmapBundle(wxART_QUESTION, wxART_MESSAGE_BOX,
                                                  wxSize(32, 32));
    }
}

}  // namespace dialogs
