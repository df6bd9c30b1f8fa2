/*
 * Pins the texts around the execution of a statement. Editor text is collapsed and trimmed into
 * the statement to run; the row count, duration and other facts of the run then become a status
 * and a report line. Further tests cover the text of a record and the check whether a statement
 * may change tables. Expected texts are compared exactly, so a changed blank or comma fails here.
 */
#include "query/execute_report.h"

#include <gtest/gtest.h>

#include "query/result_copy.h"

namespace {

struct TextCase {
    const char* input;
    const char* expected;
};

TEST(CollapseWhitespace, RunsOfBlanksAndLineBreaksBecomeOneSpace) {
    // Collapsing does not trim: a run at either end still leaves one space. A tab breaks a run, so
    // "a \t b" holds two separate runs of one blank each and comes back unchanged.
    const TextCase cases[] = {
        {"", ""},
        {"select", "select"},
        {"select  *   from\torders", "select * from\torders"},
        {"  select *\r\n\r\nfrom\n\norders  ", " select * from orders "},
        {"\r\n \r\n", " "},
        {"a\rb\nc", "a b c"},
        // Tabs are kept, also in runs and beside blanks.
        {"select\t*\tfrom\torders", "select\t*\tfrom\torders"},
        {"a \t b", "a \t b"},
        {"a\t\t\tb", "a\t\t\tb"},
        // Multi-byte text passes byte for byte.
        {"select 'Zürich'   from t", "select 'Zürich' from t"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CollapseWhitespace(c.input, sql::Dialect::Common), c.expected) << c.input;
}

TEST(StatementOfEditorText, CollapsesThenTrimsBothEnds) {
    // Trimming sees the collapsed text: "\n\rselect 1\r\n" first becomes " select 1 " and then
    // "select 1". It stops at a tab, which is why " \t select 1" loses its first blank but keeps
    // the one behind the tab.
    const TextCase cases[] = {
        // The three-line example: words spread over lines with an empty line between them.
        {"  select\r\n*\r\n\r\nfrom orders  \r\n", "select * from orders"},
        {"", ""},
        {"   \r\n\r\n  \n", ""},
        {"\n\rselect 1\r\n", "select 1"},
        // A tab at an end is not a blank of the trimming.
        {"\tselect 1\t", "\tselect 1\t"},
        {" \t select 1", "\t select 1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StatementOfEditorText(c.input, sql::Dialect::Common), c.expected) << c.input;
}

TEST(StatementOfEditorText, KeepsWhatLiteralsHoldAndEveryLineAfterAComment) {
    // A "--" comment ends at its line break, so joining the lines would pull "b from t" into it;
    // rewriting it as a block comment keeps that code active. A line feed inside quotes belongs to
    // the value and stays, while the blank and line feed after the closing quote go.
    const TextCase cases[] = {
        {"insert into t values ('Rossi    S.p.A.')", "insert into t values ('Rossi    S.p.A.')"},
        {"select length('a    b')", "select length('a    b')"},
        {"select a, -- the key\n  b\nfrom t -- all of it\n",
         "select a, /* the key */ b from t /* all of it */"},
        {"  select 'a\n' \n", "select 'a\n'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StatementOfEditorText(c.input, sql::Dialect::Postgres), c.expected) << c.input;
    }
    // Run again from the history, an entry stays itself.
    for (const auto& c : cases) {
        // The expected text is the input here: a second pass must neither rewrite the block
        // comments again nor touch the line feed inside the literal.
        EXPECT_EQ(StatementOfEditorText(c.expected, sql::Dialect::Postgres), c.expected);
    }
}

// Unlike StatementOfEditorText, this leaves the inside alone, so both blanks between a and b
// remain. A vertical tab stops the trimming at either end.
TEST(TrimStatementEnds, RemovesOnlyLineFeedsCarriageReturnsAndSpaces) {
    EXPECT_EQ(TrimStatementEnds("\r\n  a  b \n\r", sql::Dialect::Common), "a  b");
    EXPECT_EQ(TrimStatementEnds(" \r\n ", sql::Dialect::Common), "");
    EXPECT_EQ(TrimStatementEnds("\va\v", sql::Dialect::Common), "\va\v");
}

TEST(ExecuteReportLine, ComposesTheReportOfEachResult) {
    struct ReportCase {
        int rows;
        long long seconds;
        const char* expected;
    };
    // The row count picks the wording: -1 gives the error text without the seconds, 0 drops the
    // comma and the count, and a positive count is printed with "records" even for 1.
    const ReportCase cases[] = {
        {12, 2, "Query completed in 2 seconds, 12 records returned"},
        {1, 0, "Query completed in 0 seconds, 1 records returned"},
        {0, 3, "Query completed in 3 seconds no records returned"},
        {0, 0, "Query completed in 0 seconds no records returned"},
        {-1, 5, "malformed query, there was an error while executing the query"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExecuteReportLine(c.rows, c.seconds), c.expected) << c.rows;
    }
}

TEST(ExecuteReportTexts, AreTheCommandsMessages) {
    EXPECT_EQ(kIdsNotConnected, 32781);
    EXPECT_EQ(kTextNotConnected, "You must connect to a datasource first !");
    EXPECT_EQ(kIdsMalformedQuery, 32785);
    EXPECT_EQ(kIdsQueryCompleted, 32786);
    EXPECT_EQ(kTextQueryCompleted, "Query completed");
}

TEST(ExecuteOutcome, StatusAndReportOfEachEnd) {
    struct Case {
        // Filled by position in the cases below: rows, seconds, stopped by the user, error place,
        // more rows exist. The two flags are both bool, so swapping those fields would still
        // compile.
        ExecuteRunFacts run;
        const char* status;
        const char* report;
    };
    const ErrorPlace place{10, 14, 2, 5};
    // Status and report are chosen separately. With -1 rows and the stop flag set, the report
    // names the stop while the status keeps the error text; with 70 rows and more existing, only
    // the status changes.
    const Case cases[] = {
        {{12, 2, false, std::nullopt, false},
         "Query completed",
         "Query completed in 2 seconds, 12 records returned"},
        {{0, 0, false, std::nullopt, false},
         "Query completed",
         "Query completed in 0 seconds no records returned"},
        // The record limit cut the rows: the status says so, the report stays as it is.
        {{70, 1, false, std::nullopt, true},
         "70 rows shown, more exist: raise the limit in Settings or export",
         "Query completed in 1 seconds, 70 records returned"},
        {{-1, 3, false, std::nullopt, false},
         "malformed query, there was an error while executing the query",
         "malformed query, there was an error while executing the query"},
        // The place goes first in the status pane, never into the report.
        {{-1, 0, false, place, false},
         "Line 2, column 5: malformed query, there was an error while executing the query",
         "malformed query, there was an error while executing the query"},
        {{-1, 0, true, std::nullopt, false},
         "malformed query, there was an error while executing the query",
         "Query stopped by the user"},
    };
    for (const Case& c : cases) {
        const ExecuteOutcome outcome = ExecuteOutcomeOf(c.run);
        EXPECT_EQ(outcome.status, c.status) << c.run.rows;
        EXPECT_EQ(outcome.report, c.report) << c.run.rows;
    }
    // The leading line break is part of the returned text, so a caller that appends it starts a
    // new line.
    EXPECT_EQ(NotConnectedReportLine(), "\r\nYou must connect to a datasource first !");
}

TEST(RecordText, EveryValueIsFollowedByATab) {
    // The tab follows the last value too, and an empty value leaves two tabs side by side; a
    // record without values gives no tab at all.
    EXPECT_EQ(RecordText({}), "");
    EXPECT_EQ(RecordText({"1", "", "NULL"}), "1\t\tNULL\t");
    EXPECT_EQ(RecordText({"a b"}), "a b\t");
}

}  // namespace

TEST(TreeRefresh, CreateOrDropInLowerCaseOnly) {
    struct Case {
        const char* statement;
        bool refresh;
    };
    for (const Case& c :
         {Case{"create table t (a int)", true}, Case{"CREATE TABLE t (a int)", false},
          Case{"drop table t", true}, Case{"DROP TABLE t", false},
          Case{"select created from t", true}, Case{"select * from airdrops", true},
          Case{"insert into t values (1)", false}, Case{"", false},
          Case{"select 1 /* drop */", false}}) {
        EXPECT_EQ(MayChangeTables(c.statement, sql::Dialect::Common), c.refresh) << c.statement;
    }
}
