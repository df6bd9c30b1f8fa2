#include "dialogs/password_edit.h"

#include <dlfcn.h>

namespace {

// The toolkit's own text of an entry (GTK's gtk_entry_get_text), which the window toolkit
// links: the text is read where it lies, without the copies that GetValue makes and frees
// unwiped. Null where there is no such call.
using EntryText = const char* (*)(void*);

EntryText EntryTextCall() {
    static const EntryText call =
        reinterpret_cast<EntryText>(::dlsym(RTLD_DEFAULT, "gtk_entry_get_text"));
    return call;
}

}  // namespace

CPasswordEdit::CPasswordEdit(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                             const wxSize& size)
    : wxTextCtrl(parent, id, wxString(), pos, size, wxTE_PASSWORD) {}

platform::SecretText CPasswordEdit::Secret() const {
    platform::SecretText secret;
    if (EntryText call = EntryTextCall(); call != nullptr && GetHandle() != nullptr) {
        if (const char* text = call(GetHandle())) {
            secret.Assign(text);
            return secret;
        }
    }
    // Without the toolkit's call: through the value, whose copies are wiped here.
    wxString value = GetValue();
    const wxScopedCharBuffer utf8 = value.utf8_str();
    secret.Assign(std::string_view(utf8.data(), utf8.length()));
    platform::WipeBytes(const_cast<char*>(utf8.data()), utf8.length());
    for (auto it = value.begin(); it != value.end(); ++it) *it = wxUniChar(0);
    return secret;
}

std::size_t CPasswordEdit::Characters() const {
    return static_cast<std::size_t>(GetLastPosition());
}

#ifdef __WXGTK__
void CPasswordEdit::GTKOnTextChanged() {
    if (IgnoreTextUpdate()) return;
    if (MarkDirtyOnChange()) MarkDirty();
}
#endif
