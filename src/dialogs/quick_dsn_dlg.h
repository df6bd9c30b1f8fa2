// "Create a Quick DSN" (dialog 158): the connection string of an existing DSN with a user, a
// password and extra pairs, to be saved as a connection file and opened at once if asked.
#pragma once

#include <functional>
#include <string>

#include "dialogs/dialog_template.h"
#include "files/quick_dsn.h"

class wxTextCtrl;

class CQuickDsnDlg : public dialogs::TemplateDialog {
  public:
    enum {
        IDC_DSN = 1055,
        IDC_USER_NAME = 1056,
        IDC_PASSWORD = 1057,
        IDC_EXTRA = 1058,
        IDC_CONNECT_AFTER_SAVE = 1059,
        ID_HELP_BUTTON = 3,
    };
    static constexpr int kHelpTopic = 7;

    explicit CQuickDsnDlg(wxWindow* parent = nullptr, std::function<void(int)> showHelp = {});

    bool TransferDataToWindow() override;
    // Reads the five fields and builds connectionString (without the password, which goes to
    // the open from the secret it is held in).
    bool TransferDataFromWindow() override;

    // What OK hands back.
    QuickDsnAnswer Answer() const;

    // Members, in their documented order.
    std::string connectionString;
    wxTextCtrl* m_pDataSourceNameEdit = nullptr;
    std::string dataSourceName;
    // Kept out of core dumps, and wiped by the session once the connection is open.
    platform::SecretText password;
    std::string userName;
    std::string extraParameters;
    int connectAfterSave = 0;

  private:
    void OnInitDialog(wxInitDialogEvent& event);

    std::function<void(int)> m_showHelp;
};
