// The masked field of a password. What it holds is read once, straight from the toolkit's own
// buffer (which wipes itself when the text changes or the field goes) into a SecretText, and
// no event carries a copy of it while it is typed: the program's heap never holds a piece of it.
#pragma once

#include <wx/textctrl.h>

#include "platform/secret_text.h"

class CPasswordEdit final : public wxTextCtrl {
  public:
    CPasswordEdit(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);

    // The text of the field.
    platform::SecretText Secret() const;
    // Number of characters of the field, read without a copy of its text.
    std::size_t Characters() const;

#ifdef __WXGTK__
    // A change is not told with a wxEVT_TEXT: the event would carry a copy of the whole text,
    // left behind in freed memory at every key.
    void GTKOnTextChanged() override;
#endif
};
