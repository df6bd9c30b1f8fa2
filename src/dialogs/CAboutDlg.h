// The About box (DIALOG 100): the version line, the program's pictures and the thanks.
#pragma once

#include <wx/dialog.h>

#include <string>

class wxTextCtrl;

// The acknowledgement text of the About box; lines separated by CR LF.
std::string AboutThanksText();

class CAboutDlg final : public wxDialog {
  public:
    explicit CAboutDlg(wxWindow* parent);

    bool TransferDataToWindow() override;

    std::string m_strThanks;

  private:
    wxTextCtrl* m_pThanks;
};
