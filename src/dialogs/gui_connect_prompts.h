// The connect prompts answered by the real dialogs.
#pragma once

#include <functional>

#include "dialogs/save_file_dialog.h"
#include "session/connect_prompts.h"

class wxWindow;

class GuiConnectPrompts : public ConnectPrompts {
  public:
    // `owner` owns the save-as dialog; `showHelp` opens the help book at a topic number.
    explicit GuiConnectPrompts(wxWindow* owner = nullptr, std::function<void(int)> showHelp = {});

    bool ShowConnectDialog(ConnectionDescription& description) override;
    bool ShowUserPasswordPrompt(std::string& userId, platform::SecretText& password) override;
    void ShowMessage(const std::string& text, const std::string& caption) override;
    bool ShowQuickDsnDialog(QuickDsnAnswer& answer) override;
    bool AskSavePath(const std::string& filter, const std::string& defaultExtension,
                     const std::string& defaultName, std::string& path) override;
    OpenTransactionChoice AskOpenTransaction(const std::string& text,
                                             const std::string& caption) override;
    void BeginBusy() override;
    void EndBusy() override;

  private:
    wxWindow* m_pOwner;
    std::function<void(int)> m_showHelp;
};
