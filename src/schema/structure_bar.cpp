/*
 * Builds the panel that shows a data source's tables in a tree and one table's columns in a list
 * below it, and fills both controls. FillTableTree reads the names through the connection and
 * hands them to ShowTableTree; ShowTableInfo takes columns already read and passes them to
 * FillColumnList. The fill functions depend on the image order and the column order that the
 * constructor sets up.
 */
#include "schema/structure_bar.h"

#include <wx/imaglist.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <exception>

#include "query/cell_text.h"
#include "query/type_names.h"
#include "resources/command_table.h"
#include "resources/dialog_units.h"
#include "resources/pictures.h"
#include "session/catalog.h"
#include "text/strings.h"

CStructureBar::CStructureBar(wxWindow* parent)
    : wxPanel(parent, resources::ID_STRUCTURE_BAR, wxDefaultPosition, DialogSizeToPixels(157, 264),
              wxTAB_TRAVERSAL) {
    using namespace resources;
    m_pTree = new wxTreeCtrl(this, IDC_TABLE_TREE, DialogUnitsToPixels(4, 13),
                             DialogSizeToPixels(103, 136),
                             wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_SINGLE | wxBORDER_SUNKEN);
    new wxStaticText(this, wxID_ANY, text::structure_bar::kDatabaseStructureLabel,
                     DialogUnitsToPixels(3, 3));
    new wxStaticText(this, wxID_ANY, text::structure_bar::kTableLevelInformationLabel,
                     DialogUnitsToPixels(3, 155));
    m_pTableInfo = new wxListCtrl(this, IDC_TABLE_INFO, DialogUnitsToPixels(4, 166),
                                  DialogSizeToPixels(103, 91), wxLC_REPORT | wxBORDER_SUNKEN);

    // The tree takes the picture drawn for its screen's scale.
    wxVector<wxBitmapBundle> images;
    // The order fixes the image indexes used below and in ShowTableTree: 0 for the root, 1 for a
    // table.
    images.push_back(ServerCabinetPictures());
    images.push_back(TablePictures());
    m_pTree->SetImages(images);
    m_pTree->AddRoot(kTreeRootText, 0, 0);

    // Inserted at position 0 in turn, so they read Field, Type, Size.
    for (const char* heading : {text::common::kSizeColumn, text::common::kTypeColumn,
                                text::structure_bar::kFieldColumn}) {
        m_pTableInfo->InsertColumn(0, heading, wxLIST_FORMAT_CENTRE, 75);
    }
    m_pTableInfo->SetSingleStyle(wxLC_HRULES, true);
    m_pTableInfo->SetSingleStyle(wxLC_VRULES, true);
}

// Both controls are children of this panel, so wxWidgets destroys them with it.
CStructureBar::~CStructureBar() = default;

void ShowTableTree(wxTreeCtrl& tree, const TableNames& tables) {
    tree.DeleteAllItems();
    const wxTreeItemId root = tree.AddRoot(kTreeRootText, 0, 0);
    for (const std::string& name : tables.names) {
        // Position 0 puts each name above the earlier ones: A, B, C are shown as C, B, A.
        tree.InsertItem(root, 0, wxString::FromUTF8(name), 1, 1);
    }
    tree.Expand(root);
}

// Returns 1 even when the read failed, so only `failure` tells the caller.
int FillTableTree(wxTreeCtrl& tree, ado::Connection& connection, std::string& failure) {
    wxBusyCursor busy;
    const TableNames tables = ReadTableNames(connection);
    failure = tables.failure;
    ShowTableTree(tree, tables);
    return 1;
}

void ClearTableTree(wxTreeCtrl& tree) {
    const unsigned count = tree.GetCount();
    if (count <= 1) return;
    const wxTreeItemId root = tree.GetRootItem();
    // The count includes the root: 4 items give three passes, each deleting whichever child is
    // first by then.
    for (unsigned i = 1; i < count; ++i) {
        wxTreeItemIdValue cookie;
        const wxTreeItemId first = tree.GetFirstChild(root, cookie);
        if (!first.IsOk()) break;
        tree.Delete(first);
    }
}

int ShowTableInfo(wxListCtrl& list, const TableColumns& columns) {
    // Emptied whatever the read gave: after a failure the list must not go on showing the
    // columns of the table selected before.
    list.DeleteAllItems();
    // Runs whatever `ok` says, so the list stays empty after a failure only if `columns.columns`
    // is empty.
    FillColumnList(list, columns.columns);
    return columns.ok ? 1 : 0;
}

// Doesn't clear the list: rows go in from index 0, above any already there, so callers empty it
// first.
void FillColumnList(wxListCtrl& list, const std::vector<ColumnDesc>& columns) {
    for (std::size_t j = 0; j < columns.size(); ++j) {
        // A name of megabytes shows its start and an ellipsis.
        const long row = list.InsertItem(static_cast<long>(j),
                                         wxString::FromUTF8(ListShownText(columns[j].name)));
        list.SetItem(row, 1, wxString::FromUTF8(ListShownText(columns[j].type)));
        list.SetItem(row, 2, wxString::FromUTF8(columns[j].size));
    }
}
