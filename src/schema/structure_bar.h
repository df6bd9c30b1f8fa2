// The database structure bar (DIALOG 103): the table tree 1024 and the table information list
// 1025, and how they are filled from the session's connection.
#pragma once

#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/treectrl.h>

#include <string>
#include <vector>

#include "ado/ado.h"
#include "query/query_runner.h"
#include "session/catalog.h"
#include "text/strings.h"

class wxImageList;

// The root item's text; an item with exactly this text counts as the root.
inline constexpr const char* kTreeRootText = text::structure_bar::kTreeRootText;

class CStructureBar final : public wxPanel {
  public:
    explicit CStructureBar(wxWindow* parent);
    ~CStructureBar() override;

    wxTreeCtrl* Tree() const { return m_pTree; }
    wxListCtrl* TableInfo() const { return m_pTableInfo; }

  private:
    wxTreeCtrl* m_pTree;
    wxListCtrl* m_pTableInfo;
};

// Rebuilds the tree: the root, then one item per row of type "TABLE" (any letter case), each
// put first, so the tables read in the reverse of the schema's order; the root is expanded.
// A failing schema query or row ends the fill with the root and the tables read so far, and
// its description in `failure`. Returns 1.
int FillTableTree(wxTreeCtrl& tree, ado::Connection& connection, std::string& failure);

// The same from names read before (ReadTableNames).
void ShowTableTree(wxTreeCtrl& tree, const TableNames& tables);

// Cuts the tree back to its root.
void ClearTableTree(wxTreeCtrl& tree);

// The columns read before (ReadTableColumns) in the information list: 1 when filled; 0 after
// a failure, which leaves the list empty, never with the columns of another table. The caller
// tells the user why (TableColumns::failure).
int ShowTableInfo(wxListCtrl& list, const TableColumns& columns);

// One row per column description: name, type name, size.
void FillColumnList(wxListCtrl& list, const std::vector<ColumnDesc>& columns);
