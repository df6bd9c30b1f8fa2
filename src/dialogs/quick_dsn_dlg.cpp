/*
 * Collects a data source name, a user, a password and extra parameters, and turns them into a
 * connection string on OK. The public members carry the values both ways: they fill the fields
 * when the dialog opens and are overwritten from them on OK, after which Answer bundles them for
 * the caller. The password takes its own path, from the masked field straight into a SecretText.
 */
#include "dialogs/quick_dsn_dlg.h"

#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include "dialogs/password_edit.h"
#include "text/strings.h"

using dialogs::ControlKind;

namespace {

// The password entry must stay a PasswordEdit, since TransferDataFromWindow takes that control as
// a CPasswordEdit.
const std::vector<dialogs::ControlTemplate>& Template() {
    static const std::vector<dialogs::ControlTemplate> table = {
        {ControlKind::GroupBox, wxID_ANY, text::quick_dsn::kConnectionPropertiesGroup, 7, 4, 177,
         86},
        {ControlKind::Label, wxID_ANY, text::quick_dsn::kDataSourceNameLabel, 14, 19, 66, 9},
        {ControlKind::Edit, CQuickDsnDlg::IDC_DSN, "", 82, 17, 95, 12},
        {ControlKind::Label, wxID_ANY, text::quick_dsn::kUserNameLabel, 14, 36, 66, 9},
        {ControlKind::Edit, CQuickDsnDlg::IDC_USER_NAME, "", 82, 34, 95, 12},
        {ControlKind::Label, wxID_ANY, text::common::kPasswordLabel, 14, 53, 66, 9},
        {ControlKind::PasswordEdit, CQuickDsnDlg::IDC_PASSWORD, "", 82, 51, 95, 12},
        {ControlKind::Label, wxID_ANY, text::quick_dsn::kExtraParametersLabel, 14, 70, 66, 9},
        {ControlKind::Edit, CQuickDsnDlg::IDC_EXTRA, "", 82, 68, 95, 12},
        {ControlKind::CheckBox, CQuickDsnDlg::IDC_CONNECT_AFTER_SAVE,
         text::quick_dsn::kConnectAfterSave, 14, 94, 100, 10},
        {ControlKind::Icon, wxID_ANY, nullptr, 164, 92, 0, 0, 143},
        {ControlKind::DefaultButton, dialogs::kIdOk, text::common::kOk, 21, 107, 50, 14},
        {ControlKind::Button, dialogs::kIdCancel, text::common::kCancel, 76, 107, 50, 14},
        {ControlKind::Button, CQuickDsnDlg::ID_HELP_BUTTON, text::common::kHelp, 131, 107, 50, 14},
    };
    return table;
}

}  // namespace

CQuickDsnDlg::CQuickDsnDlg(wxWindow* parent, std::function<void(int)> showHelp)
    : TemplateDialog(parent, text::quick_dsn::kCaption, 191, 125), m_showHelp(std::move(showHelp)) {
    Build(Template());
    m_pDataSourceNameEdit = ControlAs<wxTextCtrl>(IDC_DSN);
    Bind(wxEVT_INIT_DIALOG, &CQuickDsnDlg::OnInitDialog, this);
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            // Without a callback the Help button does nothing; no help is looked up from the
            // parent.
            if (m_showHelp) m_showHelp(kHelpTopic);
        },
        WindowId(ID_HELP_BUTTON));
}

// Stands in for the default handler of wxWidgets, which does not run as the event is not skipped,
// so the fields are filled here.
void CQuickDsnDlg::OnInitDialog(wxInitDialogEvent&) {
    TransferDataToWindow();
    m_pDataSourceNameEdit->SetFocus();
}

bool CQuickDsnDlg::TransferDataToWindow() {
    m_pDataSourceNameEdit->ChangeValue(FromUtf8(dataSourceName));
    ControlAs<wxTextCtrl>(IDC_USER_NAME)->ChangeValue(FromUtf8(userName));
    ControlAs<wxTextCtrl>(IDC_PASSWORD)
        ->ChangeValue(wxString::FromUTF8(password.c_str(), password.size()));
    ControlAs<wxTextCtrl>(IDC_EXTRA)->ChangeValue(FromUtf8(extraParameters));
    ControlAs<wxCheckBox>(IDC_CONNECT_AFTER_SAVE)->SetValue(connectAfterSave == 1);
    return true;
}

bool CQuickDsnDlg::TransferDataFromWindow() {
    dataSourceName = ToUtf8(m_pDataSourceNameEdit->GetValue());
    userName = ToUtf8(ControlAs<wxTextCtrl>(IDC_USER_NAME)->GetValue());
    // Secret is used instead of GetValue, which would leave a copy of the password in an ordinary
    // wxString.
    password = ControlAs<CPasswordEdit>(IDC_PASSWORD)->Secret();
    extraParameters = ToUtf8(ControlAs<wxTextCtrl>(IDC_EXTRA)->GetValue());
    connectAfterSave = ControlAs<wxCheckBox>(IDC_CONNECT_AFTER_SAVE)->GetValue() ? 1 : 0;
    // Must come last: Answer copies the members, so they need their new values first. The
    // connectionString inside that copy is still the previous one.
    connectionString = QuickDsnConnectionString(Answer());
    return true;
}

// The values are matched by position, so their order must follow that of QuickDsnAnswer. The
// connection string is current only after TransferDataFromWindow has run.
QuickDsnAnswer CQuickDsnDlg::Answer() const {
    return {dataSourceName,  userName,         password,
            extraParameters, connectAfterSave, connectionString};
}
