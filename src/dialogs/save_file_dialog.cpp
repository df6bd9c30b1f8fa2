/*
 * Asks where to save and hands back a path that is either free or agreed to be replaced. Each
 * round of the loop builds a fresh dialog from name and folder, completes the extension and looks
 * for the file; a No carries the chosen name and folder into the next round. The caller's path is
 * written only on success, so a cancel leaves it as it was.
 */
#include "dialogs/save_file_dialog.h"

#include <wx/filedlg.h>
#include <wx/msgdlg.h>

#include <filesystem>

#include "platform/path_helpers.h"
#include "text/strings.h"

std::string WildcardOfFilter(const std::string& filter) {
    std::string wildcard = filter;
    while (!wildcard.empty() && wildcard.back() == '|') wildcard.pop_back();
    return wildcard;
}

bool AskSaveFilePath(wxWindow* parent, const std::string& filter,
                     const std::string& defaultExtension, const std::string& defaultName,
                     std::string& path, const std::string& directory) {
    std::string name = defaultName;
    std::string folder = directory;
    while (true) {
        // The toolkit's own overwrite prompt would ask about the name as typed, before the
        // extension is added, so the question is ours.
        wxFileDialog dialog(parent, wxFileSelectorPromptStr, wxString::FromUTF8(folder),
                            wxString::FromUTF8(name), wxString::FromUTF8(WildcardOfFilter(filter)),
                            wxFD_SAVE);
        if (dialog.ShowModal() != wxID_OK) return false;
        std::string chosen = dialog.GetPath().utf8_string();
        if (chosen.empty()) return false;
        if (!defaultExtension.empty()) chosen = WithDefaultExtension(chosen, defaultExtension);
        std::error_code error;
        // This overload does not throw: a look-up that fails counts as no file, and the path is
        // returned without a question.
        if (!std::filesystem::exists(chosen, error)) {
            path = chosen;
            return true;
        }
        wxMessageDialog ask(
            parent,
            wxString::FromUTF8(GetFileNameOfPath(chosen) + text::save_as::kAlreadyExistsQuestion),
            text::save_as::kConfirmSaveAs, wxYES_NO | wxNO_DEFAULT | wxICON_WARNING);
        if (ask.ShowModal() == wxID_YES) {
            path = chosen;
            return true;
        }
        // The completed name is offered next, so "new query" typed with the extension "CNN" comes
        // back as "new query.CNN".
        name = GetFileNameOfPath(chosen);
        folder = GetDirectoryOfPath(chosen);
    }
}
