/*
 * Builds the About box from fixed dialog-unit positions and fills its text in a later step. The
 * constructor creates the controls with an empty thanks field; showing the dialog makes wxWidgets
 * call TransferDataToWindow, which loads m_strThanks and puts it in that field. The one button
 * ends the box with result 1.
 */
#include "dialogs/CAboutDlg.h"

#include <wx/button.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "resources/command_table.h"
#include "resources/pictures.h"
#include "text/strings.h"
#include "view/brindlex_view.h"

std::string AboutThanksText() {
    // Short enough to show whole in the box at the desktop's usual font size.
    return text::about::kThanks;
}

CAboutDlg::CAboutDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, text::about::kCaption, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX) {
    // Positions and sizes of the template, in dialog units of this dialog's font.
    auto at = [this](int x, int y) { return ConvertDialogToPixels(wxPoint(x, y)); };
    auto size = [this](int w, int h) { return ConvertDialogToPixels(wxSize(w, h)); };
    const wxSize pictureSize = size(51, 155);
    new wxStaticBitmap(this, wxID_ANY, resources::AboutPictures(pictureSize.x, pictureSize.y),
                       at(1, 1), pictureSize);
    const wxSize iconSize = size(21, 20);
    // Horizontal and vertical dialog units scale differently, so 21 by 20 units need not be square
    // in pixels; the shorter side fits both ways.
    const int side = std::min(iconSize.x, iconSize.y);
    new wxStaticBitmap(this, wxID_ANY, resources::ProgramPictures(side), at(61, 2),
                       wxSize(side, side));
    new wxStaticText(this, wxID_ANY, kVersionLine, at(90, 7));
    m_pThanks = new wxTextCtrl(this, resources::IDC_THANKS, wxString(), at(60, 25), size(162, 111),
                               wxTE_MULTILINE | wxTE_READONLY | wxTE_WORDWRAP);
    auto* ok = new wxButton(this, 1, text::common::kOk, at(171, 141), size(50, 14));
    ok->SetDefault();
    // Both ids name the one button, so Escape ends the box as OK does.
    SetAffirmativeId(1);
    SetEscapeId(1);
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(1); });
    SetClientSize(size(226, 158));
    ok->SetFocus();
}

bool CAboutDlg::TransferDataToWindow() {
    if (!wxDialog::TransferDataToWindow()) return false;
    m_strThanks = AboutThanksText();
    wxString text = wxString::FromUTF8(m_strThanks);
    // Only the displayed copy gets bare LF line ends; m_strThanks keeps CR LF.
    text.Replace("\r\n", "\n");
    m_pThanks->ChangeValue(text);
    return true;
}
