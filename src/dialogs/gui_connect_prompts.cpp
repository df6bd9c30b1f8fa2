/*
 * Answers the connection code's questions with modal dialogs, so each of those calls blocks until
 * the user has decided. The three dialogs that collect input return false on Cancel and leave the
 * caller's output arguments untouched; on OK they fill them and clear or move the password out of
 * the dialog.
 */
#include "dialogs/gui_connect_prompts.h"

#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "dialogs/connect_dlg.h"
#include "dialogs/information_box.h"
#include "dialogs/quick_dsn_dlg.h"
#include "dialogs/user_password_dlg.h"
#include "session/connect_workflow.h"

GuiConnectPrompts::GuiConnectPrompts(wxWindow* owner, std::function<void(int)> showHelp)
    : m_pOwner(owner), m_showHelp(std::move(showHelp)) {}

bool GuiConnectPrompts::ShowConnectDialog(ConnectionDescription& description) {
    CConnectDlg dialog(nullptr, BuiltInProviderRows, m_showHelp);
    if (dialog.RunModal() != dialogs::kIdOk) return false;
    // Description reads m_strPassword, so it has to run before Wipe.
    description = dialog.Description();
    dialog.m_strPassword.Wipe();
    return true;
}

bool GuiConnectPrompts::ShowUserPasswordPrompt(std::string& userId,
                                               platform::SecretText& password) {
    CUserPasswordDlg dialog(m_pOwner);
    if (dialog.RunModal() != dialogs::kIdOk) return false;
    userId = dialog.m_strUserId;
    // Moved, not assigned as a copy, since the dialog is about to be destroyed.
    password = std::move(dialog.m_strPassword);
    return true;
}

void GuiConnectPrompts::ShowMessage(const std::string& text, const std::string& caption) {
    ShowInformationBox(text, caption);
}

OpenTransactionChoice GuiConnectPrompts::AskOpenTransaction(const std::string& text,
                                                            const std::string& caption) {
    wxMessageDialog box(m_pOwner, wxString::FromUTF8(text), wxString::FromUTF8(caption),
                        wxYES_NO | wxCANCEL | wxCANCEL_DEFAULT | wxICON_QUESTION);
    // Only the labels change: the commit button still reports wxID_YES and the roll-back button
    // wxID_NO.
    box.SetYesNoCancelLabels(wxString::FromUTF8(kCommitChoiceText),
                             wxString::FromUTF8(kRollBackChoiceText), wxID_CANCEL);
    switch (box.ShowModal()) {
        case wxID_YES:
            return OpenTransactionChoice::Commit;
        case wxID_NO:
            return OpenTransactionChoice::RollBack;
        // Closing the box or pressing Escape lands here too, so nothing is committed or rolled
        // back without an explicit choice.
        default:
            return OpenTransactionChoice::Cancel;
    }
}

bool GuiConnectPrompts::ShowQuickDsnDialog(QuickDsnAnswer& answer) {
    CQuickDsnDlg dialog(m_pOwner, m_showHelp);
    if (dialog.RunModal() != dialogs::kIdOk) return false;
    answer = dialog.Answer();
    dialog.password.Wipe();
    return true;
}

bool GuiConnectPrompts::AskSavePath(const std::string& filter, const std::string& defaultExtension,
                                    const std::string& defaultName, std::string& path) {
    return AskSaveFilePath(m_pOwner, filter, defaultExtension, defaultName, path);
}

// wxWidgets counts nested calls, so each BeginBusy needs its own EndBusy before the normal cursor
// returns.
void GuiConnectPrompts::BeginBusy() { wxBeginBusyCursor(); }
void GuiConnectPrompts::EndBusy() { wxEndBusyCursor(); }
