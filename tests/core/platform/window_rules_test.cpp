// The main window's toolkit-free rules: layout rectangles, history order, table filter, the
// tree refresh trigger and the clock.
#include "platform/window_rules.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "platform/clock.h"
#include "session/connection_string.h"

using window_rules::Rect;

// Rectangles are left, top, width, height. At height 400 the result list starts at 140 and is 400
// - 240 = 160 high; the information box keeps 10 free below it.
TEST(LayoutRule, ViewControlsFollowTheClientArea) {
    const auto l = window_rules::ComputeLayout(480, 400, 5, 234);
    EXPECT_EQ(l.sqlEditor, (Rect{5, 20, 470, 90}));
    EXPECT_EQ(l.resultList, (Rect{5, 140, 470, 160}));
    EXPECT_EQ(l.resultText, l.resultList);
    EXPECT_EQ(l.infoLabel, (Rect{5, 315, 135, 15}));
    EXPECT_EQ(l.infoBox, (Rect{5, 335, 470, 55}));
    EXPECT_EQ(l.infoBox.top + l.infoBox.height, 400 - 10);
    EXPECT_EQ(l.tableTree, (Rect{5, 20, 229, 220}));
    EXPECT_EQ(l.tableInfo, (Rect{5, 270, 229, 134}));
}

// The result list is H - 240 high and the table information H - 266. Neither is clamped, so small
// windows give negative heights: H = 200 gives -40 and -66. The list's bottom edge stays at H -
// 100 even then.
TEST(LayoutRule, HeightsOfTheDocumentedExamples) {
    struct Case {
        int H;
        int resultHeight;
        int tableInfoHeight;
    };
    for (const Case& c :
         {Case{300, 60, 34}, Case{240, 0, -26}, Case{200, -40, -66}, Case{1000, 760, 734}}) {
        const auto l = window_rules::ComputeLayout(400, c.H, 5, 234);
        EXPECT_EQ(l.resultList.height, c.resultHeight) << c.H;
        EXPECT_EQ(l.tableInfo.height, c.tableInfoHeight) << c.H;
        EXPECT_EQ(l.resultList.top + l.resultList.height, c.H - 100) << c.H;
    }
}

// The margin moves only the left edge; the right side keeps a fixed 5. The editor is 300 - 12 - 5
// = 283 wide, the label ends at 140 (140 - 12 = 128), and the tree is 200 - 5 = 195 wide whatever
// the margin.
TEST(LayoutRule, MarginsMoveTheEdges) {
    const auto l = window_rules::ComputeLayout(300, 300, 12, 200);
    EXPECT_EQ(l.sqlEditor, (Rect{12, 20, 283, 90}));
    EXPECT_EQ(l.infoLabel.width, 128);
    EXPECT_EQ(l.tableTree.width, 195);
    EXPECT_EQ(l.tableInfo.width, 195);
}

TEST(HistoryOrder, SortedWithoutRegardToCaseDuplicatesExact) {
    std::vector<std::string> entries;
    // The exact search must come first, because the insert position alone does not reject
    // duplicates.
    auto add = [&](const std::string& s) {
        if (window_rules::FindExactEntry(entries, s) >= 0) return;
        entries.insert(entries.begin() + window_rules::SortedInsertPosition(entries, s), s);
    };
    // Eight statements leave six entries, as two are exact repeats. "Select * from orders" differs
    // only in case, so it is kept and goes after the equal entry already there.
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

// The result is the index or -1; case and a trailing blank both make a different entry.
TEST(HistoryOrder, FindExactEntryIsCaseSensitive) {
    const std::vector<std::string> entries = {"select 1", "SELECT 2"};
    EXPECT_EQ(window_rules::FindExactEntry(entries, "select 1"), 0);
    EXPECT_EQ(window_rules::FindExactEntry(entries, "SELECT 2"), 1);
    EXPECT_EQ(window_rules::FindExactEntry(entries, "select 2"), -1);
    EXPECT_EQ(window_rules::FindExactEntry(entries, "select 1 "), -1);
}

// Only the sign of the result matters, and a prefix sorts before the longer text.
TEST(HistoryOrder, CompareNoCaseOnBytes) {
    EXPECT_EQ(ado::CompareNoCase("abc", "ABC"), 0);
    EXPECT_LT(ado::CompareNoCase("ab", "abc"), 0);
    EXPECT_GT(ado::CompareNoCase("b", "A"), 0);
    // Letters compare as their lower case: '_' (0x5F) sorts after "Z" in bytes but before it
    // here.
    EXPECT_GT(ado::CompareNoCase("Z", "_"), 0);
    EXPECT_LT(ado::CompareNoCase("z", "{"), 0);
}

// The whole type must match apart from case, so neither "TABLES" nor "SYSTEM TABLE" passes.
TEST(TableFilter, OnlyTablesInAnyCase) {
    struct Case {
        const char* type;
        bool table;
    };
    for (const Case& c : {Case{"TABLE", true}, Case{"table", true}, Case{"Table", true},
                          Case{"VIEW", false}, Case{"SYSTEM TABLE", false}, Case{"", false},
                          Case{"TABLES", false}, Case{"SYNONYM", false}}) {
        EXPECT_EQ(window_rules::IsTableType(c.type), c.table) << c.type;
    }
}

// The words are found anywhere in the statement, even inside others: "created" and "airdrops" both
// ask for a refresh. Capitals do not match.
TEST(TreeRefresh, CreateOrDropInLowerCaseOnly) {
    struct Case {
        const char* statement;
        bool refresh;
    };
    for (const Case& c :
         {Case{"create table t (a int)", true}, Case{"CREATE TABLE t (a int)", false},
          Case{"drop table t", true}, Case{"DROP TABLE t", false},
          Case{"select created from t", true}, Case{"select * from airdrops", true},
          Case{"insert into t values (1)", false}, Case{"", false}}) {
        EXPECT_EQ(window_rules::MayChangeTables(c.statement), c.refresh) << c.statement;
    }
}

TEST(Clock, FixedTimeAndTwelveHourForm) {
    // Fixes the zone so that the expected texts hold on any machine; it stays set for the rest of
    // the process.
    setenv("TZ", "UTC", 1);
    tzset();
    platform::SetFixedClock(13 * 3600 + 5 * 60 + 9);  // 13:05:09 UTC on the first day
    EXPECT_EQ(platform::NowSeconds(), 13 * 3600 + 5 * 60 + 9);
    EXPECT_EQ(platform::FormatClockTime(platform::NowSeconds()), "01:05:09");
    // Midnight shows as 12, not 00, and the text carries no morning or afternoon mark.
    EXPECT_EQ(platform::FormatClockTime(0), "12:00:00");
    EXPECT_EQ(platform::FormatClockTime(11 * 3600 + 59 * 60 + 59), "11:59:59");
    // Gives the real clock back, which also keeps the fixed time from reaching later cases.
    platform::SetFixedClock(std::nullopt);
    const auto now = static_cast<std::int64_t>(std::time(nullptr));
    // The two clock readings can fall in different seconds, hence the tolerance.
    EXPECT_LE(std::llabs(platform::NowSeconds() - now), 2);
}
