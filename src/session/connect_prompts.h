// What connecting must ask the user: the window layer answers with its real dialogs, a test
// with a script. Nothing here knows the window toolkit.
#pragma once

#include <string>

#include "files/quick_dsn.h"
#include "session/connection_description.h"

// What to do with a transaction left open when the session is to end.
enum class OpenTransactionChoice { Commit, RollBack, Cancel };

class ConnectPrompts {
  public:
    virtual ~ConnectPrompts() = default;

    // The Connect dialog: true for OK with `description` filled, false for Cancel.
    virtual bool ShowConnectDialog(ConnectionDescription& description) = 0;
    // The user ID and password prompt: true for OK with the two texts as typed.
    virtual bool ShowUserPasswordPrompt(std::string& userId, platform::SecretText& password) = 0;
    // A message box with the information icon and an OK button.
    virtual void ShowMessage(const std::string& text, const std::string& caption) = 0;
    // The Quick DSN dialog: true for OK.
    virtual bool ShowQuickDsnDialog(QuickDsnAnswer& answer) = 0;
    // The save-as dialog (filter in the "name|pattern|...||" form): true with the chosen
    // path, false for Cancel.
    virtual bool AskSavePath(const std::string& filter, const std::string& defaultExtension,
                             const std::string& defaultName, std::string& path) = 0;

    // Before the session ends with a transaction open: commit it, roll it back, or keep the
    // session as it is (Cancel). `text` and `caption` are the question's.
    virtual OpenTransactionChoice AskOpenTransaction(const std::string& /*text*/,
                                                     const std::string& /*caption*/) {
        return OpenTransactionChoice::Cancel;
    }

    // Around the open of a connection, for the busy cursor.
    virtual void BeginBusy() {}
    virtual void EndBusy() {}
};
