// "User ID and Password" (dialog 154): asked every time a connection string from elsewhere is
// opened; Cancel leaves the user ID and password of the string or of the DSN to apply.
#pragma once

#include <string>

#include "dialogs/dialog_template.h"
#include "platform/secret_text.h"

class CUserPasswordDlg : public dialogs::TemplateDialog {
  public:
    enum { IDC_USER_ID = 1046, IDC_PASSWORD = 1047 };
    // The fields take any length, so that nothing typed or pasted is dropped; OK refuses more
    // than this, with the message, and the dialog stays open.
    static constexpr std::size_t kLimit = 255;

    explicit CUserPasswordDlg(wxWindow* parent = nullptr);

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    std::string m_strUserId;
    // Kept out of core dumps, and wiped by the session once the connection is open.
    platform::SecretText m_strPassword;

  private:
    void OnInitDialog(wxInitDialogEvent& event);
};
