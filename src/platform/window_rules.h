// The decisions of the main window that hold no window code: where the view's and the
// structure bar's controls go, how the history list is ordered, and which schema rows are
// tables.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace window_rules {

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Rect&) const = default;
};

// The rectangles, in pixels, of the controls the frame moves on every size change. W and H
// are the view's client size; the two structure bar controls also take the view's height.
struct MainLayout {
    Rect sqlEditor;   // 1000
    Rect resultList;  // 1002
    Rect resultText;  // 1051, always the result list's rectangle
    Rect infoLabel;   // 1022
    Rect infoBox;     // 1004
    Rect tableInfo;   // 1025
    Rect tableTree;   // 1024
};

MainLayout ComputeLayout(int W, int H, int leftMargin, int structureBarRight);

// The history list keeps its entries in alphabetical order without regard to letter case
// (ado::CompareNoCase); a statement is a duplicate only when an entry equals it exactly.
// Index of the first entry exactly equal to `statement`, or -1.
int FindExactEntry(const std::vector<std::string>& entries, std::string_view statement);
// Where `statement` goes in the sorted entries: after every entry that does not sort above it.
int SortedInsertPosition(const std::vector<std::string>& entries, std::string_view statement);

// True when a schema row's TABLE_TYPE names a plain table ("TABLE" in any letter case).
bool IsTableType(std::string_view type);

// True when an executed statement may have created or dropped a table: it contains "create"
// or "drop", letter case significant.
bool MayChangeTables(std::string_view statement);

}  // namespace window_rules
