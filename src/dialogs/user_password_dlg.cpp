/*
 * Asks for a user ID and a password. The init event puts the members into the fields and sets the
 * focus; at OK the fields are checked and copied back, so the caller may preset both members and
 * reads them after OK.
 */
#include "dialogs/user_password_dlg.h"

#include <wx/textctrl.h>

#include "dialogs/password_edit.h"
#include "text/strings.h"

using dialogs::ControlKind;

namespace {

const std::vector<dialogs::ControlTemplate>& Template() {
    static const std::vector<dialogs::ControlTemplate> table = {
        {ControlKind::Label, wxID_ANY, text::user_password::kExplanation, 1, 1, 211, 32},
        {ControlKind::Label, wxID_ANY, text::common::kUserIdLabel, 32, 44, 31, 9},
        {ControlKind::Edit, CUserPasswordDlg::IDC_USER_ID, "", 69, 43, 140, 12},
        {ControlKind::Label, wxID_ANY, text::common::kPasswordLabel, 31, 61, 37, 10},
        {ControlKind::PasswordEdit, CUserPasswordDlg::IDC_PASSWORD, "", 69, 59, 140, 12},
        {ControlKind::Icon, wxID_ANY, nullptr, 4, 46, 20, 20, 160},
        {ControlKind::DefaultButton, dialogs::kIdOk, text::common::kOk, 59, 93, 50, 14},
        {ControlKind::Button, dialogs::kIdCancel, text::common::kCancel, 112, 93, 50, 14},
    };
    return table;
}

}  // namespace

CUserPasswordDlg::CUserPasswordDlg(wxWindow* parent)
    : TemplateDialog(parent, text::user_password::kCaption, 214, 109) {
    Build(Template());
    Bind(wxEVT_INIT_DIALOG, &CUserPasswordDlg::OnInitDialog, this);
}

void CUserPasswordDlg::OnInitDialog(wxInitDialogEvent&) {
    TransferDataToWindow();
    // Both fields are already filled here, so the user starts in the user ID even when it is
    // preset.
    ControlAs<wxTextCtrl>(IDC_USER_ID)->SetFocus();
}

bool CUserPasswordDlg::TransferDataToWindow() {
    ControlAs<wxTextCtrl>(IDC_USER_ID)->ChangeValue(FromUtf8(m_strUserId));
    ControlAs<wxTextCtrl>(IDC_PASSWORD)
        ->ChangeValue(wxString::FromUTF8(m_strPassword.c_str(), m_strPassword.size()));
    return true;
}

bool CUserPasswordDlg::TransferDataFromWindow() {
    wxString userId = ControlAs<wxTextCtrl>(IDC_USER_ID)->GetValue();
    // Fetched as CPasswordEdit here but as a plain wxTextCtrl when filled: the control built for
    // the PasswordEdit row has to be both.
    const auto* password = ControlAs<CPasswordEdit>(IDC_PASSWORD);
    // Both checks come before either member is written, so a refusal never leaves a new user ID
    // beside an old password. 255 characters pass, 256 do not.
    if (!CheckLength(userId, kLimit) || !CheckCharacters(password->Characters(), kLimit))
        return false;
    m_strUserId = ToUtf8(userId);
    m_strPassword = password->Secret();
    return true;
}
