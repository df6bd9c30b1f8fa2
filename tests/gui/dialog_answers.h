// How the window tests answer modal dialogs and press buttons, as a user would.
#pragma once

#include <wx/button.h>
#include <wx/testing.h>

#include <functional>

#include "dialogs/dialog_template.h"

namespace gui_test {

// Answers a modal run of a T with `answer`, which gets the dialog before its initialisation.
template <class T>
class ExpectDialog : public wxExpectModalBase<T, ExpectDialog<T>> {
  public:
    explicit ExpectDialog(std::function<int(T*)> answer) : answer_(std::move(answer)) {}

  protected:
    int OnInvoked(T* dialog) const override { return answer_(dialog); }

  private:
    std::function<int(T*)> answer_;
};

// As a click on OK does: initialise, then validate and read back.
template <class T, class Fill>
ExpectDialog<T> PressOk(Fill fill) {
    return ExpectDialog<T>([fill](T* dialog) -> int {
        dialog->InitDialog();
        fill(*dialog);
        if (!dialog->Validate() || !dialog->TransferDataFromWindow()) return wxID_NONE;
        return dialogs::kIdOk;
    });
}

template <class T>
ExpectDialog<T> PressCancel() {
    return ExpectDialog<T>([](T* dialog) {
        dialog->InitDialog();
        return static_cast<int>(wxID_CANCEL);  // what GTK reports for Escape
    });
}

inline void Click(wxWindow* button) {
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

}  // namespace gui_test
