// The New chooser (dialog 144): three picture buttons, a new connection, a new table and a new
// SQL file, each explained by a text beside it.
#pragma once

#include "dialogs/dialog_template.h"

class wxBitmapButton;

class CNewDlg : public dialogs::TemplateDialog {
  public:
    enum {
        IDC_NEW_CONNECTION = 1030,
        IDC_NEW_TABLE = 1031,
        IDC_NEW_SQL_FILE = 1032,
        IDC_CLOSE = 1033,
    };

    explicit CNewDlg(wxWindow* parent = nullptr);

    // 0 new connection, 1 new table, 2 new SQL file; set by the button that closed the dialog.
    int choice = -1;
    wxBitmapButton* m_pTableButton = nullptr;
    wxBitmapButton* m_pSqlFileButton = nullptr;
    wxBitmapButton* m_pConnectionButton = nullptr;

  private:
    void OnInitDialog(wxInitDialogEvent& event);
};

// The chooser's pictures (icons 145, 138 and 146), 32 x 32 and larger for a scaled screen.
wxBitmapBundle NewConnectionPicture();
wxBitmapBundle NewTablePicture();
wxBitmapBundle NewSqlFilePicture();
