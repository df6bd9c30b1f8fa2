// The history list's order: sorted without regard to case, duplicates only when exact.
#include "files/history_order.h"

#include <gtest/gtest.h>

// Builds a history list one statement at a time, the way a sorted list without exact repeats has
// to be built: look for the entry first, then ask for its position and insert it there. Eight
// statements go in and six stay.
TEST(HistoryOrder, SortedWithoutRegardToCaseDuplicatesExact) {
    std::vector<std::string> entries;
    auto add = [&](const std::string& s) {
        if (history_order::FindExactEntry(entries, s) >= 0) return;
        // The position comes after entries that are equal but for case, so "Select * from orders"
        // lands behind the earlier "select * from orders".
        entries.insert(entries.begin() + history_order::SortedInsertPosition(entries, s), s);
    };
    for (const char* s :
         {"select * from orders", "SELECT * FROM b", "select * from a", "Select * from orders",
          "select * from orders", "", "delete from a", "select * from a"}) {
        add(s);
    }
    const std::vector<std::string> expected = {
        "",
        "delete from a",
        "select * from a",
        "SELECT * FROM b",
        "select * from orders",
        "Select * from orders",
    };
    EXPECT_EQ(entries, expected);
}

TEST(HistoryOrder, FindExactEntryIsCaseSensitive) {
    const std::vector<std::string> entries = {"select 1", "SELECT 2"};
    EXPECT_EQ(history_order::FindExactEntry(entries, "select 1"), 0);
    EXPECT_EQ(history_order::FindExactEntry(entries, "SELECT 2"), 1);
    EXPECT_EQ(history_order::FindExactEntry(entries, "select 2"), -1);
    // One trailing blank makes a different entry.
    EXPECT_EQ(history_order::FindExactEntry(entries, "select 1 "), -1);
}
