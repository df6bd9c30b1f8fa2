/*
 * Lets the user describe a connection on one of two tabs and turns the answer into a
 * ConnectionDescription. The constructor builds the controls and caches pointers to them;
 * OnInitDialog then fills both lists and the base handler loads the fields. m_nActiveTab steers
 * the rest: which controls show, which description appears and which name is stored. OK runs
 * TransferDataFromWindow, and Description reads the members it stored, not the controls, so it is
 * meaningful only after OK.
 */
#include "dialogs/connect_dlg.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "dialogs/password_edit.h"
#include "text/strings.h"

using dialogs::ControlKind;

namespace {

// Controls are created in this order, the tab control first because the others lie over it. The
// data source field and the DSN list both start at 51, 20; ApplyTab shows one of them at a time.
const std::vector<dialogs::ControlTemplate>& Template() {
    static const std::vector<dialogs::ControlTemplate> table = {
        {ControlKind::TabControl, CConnectDlg::IDC_TAB, "", 0, 0, 245, 86},
        {ControlKind::Label, CConnectDlg::IDC_DATA_SOURCE_LABEL,
         text::connect_dialog::kDataSourceLabel, 4, 22, 44, 10},
        {ControlKind::Edit, CConnectDlg::IDC_DATA_SOURCE, "", 51, 20, 115, 12},
        {ControlKind::Button, CConnectDlg::IDC_BROWSE, "...", 169, 20, 13, 12},
        {ControlKind::DropDownList, CConnectDlg::IDC_DSN_LIST, "", 51, 20, 132, 73},
        {ControlKind::Label, wxID_ANY, text::common::kUserIdLabel, 4, 38, 35, 10},
        {ControlKind::Edit, CConnectDlg::IDC_USER_ID, "", 51, 36, 132, 12},
        {ControlKind::Label, wxID_ANY, text::common::kPasswordLabel, 4, 53, 38, 9},
        {ControlKind::PasswordEdit, CConnectDlg::IDC_PASSWORD, "", 51, 52, 132, 12},
        {ControlKind::Label, CConnectDlg::IDC_PROVIDER_LABEL, text::connect_dialog::kProviderLabel,
         4, 73, 35, 9},
        {ControlKind::DropDownList, CConnectDlg::IDC_PROVIDER_LIST, "", 51, 70, 132, 51},
        {ControlKind::GroupBox, wxID_ANY, text::connect_dialog::kExtraInformationGroup, 1, 88, 244,
         67},
        {ControlKind::Label, CConnectDlg::IDC_EXTRA_INFO, "", 7, 99, 232, 49},
        {ControlKind::DefaultButton, dialogs::kIdOk, text::common::kOk, 88, 169, 50, 14},
        {ControlKind::Button, CConnectDlg::ID_HELP_BUTTON, text::common::kHelp, 141, 169, 50, 14},
        {ControlKind::Button, dialogs::kIdCancel, text::common::kCancel, 194, 169, 50, 14},
        {ControlKind::Icon, wxID_ANY, nullptr, 4, 162, 0, 0, 135},
    };
    return table;
}

}  // namespace

