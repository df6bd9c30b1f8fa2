// "Save Item" (dialog 157): which of the five things of the Save menu the Save command saves.
#pragma once

#include "dialogs/dialog_template.h"
#include "files/save_item.h"

class CSaveItemDlg : public dialogs::TemplateDialog {
  public:
    enum {
        IDC_CONNECTION = 1052,
        IDC_ALL_QUERIES = 1053,
        IDC_LAST_QUERY = 1054,
        IDC_TABLE_STRUCTURE = 1055,
        IDC_ALL_TABLE_STRUCTURES = 1056,
    };

    explicit CSaveItemDlg(wxWindow* parent = nullptr);

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    SaveItemKind selectedItem = SaveItemKind::Connection;

  private:
    void OnInitDialog(wxInitDialogEvent& event);
};
