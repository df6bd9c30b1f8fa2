/*
 * Lets the user design a new table: its columns are entered one at a time in a second dialog and
 * kept in a list, from which OK builds the create statement. The list control is the only store of
 * the columns, so Rows reads its cells back when the statement is needed. A column travels through
 * the public strings of CNewColumnDlg, which are set before RunModal, copied to the fields when
 * the dialog opens and used by the caller only after OK. Text is UTF-8 in the members and wxString
 * in the controls.
 */
#include "dialogs/new_table_dlg.h"

#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include "dialogs/help_window.h"
#include "text/strings.h"

using dialogs::ControlKind;

namespace {

// The four fields stand 17 units apart (y 43, 60, 77, 94), each label 2 units below the top of its
// field. The table is built on the first call and shared by later dialogs.
const std::vector<dialogs::ControlTemplate>& ColumnTemplate() {
    static const std::vector<dialogs::ControlTemplate> table = {
        {ControlKind::DefaultButton, dialogs::kIdOk, text::common::kOk, 129, 7, 50, 14},
        {ControlKind::Button, dialogs::kIdCancel, text::common::kCancel, 129, 24, 50, 14},
        {ControlKind::Label, wxID_ANY, text::new_table::kColumnPrompt, 7, 7, 115, 18},
        {ControlKind::GroupBox, wxID_ANY, text::new_table::kColumnDetailsLabel, 7, 30, 115, 85},
        {ControlKind::Label, wxID_ANY, text::new_table::kNameLabel, 13, 45, 40, 9},
        {ControlKind::Edit, CNewColumnDlg::IDC_COLUMN_NAME, "", 55, 43, 61, 12},
        {ControlKind::Label, wxID_ANY, text::new_table::kTypeLabel, 13, 62, 40, 9},
        {ControlKind::Edit, CNewColumnDlg::IDC_COLUMN_TYPE, "", 55, 60, 61, 12},
        {ControlKind::Label, wxID_ANY, text::new_table::kSizeLabel, 13, 79, 40, 9},
        {ControlKind::Edit, CNewColumnDlg::IDC_COLUMN_SIZE, "", 55, 77, 61, 12},
        {ControlKind::Label, wxID_ANY, text::new_table::kConstraintLabel, 13, 96, 40, 9},
        {ControlKind::Edit, CNewColumnDlg::IDC_COLUMN_CONSTRAINT, "", 55, 94, 61, 12},
        {ControlKind::Button, CNewColumnDlg::ID_HELP_BUTTON, text::common::kHelp, 129, 41, 50, 14},
    };
    return table;
}

// The controls created before the column list. The group box spans y 44 to 172, so the list (y 74
// to 166) lies within it.
const std::vector<dialogs::ControlTemplate>& TableTemplate() {
    static const std::vector<dialogs::ControlTemplate> table = {
        {ControlKind::DefaultButton, dialogs::kIdOk, text::common::kOk, 208, 7, 50, 14},
        {ControlKind::Button, dialogs::kIdCancel, text::common::kCancel, 208, 24, 50, 14},
        {ControlKind::Label, wxID_ANY, text::new_table::kIntroduction, 7, 7, 195, 34},
        {ControlKind::GroupBox, wxID_ANY, text::new_table::kTableDetailsLabel, 7, 44, 251, 128},
    };
    return table;
}

// The controls created after the column list, which has no entry in either table.
const std::vector<dialogs::ControlTemplate>& TableTemplateRest() {
    static const std::vector<dialogs::ControlTemplate> table = {
        {ControlKind::Label, wxID_ANY, text::new_table::kTableNameLabel, 14, 58, 50, 9},
        {ControlKind::Edit, CNewTableDlg::IDC_TABLE_NAME, "", 66, 56, 130, 12},
        {ControlKind::Button, CNewTableDlg::ID_ADD, text::new_table::kAdd, 201, 74, 50, 14},
        {ControlKind::Button, CNewTableDlg::ID_EDIT, text::common::kEdit, 201, 91, 50, 14},
        {ControlKind::Button, CNewTableDlg::ID_DELETE, text::new_table::kDelete, 201, 108, 50, 14},
        {ControlKind::Label, wxID_ANY, text::new_table::kUnsupportedTypeNote, 7, 177, 251, 18},
        {ControlKind::CheckBox, CNewTableDlg::IDC_EXECUTE_AFTER_CREATE,
         text::new_table::kExecuteAfterCreate, 7, 201, 200, 10},
    };
    return table;
}

}  // namespace