CConnectDlg::CConnectDlg(wxWindow* parent, ProviderSource providers,
                         std::function<void(int)> showHelp)
    : TemplateDialog(parent, text::connect_dialog::kCaption, 247, 186),
      m_providerSource(std::move(providers)),
      m_showHelp(std::move(showHelp)) {
    // The lookups below find existing child windows only, so Build has to run first. ControlAs
    // gives null for an id that is not in the table or whose control has another type, and several
    // of these pointers are used right below without a test.
    Build(Template());
    m_pDataSourceEdit = ControlAs<wxTextCtrl>(IDC_DATA_SOURCE);
    m_pBrowseButton = ControlAs<wxButton>(IDC_BROWSE);
    m_pDataSourceLabel = ControlAs<wxStaticText>(IDC_DATA_SOURCE_LABEL);
    m_pProviderList = ControlAs<wxChoice>(IDC_PROVIDER_LIST);
    m_pDsnList = ControlAs<wxChoice>(IDC_DSN_LIST);
    m_pTab = ControlAs<wxNotebook>(IDC_TAB);
    m_pProviderLabel = ControlAs<wxStaticText>(IDC_PROVIDER_LABEL);
    m_pUserIdEdit = ControlAs<wxTextCtrl>(IDC_USER_ID);
    m_pPasswordEdit = ControlAs<CPasswordEdit>(IDC_PASSWORD);
    m_pExtraInfo = ControlAs<wxStaticText>(IDC_EXTRA_INFO);

    // The tabs carry no pages of their own: the dialog's controls lie over the tab control
    // and the selected tab decides which of them show.
    m_pTab->AddPage(new wxPanel(m_pTab), text::connect_dialog::kDataSourcesTab);
    // Page order fixes the tab numbers used throughout: 0 for data sources, 1 for DSN. The
    // page-change handler is bound after both pages exist, so adding them cannot run OnTabChanged.
    m_pTab->AddPage(new wxPanel(m_pTab), text::connect_dialog::kDsnTab);

    Bind(wxEVT_INIT_DIALOG, &CConnectDlg::OnInitDialog, this);
    m_pTab->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &CConnectDlg::OnTabChanged, this);
    m_pBrowseButton->Bind(wxEVT_BUTTON, &CConnectDlg::OnBrowse, this);
    m_pDsnList->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { ShowExtraInformation(); });
    m_pProviderList->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { ShowExtraInformation(); });
    // Id 32782 is above the toolkit's range, so the button carries an id generated during Build;
    // WindowId returns that same id here. Binding the raw number would never match the button.
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            if (m_showHelp) m_showHelp(kHelpTopic);
        },
        WindowId(ID_HELP_BUTTON));
}

// Sets the tab before the lists and the description last, since ShowExtraInformation depends on
// the active tab and on a selected row. Skip passes the event on to the wxDialog handler, which
// calls TransferDataToWindow; without it the fields would stay empty.
void CConnectDlg::OnInitDialog(wxInitDialogEvent& event) {
    m_nActiveTab = 0;
    ApplyTab(0);
    FillDsnList();
    FillProviderList();
    if (!m_providers.entries.empty()) m_pProviderList->SetSelection(0);
    ShowExtraInformation();
    event.Skip();  // the members go into the fields
}

void CConnectDlg::FillDsnList() {
    std::vector<DsnEntry> found;
    // The member hides the free function of the same name, so the leading :: is required. Filling
    // a local vector first means a failure leaves m_dsns and the visible list both untouched and
    // still matching.
    if (!::FillDsnList(found)) return;  // no ODBC environment: the list stays as it was
    m_dsns = std::move(found);
    m_pDsnList->Clear();
    // Row n of the list is m_dsns[n]; ShowExtraInformation relies on this match. With no entries
    // the list ends up empty and its selection is -1.
    for (const DsnEntry& dsn : m_dsns) m_pDsnList->Append(FromUtf8(dsn.name));
    if (!m_dsns.empty()) m_pDsnList->SetSelection(0);
}

// Leaves the list without a selection, because Clear drops it; OnInitDialog picks the first row
// afterwards.
void CConnectDlg::FillProviderList() {
    m_providers = ::FillProviderList(m_providerSource);
    m_pProviderList->Clear();
    for (const auto& entry : m_providers.entries) m_pProviderList->Append(FromUtf8(entry.name));
}

// Only shows and hides controls; the caller sets m_nActiveTab. One label serves both tabs with a
// changed text, and the user ID and password fields are not touched because both tabs use them.
void CConnectDlg::ApplyTab(int tab) {
    bool providers = tab == 0;
    m_pProviderLabel->Show(providers);
    m_pProviderList->Show(providers);
    m_pDataSourceLabel->SetLabel(providers ? text::connect_dialog::kDataSourceLabel
                                           : text::connect_dialog::kDsnLabel);
    m_pDataSourceEdit->Show(providers);
    m_pBrowseButton->Show(providers);
    m_pDsnList->Show(!providers);
}

// SetSelection raises the page-change event, so OnTabChanged does the real work just as for a
// click. Asking for the tab already selected does nothing, not even a refill of the DSN list.
void CConnectDlg::SelectTab(int tab) {
    if (m_pTab->GetSelection() != tab) {
        m_pTab->SetSelection(tab);  // sends the page change
    }
}

// Any selection other than 1, including -1 for none, counts as tab 0. Each switch to the DSN tab
// reads the sources again, so a user who picked the third DSN, left and came back finds the first
// one selected. m_nActiveTab must change before ShowExtraInformation, which reads it.
void CConnectDlg::OnTabChanged(wxBookCtrlEvent& event) {
    int tab = event.GetSelection() == 1 ? 1 : 0;
    ApplyTab(tab);
    if (tab == 1) FillDsnList();
    m_nActiveTab = tab;
    ShowExtraInformation();
}

