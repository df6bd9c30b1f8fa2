#include "view/desktop.h"

#include <wx/utils.h>

#include "dialogs/information_box.h"

void CDesktopShell::OpenFile(const std::string& path, const std::string& /*workingDirectory*/) {
    // xdg-open picks the user's program; it starts in its own working directory and window
    // state, which the desktop decides.
    wxLaunchDefaultApplication(wxString::FromUTF8(path));
}

void CMessageBoxErrorDisplay::ShowError(const std::string& text, const std::string& caption) {
    ShowInformationBox(text, caption);
}
