/*
 * Offers five radio buttons and turns the checked one into a SaveItemKind. The constructor builds
 * the controls from a table, the init event checks the first button, and the transfer back stores
 * the choice in selectedItem, which the caller reads after OK.
 */
#include "dialogs/save_item_dlg.h"

#include <wx/radiobut.h>

#include "text/strings.h"

using dialogs::ControlKind;

namespace {

const std::vector<dialogs::ControlTemplate>& Template() {
    using D = CSaveItemDlg;
    // The rows run down the screen 12 units apart, but the IDs do not follow that order: 1054
    // stands at y 17, above 1053 at y 29. Go by the ID names, not by their numbers.
    static const std::vector<dialogs::ControlTemplate> table = {
        {ControlKind::RadioGroupStart, D::IDC_CONNECTION, text::save_item::kCurrentConnection, 7, 5,
         110, 10},
        {ControlKind::RadioButton, D::IDC_LAST_QUERY, text::common::kLastExecutedQuery, 7, 17, 110,
         10},
        {ControlKind::RadioButton, D::IDC_ALL_QUERIES, text::save_item::kAllQueries, 7, 29, 110,
         10},
        {ControlKind::RadioButton, D::IDC_TABLE_STRUCTURE, text::save_item::kCurrentTableStructure,
         7, 41, 110, 10},
        {ControlKind::RadioButton, D::IDC_ALL_TABLE_STRUCTURES,
         text::save_item::kAllTableStructures, 7, 53, 110, 10},
        {ControlKind::DefaultButton, dialogs::kIdOk, text::common::kOk, 129, 7, 50, 14},
        {ControlKind::Button, dialogs::kIdCancel, text::common::kCancel, 129, 25, 50, 14},
    };
    return table;
}

}  // namespace

CSaveItemDlg::CSaveItemDlg(wxWindow* parent)
    : TemplateDialog(parent, text::save_item::kCaption, 186, 66) {
    // A caption without a system menu.
    SetWindowStyleFlag(GetWindowStyleFlag() & ~(wxSYSTEM_MENU | wxCLOSE_BOX));
    Build(Template());
    Bind(wxEVT_INIT_DIALOG, &CSaveItemDlg::OnInitDialog, this);
}

void CSaveItemDlg::OnInitDialog(wxInitDialogEvent&) { TransferDataToWindow(); }

// Opens on the connection button whatever selectedItem holds, so a value set beforehand is not
// shown.
bool CSaveItemDlg::TransferDataToWindow() {
    ControlAs<wxRadioButton>(IDC_CONNECTION)->SetValue(true);
    return true;
}

bool CSaveItemDlg::TransferDataFromWindow() {
    // In this order, the last checked one wins.
    const std::pair<int, SaveItemKind> buttons[] = {
        {IDC_CONNECTION, SaveItemKind::Connection},
        {IDC_LAST_QUERY, SaveItemKind::LastQuery},
        {IDC_ALL_QUERIES, SaveItemKind::AllQueries},
        {IDC_TABLE_STRUCTURE, SaveItemKind::TableStructure},
        {IDC_ALL_TABLE_STRUCTURES, SaveItemKind::AllTableStructures},
    };
    for (auto [id, kind] : buttons) {
        // With no button checked selectedItem keeps its earlier value.
        if (ControlAs<wxRadioButton>(id)->GetValue()) selectedItem = kind;
    }
    return true;
}