// ---- New column ----

CNewColumnDlg::CNewColumnDlg(wxWindow* parent, std::function<void(int)> showHelp)
    : TemplateDialog(parent, text::new_table::kNewColumnCaption, 186, 122),
      m_showHelp(showHelp ? std::move(showHelp) : HelpOfParent(parent)) {
    // Creates the controls, so it must come before the lookup of the name field.
    Build(ColumnTemplate());
    // The fields take what is typed or pasted, whatever its length: OK refuses a text over
    // its limit with a word instead of the field dropping it without one.
    m_pNameEdit = ControlAs<wxTextCtrl>(IDC_COLUMN_NAME);
    Bind(wxEVT_INIT_DIALOG, &CNewColumnDlg::OnInitDialog, this);
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            if (m_showHelp) m_showHelp(kHelpTopic);
        },
        WindowId(ID_HELP_BUTTON));
}

// The event is not skipped, so the default handler of wxWidgets, which would fill the fields, does
// not run and the call is made here. isEdit changes the title alone and is read only now, which
// lets callers set it after construction.
void CNewColumnDlg::OnInitDialog(wxInitDialogEvent&) {
    if (isEdit == 1) SetTitle(text::new_table::kEditColumnCaption);
    TransferDataToWindow();
    m_pNameEdit->SetFocus();
}

// ChangeValue, unlike SetValue, sends no wxEVT_TEXT, so filling the fields does not look like
// typing.
bool CNewColumnDlg::TransferDataToWindow() {
    m_pNameEdit->ChangeValue(FromUtf8(name));
    ControlAs<wxTextCtrl>(IDC_COLUMN_TYPE)->ChangeValue(FromUtf8(type));
    ControlAs<wxTextCtrl>(IDC_COLUMN_SIZE)->ChangeValue(FromUtf8(size));
    ControlAs<wxTextCtrl>(IDC_COLUMN_CONSTRAINT)->ChangeValue(FromUtf8(constraint));
    return true;
}

bool CNewColumnDlg::TransferDataFromWindow() {
    // Checked in the fields' order on the window; the first one over its limit keeps the
    // dialog open.
    struct Field {
        int id;
        std::size_t limit;
        std::string* member;
    };
    const Field fields[] = {
        {IDC_COLUMN_NAME, kNameLimit, &name},
        {IDC_COLUMN_TYPE, kTypeLimit, &type},
        {IDC_COLUMN_SIZE, kSizeLimit, &size},
        {IDC_COLUMN_CONSTRAINT, kConstraintLimit, &constraint},
    };
    // Every length is checked before anything is stored. If the name fits but the type is over its
    // limit of 20, the focus goes to the type and the name member keeps its old value too.
    for (const Field& f : fields) {
        wxTextCtrl* edit = ControlAs<wxTextCtrl>(f.id);
        if (!CheckLength(edit->GetValue(), f.limit)) {
            edit->SetFocus();
            return false;
        }
    }
    for (const Field& f : fields) *f.member = ToUtf8(ControlAs<wxTextCtrl>(f.id)->GetValue());
    return true;
}

// ---- New table ----

CNewTableDlg::CNewTableDlg(wxWindow* parent, std::function<void(int)> showHelp)
    : TemplateDialog(parent, text::new_table::kNewTableCaption, 265, 221),
      m_showHelp(showHelp ? std::move(showHelp) : HelpOfParent(parent)) {
    Build(TableTemplate());
    // Created between the two tables because Tab follows the order of creation: from Cancel to the
    // list, then to the table name. Its right edge, 14 + 182 = 196, leaves 5 units before the
    // buttons at 201. Single selection is what lets OnEdit and OnDelete work on one row.
    m_pColumnList =
        new wxListCtrl(this, IDC_COLUMN_LIST, ConvertDialogToPixels(wxPoint(14, 74)),
                       ConvertDialogToPixels(wxSize(182, 92)),
                       wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_NO_SORT_HEADER | wxBORDER_SUNKEN);
    Build(TableTemplateRest());
    m_pTableNameEdit = ControlAs<wxTextCtrl>(IDC_TABLE_NAME);
    Bind(wxEVT_INIT_DIALOG, &CNewTableDlg::OnInitDialog, this);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnAdd(); }, ID_ADD);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnEdit(); }, ID_EDIT);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnDelete(); }, ID_DELETE);
}

