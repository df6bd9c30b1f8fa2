/*
 * Works out the main window's layout and answers small questions about lists, table types and
 * statements. The functions keep no state and touch no window; they work from their arguments
 * alone.
 */
#include "platform/window_rules.h"

#include "session/connection_string.h"

namespace window_rules {

MainLayout ComputeLayout(int W, int H, int leftMargin, int structureBarRight) {
    MainLayout l;
    // Leaves 5 units free at the right: W = 800 and a margin of 200 give a width of 595, which
    // ends at 795.
    const int viewWidth = W - 5 - leftMargin;
    l.sqlEditor = {leftMargin, 20, viewWidth, 90};
    l.resultList = {leftMargin, 140, viewWidth, H - 240};
    // List and text get the same place, so a change to one rectangle carries over to the other.
    l.resultText = l.resultList;
    l.infoLabel = {leftMargin, H - 85, 140 - leftMargin, 15};
    l.infoBox = {leftMargin, H - 65, viewWidth, 55};
    l.tableInfo = {5, 270, structureBarRight - 5, H - 266};
    l.tableTree = {5, 20, structureBarRight - 5, 220};
    return l;
}

int FindExactEntry(const std::vector<std::string>& entries, std::string_view statement) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // An exact match, case included, unlike the comparison in SortedInsertPosition; the first
        // one found wins.
        if (entries[i] == statement) return static_cast<int>(i);
    }
    return -1;
}

int SortedInsertPosition(const std::vector<std::string>& entries, std::string_view statement) {
    // Entries are kept sorted, so a binary search finds the place; equal ones keep the order
    // in which they arrived.
    std::size_t lo = 0;
    std::size_t hi = entries.size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        // "<=" steps past equal entries, so a new "b" in a, b, b, c gets position 3, behind the
        // others.
        if (ado::CompareNoCase(entries[mid], statement) <= 0) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return static_cast<int>(lo);
}

bool IsTableType(std::string_view type) { return ado::EqualsNoCase(type, "TABLE"); }

bool MayChangeTables(std::string_view statement) {
    return statement.find("create") != std::string_view::npos ||
           statement.find("drop") != std::string_view::npos;
}

}  // namespace window_rules
