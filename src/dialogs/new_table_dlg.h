// The table designer: "New table" (dialog 147) with its list of columns, and "New column"
// (dialog 148) in which one column is entered or changed.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "authoring/create_table.h"
#include "dialogs/dialog_template.h"

class wxListCtrl;
class wxTextCtrl;

class CNewColumnDlg : public dialogs::TemplateDialog {
  public:
    enum {
        IDC_COLUMN_NAME = 1037,
        IDC_COLUMN_TYPE = 1038,
        IDC_COLUMN_SIZE = 1039,
        IDC_COLUMN_CONSTRAINT = 1040,
        ID_HELP_BUTTON = 57670,
    };
    static constexpr int kHelpTopic = 2;
    static constexpr std::size_t kNameLimit = 255, kTypeLimit = 20, kSizeLimit = 20,
                                 kConstraintLimit = 255;

    explicit CNewColumnDlg(wxWindow* parent = nullptr, std::function<void(int)> showHelp = {});

    bool TransferDataToWindow() override;
    // Reads the four texts; false (the dialog stays open) when one is over its limit.
    bool TransferDataFromWindow() override;

    // Members, in their documented order.
    int isEdit = 0;
    wxTextCtrl* m_pNameEdit = nullptr;
    std::string constraint;
    std::string name;
    std::string size;
    std::string type;

  private:
    void OnInitDialog(wxInitDialogEvent& event);
    std::function<void(int)> m_showHelp;
};

class CNewTableDlg : public dialogs::TemplateDialog {
  public:
    enum {
        IDC_COLUMN_LIST = 1034,
        IDC_TABLE_NAME = 1035,
        IDC_EXECUTE_AFTER_CREATE = 1038,
        ID_ADD = 3,
        ID_EDIT = 4,
        ID_DELETE = 5,
    };

    explicit CNewTableDlg(wxWindow* parent = nullptr, std::function<void(int)> showHelp = {});

    bool TransferDataToWindow() override;
    // Reads the name and the box and builds `statement` from the rows in list order.
    bool TransferDataFromWindow() override;

    // The buttons' work.
    void OnAdd();
    void OnEdit();
    void OnDelete();

    // The rows of the list, in list order.
    std::vector<authoring::ColumnDefinition> Rows() const;

    // Members, in their documented order.
    std::string statement;
    wxTextCtrl* m_pTableNameEdit = nullptr;
    wxListCtrl* m_pColumnList = nullptr;
    std::string tableName;
    int executeAfterCreate = 0;

  private:
    void OnInitDialog(wxInitDialogEvent& event);
    void SetRow(long row, const CNewColumnDlg& column);
    std::function<void(int)> m_showHelp;
};