void CConnectDlg::ShowExtraInformation() {
    std::string text;
    if (m_nActiveTab == 0) {
        text = m_providers.DescriptionAt(m_pProviderList->GetSelection());
    } else {
        int position = m_pDsnList->GetSelection();
        // The selection is -1 when nothing is chosen; the test for that comes before the cast,
        // which would turn -1 into a huge index. The text then stays empty and clears the previous
        // description.
        if (position >= 0 && static_cast<std::size_t>(position) < m_dsns.size())
            text = m_dsns[static_cast<std::size_t>(position)].description;
    }
    m_pExtraInfo->SetLabel(FromUtf8(text));
    // Wrap puts line breaks into the label just set. Build creates labels with wxST_NO_AUTORESIZE,
    // so the width stays that of the template and a short text does not narrow the next one.
    m_pExtraInfo->Wrap(m_pExtraInfo->GetSize().x);
}

void CConnectDlg::OnBrowse(wxCommandEvent&) {
    // No filter, name or extension: any file, also a new one, can be the data source.
    wxFileDialog dialog(this, wxFileSelectorPromptStr, "", "", wxFileSelectorDefaultWildcardStr,
                        wxFD_OPEN);
    // Cancel leaves both the member and the field as they were.
    if (dialog.ShowModal() != wxID_OK) return;
    m_strDataSource = ToUtf8(dialog.GetPath());
    // Only the data source changes; the rest of the fields keep what was typed.
    m_pDataSourceEdit->ChangeValue(FromUtf8(m_strDataSource));
}

// Runs when the dialog opens, so values put in the members beforehand show up as the starting
// text. ChangeValue sets the text without sending a change event.
bool CConnectDlg::TransferDataToWindow() {
    m_pDataSourceEdit->ChangeValue(FromUtf8(m_strDataSource));
    m_pUserIdEdit->ChangeValue(FromUtf8(m_strUserId));
    // Passing the size keeps the conversion from stopping at a zero character inside the password.
    m_pPasswordEdit->ChangeValue(wxString::FromUTF8(m_strPassword.c_str(), m_strPassword.size()));
    return true;
}

bool CConnectDlg::TransferDataFromWindow() {
    // The field holds whatever was typed, pasted or browsed: a longer text is refused here,
    // with a word, and never connected shortened.
    wxString dataSource = m_pDataSourceEdit->GetValue();
    // Checked before any member is written, so a refusal leaves them all as they were. The limit
    // counts characters, not UTF-8 bytes: 255 letters "é" pass although they take 510 bytes, and
    // 256 are refused. Returning false keeps the dialog open.
    if (!CheckLength(dataSource, kDataSourceLimit)) {
        m_pDataSourceEdit->SetFocus();
        return false;
    }
    m_strDataSource = ToUtf8(dataSource);
    m_strUserId = ToUtf8(m_pUserIdEdit->GetValue());
    m_strPassword = m_pPasswordEdit->Secret();
    m_nDsnListIndex = m_pDsnList->GetSelection();
    m_nProviderListIndex = m_pProviderList->GetSelection();
    // Only the name for the active tab is stored; the other may still hold an older value, which
    // Description leaves out. A list with no selection gives an empty name.
    if (m_nActiveTab == 0) {
        m_strProviderName = m_nProviderListIndex >= 0
                                ? ToUtf8(m_pProviderList->GetString(m_nProviderListIndex))
                                : "";
    } else {
        m_strDsnName = m_nDsnListIndex >= 0 ? ToUtf8(m_pDsnList->GetString(m_nDsnListIndex)) : "";
    }
    return true;
}

// Fills just the name that belongs to the kind: with tab 1 active, providerName is empty even if
// m_strProviderName holds something.
ConnectionDescription CConnectDlg::Description() const {
    ConnectionDescription description;
    description.kind = m_nActiveTab == 1 ? ConnectionKind::Dsn : ConnectionKind::Provider;
    description.providerName =
        description.kind == ConnectionKind::Provider ? m_strProviderName : "";
    description.dsnName = description.kind == ConnectionKind::Dsn ? m_strDsnName : "";
    description.dataSource = m_strDataSource;
    description.userId = m_strUserId;
    description.password = m_strPassword;
    return description;
}
