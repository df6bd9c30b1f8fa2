// The rows the window keeps of a result, with their values: what Copy puts on the clipboard and
// the order a header click gives, on rows a real SQLite run presented.
#include "query/result_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "query/background_run.h"
#include "query/query_runner.h"
#include "query/result_copy.h"
#include "query/row_order.h"
#include "query/rows_presentation.h"
#include "session/brindlex_doc.h"
#include "support/test_support.h"

namespace {

// The parameter chooses the thread: false runs each statement on the test's own thread, true sets
// a watcher and so moves it to a worker. The kept rows must come out the same both ways.
class ResultRowsOnSqlite : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        ASSERT_EQ(
            doc_.OpenSession("Provider=SQLite;Data Source=" + dir_.File("t.db") + ";", "", ""), 1);
        // On the worker, the values travel in the batches as the texts do.
        if (GetParam()) runner_.SetWatcher(&watcher_);
    }
    // Refills the kept rows, so a later call replaces the result of an earlier one. A failed
    // ASSERT leaves only this helper, and the test goes on after it.
    void Run(const std::string& statement, int expectedRows) {
        CRowsPresentation keep(rows_);
        ASSERT_EQ(runner_.RunQuery(statement, keep, nullptr), expectedRows) << statement;
    }
    // Gives the shown texts of one column in a given row order. With the id column it tells which
    // rows stand where, even when the sorted texts are equal.
    std::vector<std::string> Column(long column, const std::vector<long>& order) const {
        std::vector<std::string> texts;
        for (long row : order) texts.emplace_back(rows_.Shown(row, column));
        return texts;
    }

    test_support::TempDir dir_;
    CBrindlexDoc doc_;
    CBlockingWatcher watcher_;
    // The runner is built from the session, so it has to be declared after it; it is then also
    // destroyed before the session and the watcher it was given.
    CQueryRunner runner_{doc_};
    CResultRows rows_;
};

