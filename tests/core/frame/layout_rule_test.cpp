// The main window's layout rule: the rectangles of the controls for a client size.
#include "frame/layout_rule.h"

#include <gtest/gtest.h>

using frame_layout::Rect;

// Checks the rectangles ComputeLayout returns for a client width and height, a left edge and a
// split position: first a full layout, then heights alone, then other margins.
TEST(LayoutRule, ViewControlsFollowTheClientArea) {
    const auto l = frame_layout::ComputeLayout(480, 400, 5, 234);
    EXPECT_EQ(l.sqlEditor, (Rect{5, 20, 470, 90}));
    EXPECT_EQ(l.resultList, (Rect{5, 140, 470, 160}));
    EXPECT_EQ(l.resultText, l.resultList);
    EXPECT_EQ(l.infoLabel, (Rect{5, 315, 135, 15}));
    EXPECT_EQ(l.infoBox, (Rect{5, 335, 470, 55}));
    EXPECT_EQ(l.infoBox.top + l.infoBox.height, 400 - 10);
    EXPECT_EQ(l.tableTree, (Rect{5, 20, 229, 220}));
    EXPECT_EQ(l.tableInfo, (Rect{5, 270, 229, 134}));
}

TEST(LayoutRule, HeightsOfTheDocumentedExamples) {
    struct Case {
        int H;
        int resultHeight;
        int tableInfoHeight;
    };
    for (const Case& c :
         {Case{300, 60, 34}, Case{240, 0, -26}, Case{200, -40, -66}, Case{1000, 760, 734}}) {
        const auto l = frame_layout::ComputeLayout(400, c.H, 5, 234);
        // The list gets H - 240 and the table info H - 266, so H = 240 gives 0 and -26; small
        // windows yield negative heights, not clamped ones.
        EXPECT_EQ(l.resultList.height, c.resultHeight) << c.H;
        EXPECT_EQ(l.tableInfo.height, c.tableInfoHeight) << c.H;
        EXPECT_EQ(l.resultList.top + l.resultList.height, c.H - 100) << c.H;
    }
}

TEST(LayoutRule, MarginsMoveTheEdges) {
    const auto l = frame_layout::ComputeLayout(300, 300, 12, 200);
    // 283 is 300 less the left edge of 12 and 5 at the right.
    EXPECT_EQ(l.sqlEditor, (Rect{12, 20, 283, 90}));
    EXPECT_EQ(l.infoLabel.width, 128);
    EXPECT_EQ(l.tableTree.width, 195);
    EXPECT_EQ(l.tableInfo.width, 195);
}
