#include "schema/structure_bar.h"

#include <wx/imaglist.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <exception>

#include "frame/dialog_units.h"
#include "schema/table_types.h"
#include "query/type_names.h"
#include "resources/command_table.h"
#include "resources/pictures.h"

CStructureBar::CStructureBar(wxWindow* parent)
    : wxPanel(parent, resources::ID_STRUCTURE_BAR, wxDefaultPosition, DialogSizeToPixels(157, 264),
              wxTAB_TRAVERSAL) {
    using namespace resources;
    m_pTree = new wxTreeCtrl(this, IDC_TABLE_TREE, DialogUnitsToPixels(4, 13),
                             DialogSizeToPixels(103, 136),
                             wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_SINGLE | wxBORDER_SUNKEN);
    new wxStaticText(this, wxID_ANY, "Database sturcture : ", DialogUnitsToPixels(3, 3));
    new wxStaticText(this, wxID_ANY, "Table level information : ", DialogUnitsToPixels(3, 155));
    m_pTableInfo = new wxListCtrl(this, IDC_TABLE_INFO, DialogUnitsToPixels(4, 166),
                                  DialogSizeToPixels(103, 91), wxLC_REPORT | wxBORDER_SUNKEN);

    m_pImages = new wxImageList(16, 16, true, 1);
    m_pImages->Add(ServerCabinetPicture());
    m_pImages->Add(TablePicture());
    m_pTree->SetImageList(m_pImages);
    m_pTree->AddRoot(kTreeRootText, 0, 0);

    // Inserted at position 0 in turn, so they read Field, Type, Size.
    for (const char* heading : {"Size", "Type", "Field"}) {
        m_pTableInfo->InsertColumn(0, heading, wxLIST_FORMAT_CENTRE, 75);
    }
    m_pTableInfo->SetSingleStyle(wxLC_HRULES, true);
    m_pTableInfo->SetSingleStyle(wxLC_VRULES, true);
}

CStructureBar::~CStructureBar() {
    m_pTree->SetImageList(nullptr);
    delete m_pImages;
}

int FillTableTree(wxTreeCtrl& tree, ado::Connection& connection, std::string& failure) {
    wxBusyCursor busy;
    failure.clear();
    tree.DeleteAllItems();
    const wxTreeItemId root = tree.AddRoot(kTreeRootText, 0, 0);
    try {
        ado::RecordsetPtr tables = connection.OpenSchema(ado::adSchemaTables);
        while (!tables->IsEOF()) {
            const std::string type = tables->Collect("TABLE_TYPE").ToText();
            const std::string name = tables->Collect("TABLE_NAME").ToText();
            if (IsTableType(type)) {
                tree.InsertItem(root, 0, wxString::FromUTF8(name), 1, 1);
            }
            tables->MoveNext();
        }
        tables->Close();
    } catch (const ado::DataAccessError& error) {
        failure = error.Description().empty() ? error.Message() : error.Description();
    } catch (const std::exception& error) {
        failure = error.what();
    }
    tree.Expand(root);
    return 1;
}

void ClearTableTree(wxTreeCtrl& tree) {
    const unsigned count = tree.GetCount();
    if (count <= 1) return;
    const wxTreeItemId root = tree.GetRootItem();
    for (unsigned i = 1; i < count; ++i) {
        wxTreeItemIdValue cookie;
        const wxTreeItemId first = tree.GetFirstChild(root, cookie);
        if (!first.IsOk()) break;
        tree.Delete(first);
    }
}

int FillTableInfo(wxListCtrl& list, ado::Connection& connection, const std::string& table) {
    try {
        ado::RecordsetPtr columns = connection.Execute(table, nullptr, ado::adCmdTable);
        ado::Fields fields = columns->GetFields();
        const long n = fields.Count();
        list.DeleteAllItems();
        for (long i = 0; i < n; ++i) {
            const ado::Field field = fields.Item(i);
            const std::string name = field.Name();
            const int type = field.Type();
            const long size = field.DefinedSize();
            list.InsertItem(i, wxString::FromUTF8(name));
            list.SetItem(i, 1, wxString::FromUTF8(GetTypeName(type)));
            list.SetItem(i, 2, wxString::Format("%ld", size));
        }
        columns->Close();
        return 1;
    } catch (const ado::DataAccessError&) {
        return 0;
    } catch (const std::exception&) {
        return 0;
    }
}

void FillColumnList(wxListCtrl& list, const std::vector<ColumnDesc>& columns) {
    for (std::size_t j = 0; j < columns.size(); ++j) {
        const long row = list.InsertItem(static_cast<long>(j), wxString::FromUTF8(columns[j].name));
        list.SetItem(row, 1, wxString::FromUTF8(columns[j].type));
        list.SetItem(row, 2, wxString::FromUTF8(columns[j].size));
    }
}
