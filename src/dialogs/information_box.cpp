#include "dialogs/information_box.h"

#include <wx/msgdlg.h>
// The generic box's header relies on the declarations of the one above.
#include <wx/generic/msgdlgg.h>

#include "resources/command_table.h"

void ShowInformationBox(const std::string& text, const std::string& caption) {
    wxGenericMessageDialog box(nullptr, wxString::FromUTF8(text), wxString::FromUTF8(caption),
                               wxOK | wxICON_INFORMATION | wxCENTRE);
    box.ShowModal();
}

void ShowStringMessage(int stringId) {
    ShowInformationBox(resources::LoadString(stringId),
                       resources::LoadString(resources::IDS_APP_TITLE));
}
