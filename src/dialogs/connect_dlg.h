// "Connect to..." (dialog 130): a provider with a data source, or a DSN, and a user ID and
// password for either. It opens no connection; after OK it hands a ConnectionDescription back.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "dialogs/dialog_template.h"
#include "dialogs/password_edit.h"
#include "platform/odbc_sources.h"
#include "session/connection_description.h"
#include "session/provider_list.h"

class wxChoice;
class wxNotebook;
class wxStaticText;
class wxTextCtrl;
class wxButton;
class wxBookCtrlEvent;

class CConnectDlg : public dialogs::TemplateDialog {
  public:
    enum {
        IDC_USER_ID = 1009,
        IDC_PASSWORD = 1010,
        IDC_TAB = 1011,
        IDC_PROVIDER_LABEL = 1012,
        IDC_DATA_SOURCE_LABEL = 1013,
        IDC_PROVIDER_LIST = 1017,
        IDC_DSN_LIST = 1018,
        IDC_DATA_SOURCE = 1019,
        IDC_BROWSE = 1020,
        IDC_EXTRA_INFO = 1023,
        ID_HELP_BUTTON = 32782,
    };
    static constexpr int kHelpTopic = 1;
    // The field takes any length, so that nothing typed or pasted is dropped; OK refuses more
    // than this, with the message, and the dialog stays open.
    static constexpr std::size_t kDataSourceLimit = 255;

    // `providers` feeds the provider list; `showHelp` opens the help book at a topic.
    explicit CConnectDlg(wxWindow* parent = nullptr, ProviderSource providers = BuiltInProviderRows,
                         std::function<void(int)> showHelp = {});

    // What OK hands back.
    ConnectionDescription Description() const;

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    // Refills the DSN list from the driver manager and selects its first entry.
    void FillDsnList();
    // Fills the provider list from the provider source.
    void FillProviderList();
    // Switches to tab 0 ("Data sources") or 1 ("DSN") as a click on the tab does.
    void SelectTab(int tab);

    // Members, in their documented order.
    std::string m_strProviderName;
    std::string m_strDsnName;
    int m_nActiveTab = 0;
    ProviderList m_providers;  // its providerDescriptions are indexed by enumerator row
    std::vector<DsnEntry> m_dsns;
    wxTextCtrl* m_pDataSourceEdit = nullptr;
    wxButton* m_pBrowseButton = nullptr;
    wxStaticText* m_pDataSourceLabel = nullptr;
    wxChoice* m_pProviderList = nullptr;
    wxChoice* m_pDsnList = nullptr;
    wxNotebook* m_pTab = nullptr;
    wxStaticText* m_pProviderLabel = nullptr;
    wxTextCtrl* m_pUserIdEdit = nullptr;
    CPasswordEdit* m_pPasswordEdit = nullptr;
    // Kept out of core dumps, and wiped by the session once the connection is open.
    platform::SecretText m_strPassword;
    std::string m_strUserId;
    int m_nDsnListIndex = -1;
    int m_nProviderListIndex = -1;
    std::string m_strDataSource;

  private:
    void OnInitDialog(wxInitDialogEvent& event);
    void OnTabChanged(wxBookCtrlEvent& event);
    void OnBrowse(wxCommandEvent& event);
    void ShowExtraInformation();
    void ApplyTab(int tab);

    ProviderSource m_providerSource;
    std::function<void(int)> m_showHelp;
    wxStaticText* m_pExtraInfo = nullptr;
};
