#include "query/cell_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Text(long row, long column) {
    return "r" + std::to_string(row) + "c" + std::to_string(column) +
           std::string(static_cast<std::size_t>((row * 7 + column) % 40), 'x');
}

// Enough rows to fill several blocks: every cell reads back after each growth step, and a row
// that did not fit the rest of a block moved whole into the next.
TEST(CellStore, KeepsEveryCellAcrossBlockGrowth) {
    CCellStore store;
    store.Reset(5);
    const long rows = 60000;  // about 5 MB of text
    for (long r = 0; r < rows; ++r) {
        store.StartRow();
        for (long c = 0; c < 5; ++c) store.AddCell(c, Text(r, c));
    }
    ASSERT_EQ(store.Rows(), rows);
    for (long r = 0; r < rows; ++r) {
        for (long c = 0; c < 5; ++c) ASSERT_EQ(store.Cell(r, c), Text(r, c)) << r << "," << c;
    }
}

TEST(CellStore, CellsLargerThanABlockAndEmptyCells) {
    CCellStore store;
    store.Reset(3);
    const std::string big(CCellStore::kBlockSize + 12345, 'B');
    const std::string half(CCellStore::kBlockSize / 2 + 7, 'h');
    store.StartRow();
    store.AddCell(0, half);
    store.AddCell(1, big);  // moves the row, with its first cell, into a block of its own
    store.AddCell(2, "");
    store.StartRow();
    store.AddCell(0, "a");
    store.AddCell(1, half);
    store.AddCell(2, half);  // does not fit the rest: the row moves
    EXPECT_EQ(store.Cell(0, 0), half);
    EXPECT_EQ(store.Cell(0, 1), big);
    EXPECT_EQ(store.Cell(0, 2), "");
    EXPECT_EQ(store.Cell(1, 0), "a");
    EXPECT_EQ(store.Cell(1, 1), half);
    EXPECT_EQ(store.Cell(1, 2), half);
}

// Ends are kept in 16 bits; a row longer than that keeps full ends, whether it outgrows them
// in its middle, at its first cell, or only by cells skipped after a long one.
TEST(CellStore, RowsLongerThanSixteenBitEnds) {
    const std::string a(30000, 'a'), b(30000, 'b'), c(10000, 'c'), big(70000, 'G');
    const std::vector<std::vector<std::string>> rows = {
        {"first", "1", "", "x"},
        {a, b, c, "tail"},  // passes 65535 bytes at its third cell
        {"after", "", "2", "y"},
        {big, "", "", "z"},  // wide from its first cell
        {a, b, "", std::string(6000, 'd')},
        {"last", "3", "4", "5"},
    };
    CCellStore store;
    store.Reset(4);
    for (const auto& row : rows) {
        store.StartRow();
        for (long col = 0; col < 4; ++col) {
            if (!row[col].empty()) store.AddCell(col, row[col]);  // empty ones are skipped
        }
    }
    for (long r = 0; r < static_cast<long>(rows.size()); ++r) {
        for (long col = 0; col < 4; ++col)
            EXPECT_EQ(store.Cell(r, col), rows[r][col]) << r << "," << col;
    }
    store.Reset(1);
    store.StartRow();
    store.AddCell(0, "small");
    EXPECT_EQ(store.Cell(0, 0), "small");
}

TEST(CellStore, SkippedRepeatedAndOutOfRangeCells) {
    CCellStore store;
    store.Reset(3);
    store.StartRow();
    store.AddCell(1, "one");    // column 0 left empty
    store.AddCell(1, "again");  // given again: left out
    store.AddCell(5, "far");    // no such column
    store.StartRow();           // the short row is completed with an empty cell
    store.AddCell(0, "next");
    EXPECT_EQ(store.Rows(), 2);
    EXPECT_EQ(store.Cell(0, 0), "");
    EXPECT_EQ(store.Cell(0, 1), "one");
    EXPECT_EQ(store.Cell(0, 2), "");
    EXPECT_EQ(store.Cell(1, 0), "next");
    EXPECT_EQ(store.Cell(1, 1), "");  // not yet added
    EXPECT_EQ(store.Cell(2, 0), "");
    EXPECT_EQ(store.Cell(-1, 0), "");
    EXPECT_EQ(store.Cell(0, 3), "");
    store.Reset(2);
    EXPECT_EQ(store.Rows(), 0);
    EXPECT_EQ(store.Cell(0, 0), "");
}

}  // namespace