INSTANTIATE_TEST_SUITE_P(Threads, ResultRowsOnSqlite, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OnWorker" : "Here"; });

TEST_P(ResultRowsOnSqlite, ValuesStayWholeBesideTheirCutTexts) {
    runner_.SetMaxDataLength(4);
    // The fourth value is A, a zero byte, B, C: four characters, so a limit of 4 does not cut it.
    // In the fifth, the byte ff can never occur in UTF-8 and is replaced by the three bytes of
    // U+FFFD.
    Run("select 'abcdefgh' as a, null as b, 'NULL' as c, cast(x'41004243' as text) as d, "
        "cast(x'41ff' as text) as e",
        1);
    EXPECT_EQ(rows_.Names(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(rows_.Shown(0, 0), "abcd");
    EXPECT_EQ(rows_.Whole(0, 0), "abcdefgh");
    // A NULL and the text 'NULL' read the same, so only the flag tells them apart.
    EXPECT_TRUE(rows_.IsNull(0, 1));
    EXPECT_EQ(rows_.Whole(0, 1), "NULL");
    EXPECT_FALSE(rows_.IsNull(0, 2));
    // A zero byte shows as a symbol; the value keeps it.
    EXPECT_EQ(rows_.Shown(0, 3),
              "A\xE2\x90\x80"
              "BC");
    EXPECT_EQ(rows_.Whole(0, 3), std::string("A\0BC", 4));
    // Invalid UTF-8 is repaired in both.
    EXPECT_EQ(rows_.Whole(0, 4), "A\xEF\xBF\xBD");
    EXPECT_FALSE(rows_.AnyWholeLost());
}

TEST_P(ResultRowsOnSqlite, CopyGivesTabSeparatedWholeValuesWithOrWithoutHeader) {
    runner_.SetMaxDataLength(3);
    Run("select 7 as id, 'Smith' as name, 12.5 as \"amount\" union all "
        "select 8, 'tab\there', null union all "
        "select 9, 'two' || char(10) || 'lines', 'say \"hi\"' union all "
        "select 10, '', cast(x'610062' as text)",
        4);
    // The limit of 3 leaves "Smi" in the window, but the copy must say "Smith". A NULL is copied
    // as the word NULL and an empty text as nothing, and a zero byte is copied as its symbol.
    const CopiedRows all = CopyRows(rows_, {0, 1, 2, 3}, true);
    EXPECT_EQ(all.text,
              "id\tname\tamount\n"
              "7\tSmith\t12.5\n"
              "8\t\"tab\there\"\tNULL\n"
              "9\t\"two\nlines\"\t\"say \"\"hi\"\"\"\n"
              "10\t\ta\xE2\x90\x80"
              "b\n");
    EXPECT_FALSE(all.cut);
    // In the order asked for, without the header.
    EXPECT_EQ(CopyRows(rows_, {3, 0}, false).text,
              "10\t\ta\xE2\x90\x80"
              "b\n7\tSmith\t12.5\n");
    EXPECT_EQ(CopyRows(rows_, {}, false).text, "");
}

TEST_P(ResultRowsOnSqlite, AHeaderClickOrdersNullFirstThenNumbersByValueThenTexts) {
    Run("select * from (values (1, '10'), (2, '9'), (3, null), (4, 'b'), (5, '-2.5'), "
        "(6, 'B'), (7, '1e1'), (8, '9223372036854775807'), (9, '9223372036854775806'), "
        "(10, '9'), (11, ''))",
        11);
    // The two largest numbers differ by one and would round to the same double. Compared that way
    // they would count as equal and keep row order, with ...807 from row 8 ahead of ...806 from
    // row 9. Texts compare by bytes, so "B" comes before "b".
    const auto ascending = SortedRowOrder(rows_, 1, true);
    EXPECT_EQ(
        Column(1, ascending),
        (std::vector<std::string>{"NULL", "-2.5", "9", "9", "10", "1e1", "9223372036854775806",
                                  "9223372036854775807", "", "B", "b"}));
    // Equal cells keep the rows' order, both ways; descending is the reverse otherwise.
    EXPECT_EQ(Column(0, ascending)[2], "2");
    EXPECT_EQ(Column(0, ascending)[3], "10");
    EXPECT_EQ(Column(0, ascending)[4], "1");  // 10 before 1e1: equal values, row order
    const auto descending = SortedRowOrder(rows_, 1, false);
    EXPECT_EQ(Column(1, descending),
              (std::vector<std::string>{"b", "B", "", "9223372036854775807", "9223372036854775806",
                                        "10", "1e1", "9", "9", "-2.5", "NULL"}));
    // Place 7 is the first of the two nines. Merely reversing the ascending order would put row 10
    // here instead of row 2.
    EXPECT_EQ(Column(0, descending)[7], "2");
    // The rows themselves keep the statement's order.
    EXPECT_EQ(rows_.Shown(0, 1), "10");
    // There are only columns 0 and 1. Sorting by column 5 finds all cells equal and so keeps the
    // rows' order.
    EXPECT_EQ(Column(0, SortedRowOrder(rows_, 5, true))[0], "1");
}

TEST_P(ResultRowsOnSqlite, NumbersCutByTheValueLimitSortByTheirWholeValue) {
    runner_.SetMaxDataLength(2);
    // Shown as 12, 99, 10 and 5. Sorting those texts by value would give 5, 10, 12, 99; the whole
    // values give 5, 99, 123, 1000.
    Run("select * from (values (123), (99), (1000), (5))", 4);
    EXPECT_EQ(Column(0, SortedRowOrder(rows_, 0, true)),
              (std::vector<std::string>{"5", "99", "12", "10"}));
}

// An optional sign, at least one digit with at most one point anywhere among them, and an exponent
// only with digits of its own. The whole text must fit, so a blank at either end makes it a text.
TEST(NumberText, WhatSortsAsANumber) {
    struct Case {
        const char* text;
        bool number;
    };
    const Case cases[] = {
        {"0", true},    {"-12", true},  {"+3", true},   {"1.5", true},    {".5", true},
        {"5.", true},   {"1e10", true}, {"1E-3", true}, {"", false},      {"-", false},
        {".", false},   {"1e", false},  {" 1", false},  {"1 ", false},    {"0x1F", false},
        {"inf", false}, {"NaN", false}, {"1,5", false}, {"12abc", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsNumberText(c.text), c.number) << c.text;
}

TEST(ResultRows, WholeValuesPastTheBudgetAreLostAndSaidSo) {
    CResultRows rows;
    rows.Reset(2);
    // Two such values fill the budget exactly, which leaves no room for what each entry costs
    // besides its bytes. So the first is kept and the second is already lost.
    const std::string big(CResultRows::kWholeBudget / 2, 'x');
    for (int r = 0; r < 3; ++r) {
        rows.StartRow();
        rows.AddCell(0, "xx");
        rows.AddWhole(0, big);
        rows.AddCell(1, "short");
    }
    EXPECT_EQ(rows.Whole(0, 0).size(), big.size());
    EXPECT_FALSE(rows.WholeLost(0, 0));
    // The second half would pass the budget with the entries' own cost.
    EXPECT_TRUE(rows.WholeLost(1, 0));
    // A lost value falls back to the shown text, so callers must ask WholeLost to know that it is
    // cut.
    EXPECT_EQ(rows.Whole(1, 0), "xx");
    EXPECT_TRUE(rows.WholeLost(2, 0));
    EXPECT_TRUE(rows.AnyWholeLost());
    // This cell was added without a separate whole value: its shown text is complete, so nothing
    // was lost.
    EXPECT_FALSE(rows.WholeLost(0, 1));
    EXPECT_TRUE(CopyRows(rows, {1}, false).cut);
    // The cut flag speaks only for the rows copied, not for the whole result: row 0 kept its
    // value.
    EXPECT_FALSE(CopyRows(rows, {0}, false).cut);
    // A new result starts with the whole budget again.
    rows.Reset(1);
    EXPECT_FALSE(rows.AnyWholeLost());
    EXPECT_EQ(rows.Rows(), 0);
}

TEST(ResultRows, CellsOutOfRangeAreEmptyAndNotNull) {
    CResultRows rows;
    rows.Reset(1);
    rows.StartRow();
    rows.AddCell(0, "a");
    rows.MarkNull(0);
    // The result has one column, so column 3 does not exist; the call must do no harm and leave
    // the cells beside it unmarked.
    rows.MarkNull(3);
    EXPECT_TRUE(rows.IsNull(0, 0));
    EXPECT_FALSE(rows.IsNull(0, 1));
    EXPECT_FALSE(rows.IsNull(1, 0));
    EXPECT_EQ(rows.Whole(5, 0), "");
    EXPECT_EQ(rows.Whole(-1, 0), "");
}

}  // namespace