void CNewTableDlg::OnInitDialog(wxInitDialogEvent&) {
    const char* const headings[] = {text::new_table::kFieldNameColumn, text::common::kTypeColumn,
                                    text::common::kSizeColumn, text::new_table::kConstraintsColumn};
    // Showing the same dialog object again must not add the four headings a second time.
    if (m_pColumnList->GetColumnCount() == 0) {
        for (int i = 0; i < 4; ++i) {
            m_pColumnList->InsertColumn(i, headings[i], wxLIST_FORMAT_LEFT, 100);
        }
    }
    TransferDataToWindow();
    m_pTableNameEdit->SetFocus();
}

// The rows are not touched here, since no member holds a copy of them. Only the value 1 ticks the
// box.
bool CNewTableDlg::TransferDataToWindow() {
    m_pTableNameEdit->ChangeValue(FromUtf8(tableName));
    ControlAs<wxCheckBox>(IDC_EXECUTE_AFTER_CREATE)->SetValue(executeAfterCreate == 1);
    return true;
}

bool CNewTableDlg::TransferDataFromWindow() {
    tableName = ToUtf8(m_pTableNameEdit->GetValue());
    executeAfterCreate = ControlAs<wxCheckBox>(IDC_EXECUTE_AFTER_CREATE)->GetValue() ? 1 : 0;
    // Built after the table name has been read, and from the rows as they stand now, so each OK
    // replaces the whole statement.
    statement = authoring::BuildCreateTableStatement(tableName, Rows());
    return true;
}

// An empty list gives an empty vector. The cells are taken in the order name, type, size,
// constraint.
std::vector<authoring::ColumnDefinition> CNewTableDlg::Rows() const {
    std::vector<authoring::ColumnDefinition> rows;
    const int count = m_pColumnList->GetItemCount();
    for (int i = 0; i < count; ++i) {
        rows.push_back(
            {ToUtf8(m_pColumnList->GetItemText(i, 0)), ToUtf8(m_pColumnList->GetItemText(i, 1)),
             ToUtf8(m_pColumnList->GetItemText(i, 2)), ToUtf8(m_pColumnList->GetItemText(i, 3))});
    }
    return rows;
}

// The row must already exist, as SetItem fills cells but adds no row. The cell numbers have to
// agree with the headings and with the reads in Rows and OnEdit.
void CNewTableDlg::SetRow(long row, const CNewColumnDlg& column) {
    m_pColumnList->SetItem(row, 0, FromUtf8(column.name));
    m_pColumnList->SetItem(row, 1, FromUtf8(column.type));
    m_pColumnList->SetItem(row, 2, FromUtf8(column.size));
    m_pColumnList->SetItem(row, 3, FromUtf8(column.constraint));
}

void CNewTableDlg::OnAdd() {
    CNewColumnDlg column(this, m_showHelp);
    column.isEdit = 0;
    // Leaving here on Cancel, before the insertion, keeps an empty row out of the list.
    if (column.RunModal() != dialogs::kIdOk) return;
    // Inserting at the item count appends: with three rows the new one gets index 3. Its first
    // cell starts empty and is filled by SetRow.
    const long row = m_pColumnList->InsertItem(m_pColumnList->GetItemCount(), wxString());
    SetRow(row, column);
}

void CNewTableDlg::OnEdit() {
    // Gives -1 when no row is selected, and then nothing happens.
    const long row = m_pColumnList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (row < 0) return;
    CNewColumnDlg column(this, m_showHelp);
    // The old texts go in before RunModal, because the dialog copies them to its fields as it
    // opens. The row itself changes only after OK.
    column.name = ToUtf8(m_pColumnList->GetItemText(row, 0));
    column.type = ToUtf8(m_pColumnList->GetItemText(row, 1));
    column.size = ToUtf8(m_pColumnList->GetItemText(row, 2));
    column.constraint = ToUtf8(m_pColumnList->GetItemText(row, 3));
    column.isEdit = 1;
    if (column.RunModal() != dialogs::kIdOk) return;
    SetRow(row, column);
}

// The rows below move up by one, so a row index must not be kept across this call.
void CNewTableDlg::OnDelete() {
    const long row = m_pColumnList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (row >= 0) m_pColumnList->DeleteItem(row);
}
