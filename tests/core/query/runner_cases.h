// The query runner's behaviour, run against each kind of data source: included by the SQLite
// tests here and by the server tests, each instantiating it for its own data sources.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "query/query_runner.h"
#include "query/result_presentations.h"
#include "recorders.h"
#include "session/brindlex_doc.h"
#include "support/provider_paths.h"
#include "support/test_support.h"

namespace query_test {

// One way of running the shared cases: how to connect, what the data source needs, and on which
// thread statements run. It is the test parameter, so each case below runs once for each backend.
struct RunnerBackend {
    std::string name;
    // The connection string, given the case's temporary directory.
    std::function<std::string(const std::string& directory)> connection;
    // When set, SetUp goes through the check for test servers before it tries to connect.
    bool needsServers;
    // A select on table %T (column n, values 1..5) that fails on the row with n = 3.
    std::string failingAtThirdRow;
    // Each statement runs on a worker thread, its steps replayed on the test's thread.
    bool onWorker = false;
};

// Named in test output by its data source.
inline void PrintTo(const RunnerBackend& backend, std::ostream* out) { *out << backend.name; }

// Each road of the provider rows, on the test's thread and on a worker.
inline std::vector<RunnerBackend> RunnerBackendsOf(
    const std::vector<test_support::ProviderPath>& paths) {
    // Two paths give four backends: both on the test's thread, then both again with "OnWorker"
    // added, which keeps the names distinct. The failing select keeps its %T, since each case
    // makes up its table name only in SetUp.
    std::vector<RunnerBackend> out;
    for (bool onWorker : {false, true}) {
        for (const auto& path : paths) {
            // The values are matched to the members of RunnerBackend by position, so a member
            // added or moved there has to be followed here.
            out.push_back(
                {path.name + (onWorker ? "OnWorker" : ""), path.connection, path.needsServers,
                 "select " + path.engine->failsAtThree + " from %T order by n", onWorker});
        }
    }
    return out;
}

// Replaces each %T with the table's name. The search starts at the beginning again after every
// replacement, so the name itself must not contain %T, or the loop would never end.
inline std::string Substitute(std::string text, const std::string& table) {
    for (auto at = text.find("%T"); at != std::string::npos; at = text.find("%T"))
        text.replace(at, 2, table);
    return text;
}

// Gives each case its own session, runner and fresh two-column table. Setup statements go straight
// to the connection; the statements under test go through the runner.
class QueryRunnerCases : public ::testing::TestWithParam<RunnerBackend> {
  protected:
    void SetUp() override {
        if (GetParam().needsServers) REQUIRE_TEST_SERVERS();
        ASSERT_EQ(doc_.OpenSession(GetParam().connection(dir_.path().string()), "", ""), 1)
            << doc_.LastOpenError();
        // Without a watcher the runner works on the test's thread, so this one call is all that
        // separates the two kinds of backend.
        if (GetParam().onWorker) runner_.SetWatcher(&watcher_);
        // On a server the table lives outside the temporary directory, so its name has to differ
        // from those of other cases and runs.
        table_ = test_support::UniqueName("qr");
        Exec("create table " + table_ + " (n integer, s varchar(30))");
    }

    // Also runs when SetUp failed halfway, so it first asks whether there is a connection and a
    // table name at all. A failed drop is swallowed, because an exception leaving TearDown would
    // fail the test.
    void TearDown() override {
        if (doc_.m_bConnected != 1 || table_.empty()) return;
        try {
            Exec("drop table " + table_);
        } catch (...) {
            // A connection a test closed has nothing left to drop.
        }
    }

    // Bypasses the runner, so the runner's limits, column descriptions and error display play no
    // part in the preparation. A failing statement throws.
    void Exec(const std::string& statement) {
        long affected = 0;
        doc_.m_pConnection->Execute(statement, &affected, ado::adCmdUnspecified);
    }

    // Rows n = 1..count with s = "r<n>".
    void InsertRows(int count) {
        // Builds a single insert; a count of 2 gives values (1,'r1'),(2,'r2'). The count must be
        // at least 1, because "values" with no rows behind it is not valid SQL.
        std::string insert = "insert into " + table_ + " (n, s) values ";
        for (int n = 1; n <= count; ++n) {
            if (n > 1) insert += ",";
            insert += "(" + std::to_string(n) + ",'r" + std::to_string(n) + "')";
        }
        Exec(insert);
    }

    // The description the provider itself gives for a failing statement.
    std::string ProviderError(const std::string& statement) {
        try {
            Exec(statement);
        } catch (const ado::DataAccessError& error) {
            return error.Description();
        }
        // Reached only when the statement ran without an error, which would make any comparison
        // with the returned text meaningless, so the test is marked as failed here.
        ADD_FAILURE() << "no error for " << statement;
        return "";
    }

    // Fixes the column order n, s that the expected cells rely on. Cases that compare several rows
    // add an "order by", since SQL promises no order without one.
    std::string Select(const std::string& rest = "") {
        return "select n, s from " + table_ + " " + rest;
    }

    test_support::TempDir dir_;
    CBrindlexDoc doc_;
    CBlockingWatcher watcher_;
    // Refers to the session, so it is declared after it and destroyed before it.
    CQueryRunner runner_{doc_};
    std::string table_;
};

// ---- the three results and their causes -----------------------------------------------

TEST_P(QueryRunnerCases, RowsArePresentedAndCounted) {
    InsertRows(3);
    RecordingPresentation list;
    RecordingErrorDisplay errors;
    EXPECT_EQ(runner_.RunQuery(Select("order by n"), list, &errors), 3);
    // The whole log is compared, so the order of the calls counts as much as their content: the
    // header is complete before the first row, and each row is closed before the next one opens.
    // Rows and columns count from 0.
    const std::vector<std::string> expected{
        "start",       "column 0 n", "column 1 s",  "header",     "row 0",       "cell 0 0 1",
        "cell 0 1 r1", "end",        "row 1",       "cell 1 0 2", "cell 1 1 r2", "end",
        "row 2",       "cell 2 0 3", "cell 2 1 r3", "end",        "finish"};
    EXPECT_EQ(list.steps, expected);
    EXPECT_TRUE(errors.shown.empty());
}

TEST_P(QueryRunnerCases, StatementsWithoutResultSetGiveZeroSilently) {
    RecordingPresentation list;
    RecordingErrorDisplay errors;
    // The order matters: the second table is created before it is dropped, and the insert gives
    // the update and the delete a row to work on.
    const std::string statements[] = {
        "insert into " + table_ + " (n, s) values (1, 'x')",
        "update " + table_ + " set s = 'y'",
        "delete from " + table_,
        "create table " + table_ + "_b (k integer)",
        "drop table " + table_ + "_b",
    };
    for (const auto& statement : statements) {
        EXPECT_EQ(runner_.RunQuery(statement, list, &errors), 0) << statement;
    }
    // No step at all, not even "start". That is what separates such a statement from a select that
    // finds no rows, which also gives 0 but presents its header.
    EXPECT_TRUE(list.steps.empty());
    EXPECT_TRUE(errors.shown.empty());
}

TEST_P(QueryRunnerCases, EmptyAndBlankStatementsRunNothing) {
    RecordingPresentation list;
    RecordingErrorDisplay errors;
    for (const char* statement : {"", " ", "  \r\n\r\n \n", "\t"}) {
        EXPECT_EQ(runner_.RunQuery(statement, list, &errors), 0) << "[" << statement << "]";
    }
    EXPECT_TRUE(list.steps.empty());
    EXPECT_TRUE(errors.shown.empty());
}

TEST_P(QueryRunnerCases, AFaultyStatementShowsTheProvidersTextOnce) {
    const std::string faulty = "selec n fro " + table_;
    // The provider is asked first, with the same statement, so the expected text follows each data
    // source's own wording.
    const std::string providerText = ProviderError(faulty);
    ASSERT_FALSE(providerText.empty());

    RecordingPresentation list;
    RecordingErrorDisplay errors;
    EXPECT_EQ(runner_.RunQuery(faulty, list, &errors), -1);
    ASSERT_EQ(errors.shown.size(), 1u);
    EXPECT_EQ(errors.shown[0].text, providerText);
    EXPECT_EQ(errors.shown[0].caption, ado::ErrorMessageForCode(ado::kErrInCommand));
    EXPECT_TRUE(list.steps.empty());

    // With error display off: the same result, no box anywhere.
    EXPECT_EQ(runner_.RunQuery(faulty, list, nullptr), -1);
    // The recorder still holds only the box of the first run, since the second was given no
    // display.
    EXPECT_EQ(errors.shown.size(), 1u);
}

TEST_P(QueryRunnerCases, AMissingTableIsAFailure) {
    RecordingErrorDisplay errors;
    RecordingPresentation list;
    EXPECT_EQ(runner_.RunQuery("select * from " + table_ + "_missing", list, &errors), -1);
    ASSERT_EQ(errors.shown.size(), 1u);
    // The wording differs between data sources, so only the presence of a text is checked.
    EXPECT_FALSE(errors.shown[0].text.empty());
}

TEST_P(QueryRunnerCases, AClosedConnectionIsAFailureNotSuccess) {
    // Closed directly on the connection, without telling the runner, which finds out only when it
    // tries to run the statement.
    doc_.m_pConnection->Close();
    RecordingPresentation list;
    RecordingErrorDisplay errors;
    EXPECT_EQ(runner_.RunQuery("select 1", list, &errors), -1);
    EXPECT_EQ(errors.shown.size(), 1u);
    EXPECT_TRUE(list.steps.empty());
    // An empty name makes TearDown return at once, since the table cannot be dropped over the
    // closed connection.
    table_.clear();
}

TEST_P(QueryRunnerCases, AFailureWhileWalkingRowsKeepsWhatWasPresented) {
    InsertRows(5);
    RecordingPresentation list;
    RecordingErrorDisplay errors;
    // Rows 1 and 2 come before the failing one. A provider may hand them over first or fail before
    // giving any row, so both courses are accepted, but the result must be -1 and not the count of
    // rows that got through.
    EXPECT_EQ(runner_.RunQuery(Substitute(GetParam().failingAtThirdRow, table_), list, &errors),
              -1);
    EXPECT_EQ(errors.shown.size(), 1u);
    // The rows before the failing one may or may not have arrived; "finish" never does.
    EXPECT_LE(list.rows.size(), 2u);
    EXPECT_TRUE(list.steps.empty() || list.steps.back() != "finish");
}

// ---- an empty result and the column descriptions ---------------------------------------

TEST_P(QueryRunnerCases, AnEmptyResultPresentsItsHeaderAndGivesZero) {
    InsertRows(2);
    RecordingPresentation list;
    RecordingErrorDisplay errors;
    // This run leaves one column description named first_col. The empty result below has two
    // columns, so a count of 2 afterwards proves that it replaced the descriptions although it had
    // no rows.
    EXPECT_EQ(runner_.RunQuery("select n as first_col from " + table_, list, &errors), 2);
    ASSERT_EQ(runner_.GetColumnCount(), 1);

    RecordingPresentation empty;
    EXPECT_EQ(runner_.RunQuery(Select("where n > 100"), empty, &errors), 0);
    const std::vector<std::string> expected{"start", "column 0 n", "column 1 s", "header",
                                            "finish"};
    EXPECT_EQ(empty.steps, expected);
    ASSERT_EQ(runner_.GetColumnCount(), 2);
    EXPECT_EQ(runner_.GetColumnDescs()[0].name, "n");
    EXPECT_EQ(runner_.GetColumnDescs()[1].name, "s");
    EXPECT_TRUE(errors.shown.empty());
}

TEST_P(QueryRunnerCases, ColumnDescriptionsSurviveFailuresAndStatementsWithoutRows) {
    InsertRows(1);
    RecordingPresentation list;
    ASSERT_EQ(runner_.RunQuery(Select(), list, nullptr), 1);
    // A copy, because the runs below could change the runner's own list while it is being
    // compared.
    const std::vector<ColumnDesc> before = runner_.GetColumnDescs();
    ASSERT_EQ(before.size(), 2u);

    // A failure, a statement without a result set and an empty text follow one another. None of
    // them yields columns, so the descriptions of the last select must stay.
    EXPECT_EQ(runner_.RunQuery("selec nothing", list, nullptr), -1);
    EXPECT_EQ(runner_.RunQuery("insert into " + table_ + " (n) values (7)", list, nullptr), 0);
    EXPECT_EQ(runner_.RunQuery("", list, nullptr), 0);
    ASSERT_EQ(runner_.GetColumnCount(), 2);
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(runner_.GetColumnDescs()[i].name, before[i].name);
        EXPECT_EQ(runner_.GetColumnDescs()[i].type, before[i].type);
        EXPECT_EQ(runner_.GetColumnDescs()[i].size, before[i].size);
    }
}

TEST_P(QueryRunnerCases, ColumnDescriptionsCarryTypeNameAndSize) {
    RecordingPresentation list;
    ASSERT_EQ(runner_.RunQuery(Select(), list, nullptr), 0);
    // What the provider itself reports for the same columns.
    long affected = 0;
    // The expected values come from the provider, past the runner. The table is empty, so the
    // descriptions cannot depend on any row.
    auto recordset = doc_.m_pConnection->Execute(Select(), &affected, ado::adCmdUnspecified);
    auto fields = recordset->GetFields();
    ASSERT_EQ(runner_.GetColumnCount(), fields.Count());
    for (long i = 0; i < fields.Count(); ++i) {
        const ColumnDesc& desc = runner_.GetColumnDescs()[static_cast<std::size_t>(i)];
        EXPECT_EQ(desc.name, fields.Item(i).Name());
        EXPECT_EQ(desc.type, GetTypeName(fields.Item(i).Type()));
        EXPECT_EQ(desc.size, std::to_string(fields.Item(i).DefinedSize()));
    }
    // Fixed values besides the comparison, because a fault in the shared type mapping would show
    // on both sides above and cancel out.
    EXPECT_EQ(runner_.GetColumnDescs()[0].type, "integer");
    EXPECT_EQ(runner_.GetColumnDescs()[1].size, "30");
}

TEST_P(QueryRunnerCases, LongColumnNamesAreKeptWhole) {
    // The name has 56 characters, which stays below the 63 bytes PostgreSQL keeps of an
    // identifier, so a shortened name could not be blamed on the server.
    const std::string name = "a_column_name_of_well_over_thirty_nine_characters_in_all";
    RecordingPresentation list;
    ASSERT_EQ(runner_.RunQuery("select 1 as " + name, list, nullptr), 1);
    ASSERT_EQ(list.columns.size(), 1u);
    EXPECT_EQ(list.columns[0], name);
    EXPECT_EQ(runner_.GetColumnDescs()[0].name, name);
}

// ---- the record limit -------------------------------------------------------------------

TEST_P(QueryRunnerCases, TheRecordLimitCutsTheRows) {
    InsertRows(100);
    struct LimitCase {
        int limit;
        int expected;
    };
    // A negative limit means none, and 0 is a real limit that shows no row. The values 100 and 101
    // stand on either side of the table's end: 101 still gives 100.
    const LimitCase cases[] = {{70, 70}, {1, 1}, {100, 100}, {101, 100}, {0, 0}, {-1, 100}};
    for (const auto& c : cases) {
        runner_.SetMaxRecords(c.limit);
        RecordingPresentation list;
        EXPECT_EQ(runner_.RunQuery(Select("order by n"), list, nullptr), c.expected)
            << "limit " << c.limit;
        // An ASSERT, because the loop below indexes as many rows as are expected.
        ASSERT_EQ(list.rows.size(), static_cast<std::size_t>(c.expected)) << "limit " << c.limit;
        for (int r = 0; r < c.expected; ++r) {
            EXPECT_EQ(list.rows[static_cast<std::size_t>(r)][0], std::to_string(r + 1));
        }
        // The header comes also when no row may be shown.
        EXPECT_EQ(list.columns.size(), 2u);
        EXPECT_EQ(list.steps.back(), "finish");
    }
}

TEST_P(QueryRunnerCases, TheRunnerTellsWhetherTheRecordLimitLeftRows) {
    InsertRows(100);
    struct MoreCase {
        int limit;
        bool more;
    };
    // It reads one row past the last it shows: only a row that is there counts.
    const MoreCase cases[] = {{70, true},   {99, true}, {100, false},
                              {101, false}, {0, true},  {-1, false}};
    // With 100 rows in the table, 99 leaves one behind and 100 leaves none, so a runner that only
    // compared its count with the limit would be wrong at 100.
    for (const auto& c : cases) {
        runner_.SetMaxRecords(c.limit);
        RecordingPresentation list;
        runner_.RunQuery(Select("order by n"), list, nullptr);
        EXPECT_EQ(runner_.MoreRowsExist(), c.more) << "limit " << c.limit;
    }
    // No rows at all, a failure: nothing more either.
    runner_.SetMaxRecords(0);
    RecordingPresentation list;
    // The limit is still 0, which gave true above. Here no row matches, so there is nothing it
    // could have held back.
    EXPECT_EQ(runner_.RunQuery(Select("where n > 1000"), list, nullptr), 0);
    EXPECT_FALSE(runner_.MoreRowsExist());
    runner_.SetMaxRecords(70);
    EXPECT_EQ(runner_.RunQuery(Select("order by n"), list, nullptr), 70);
    // The flag has to be true before the failing statement, otherwise the false after it would not
    // show that the failure reset it.
    EXPECT_TRUE(runner_.MoreRowsExist());
    EXPECT_EQ(runner_.RunQuery("select * from no_such_table_here", list, nullptr), -1);
    EXPECT_FALSE(runner_.MoreRowsExist());
}

// ---- the value limit --------------------------------------------------------------------

TEST_P(QueryRunnerCases, TheValueLimitCutsEveryValueInCharacters) {
    // Numbers are cut like texts: a limit of 3 turns 12345 into 123.
    Exec("insert into " + table_ + " (n, s) values (12345, 'abcdefghij')");
    Exec("insert into " + table_ +
         " (n, s) values (2, '\xC3\x84\xC3\x96\xC3\x9C\xC3\xA4\xE2\x82\xAC')");
    struct ValueCase {
        int limit;
        std::vector<std::vector<std::string>> rows;
    };
    // The second text is five characters in 11 bytes, four of two bytes and one of three. A limit
    // of 5 therefore keeps it whole, and a limit of 3 leaves its first 6 bytes. A limit of 0
    // empties every cell but still presents both rows, and -1 cuts nothing.
    const ValueCase cases[] = {
        {0, {{"", ""}, {"", ""}}},
        {10, {{"12345", "abcdefghij"}, {"2", "\xC3\x84\xC3\x96\xC3\x9C\xC3\xA4\xE2\x82\xAC"}}},
        {5, {{"12345", "abcde"}, {"2", "\xC3\x84\xC3\x96\xC3\x9C\xC3\xA4\xE2\x82\xAC"}}},
        {3, {{"123", "abc"}, {"2", "\xC3\x84\xC3\x96\xC3\x9C"}}},
        {-1, {{"12345", "abcdefghij"}, {"2", "\xC3\x84\xC3\x96\xC3\x9C\xC3\xA4\xE2\x82\xAC"}}},
    };
    for (const auto& c : cases) {
        runner_.SetMaxDataLength(c.limit);
        RecordingPresentation list;
        EXPECT_EQ(runner_.RunQuery(Select("order by n desc"), list, nullptr), 2);
        EXPECT_EQ(list.rows, c.rows) << "limit " << c.limit;
    }
}

// A presentation that keeps values gets the whole text of each cut cell and the NULL cells,
// after the row's cells; a text "NULL" is no NULL, and a cell the limit did not cut (however
// many bytes its characters take) has nothing more to give.
TEST_P(QueryRunnerCases, AKeepingPresentationGetsWholeValuesAndNulls) {
    // With a limit of 5, this row's text and the number 123456 are cut. The text 'abcde' fits
    // exactly, and the one with umlauts has five characters in 9 bytes, so neither of them may
    // yield a whole value.
    Exec("insert into " + table_ + " (n, s) values (1, 'abcdefghij')");
    Exec("insert into " + table_ + " (n, s) values (2, NULL)");
    Exec("insert into " + table_ + " (n, s) values (NULL, 'NULL')");
    Exec("insert into " + table_ + " (n, s) values (4, '\xC3\x84\xC3\x96\xC3\x9C\xC3\xA4x')");
    Exec("insert into " + table_ + " (n, s) values (123456, 'abcde')");
    runner_.SetMaxDataLength(5);
    RecordingPresentation list;
    list.keepValues = true;
    ASSERT_EQ(runner_.RunQuery(Select("order by s, n"), list, nullptr), 5);
    // Ordered by s: NULL sorts first on SQLite and last on PostgreSQL; compare by row text.
    std::vector<std::string> extras;
    for (std::size_t r = 0; r < list.rows.size(); ++r) {
        // A step reads "whole", row, column, value. The row number begins at position 6, so the
        // text after the next space is column and value: "whole 2 0 123456" becomes "0 123456",
        // put behind the row's shown number, here 12345.
        for (const auto& step : list.StepsOf("whole " + std::to_string(r) + " ")) {
            extras.push_back(list.rows[r][0] + ": " + step.substr(step.find(' ', 6) + 1));
        }
        // A null step ends with its column, so the last space leads to it.
        for (const auto& step : list.StepsOf("null " + std::to_string(r) + " ")) {
            extras.push_back(list.rows[r][0] + ": null " + step.substr(step.rfind(' ') + 1));
        }
    }
    // Sorting takes the data source's place for NULL out of the comparison. "12345" comes before
    // "1:" because the digit 2 sorts before the colon.
    std::sort(extras.begin(), extras.end());
    EXPECT_EQ(extras, (std::vector<std::string>{"12345: 0 123456", "1: 1 abcdefghij", "2: null 1",
                                                "NULL: null 0"}));
    // The extras of a row come after all its cells and before the next row.
    int row = -1, cells = 0;
    for (const auto& step : list.steps) {
        // The comma joins both assignments under the one "if", so the cell count starts again only
        // when a new row does.
        if (step.rfind("row ", 0) == 0) row = std::stoi(step.substr(4)), cells = 0;
        if (step.rfind("cell ", 0) == 0) ++cells;
        if (step.rfind("whole ", 0) == 0 || step.rfind("null ", 0) == 0) {
            // The number after the first space is the row; the conversion stops at the space
            // behind it. Two cells must have gone before, as the select has the columns n and s.
            EXPECT_EQ(std::stoi(step.substr(step.find(' ') + 1)), row) << step;
            EXPECT_EQ(cells, 2) << step;
        }
    }
    // A presentation that keeps no values gets none.
    RecordingPresentation plain;
    ASSERT_EQ(runner_.RunQuery(Select("order by s, n"), plain, nullptr), 5);
    EXPECT_TRUE(plain.StepsOf("whole").empty());
    EXPECT_TRUE(plain.StepsOf("null").empty());
}

TEST_P(QueryRunnerCases, NullIsPresentedAsNull) {
    Exec("insert into " + table_ + " (n, s) values (NULL, NULL)");
    RecordingPresentation list;
    ASSERT_EQ(runner_.RunQuery(Select(), list, nullptr), 1);
    // The integer column gives the same word as the text column, so a NULL looks alike whatever
    // the type.
    EXPECT_EQ(list.rows, (std::vector<std::vector<std::string>>{{"NULL", "NULL"}}));
}

TEST_P(QueryRunnerCases, AMegabyteValueIsCutOrPassedWhole) {
    const std::string huge(1 << 20, 'q');
    const std::string statement = "select '" + huge + "' as v";
    RecordingPresentation list;
    ASSERT_EQ(runner_.RunQuery(statement, list, nullptr), 1);
    // No limit was set, so this is the runner's default of 40 characters, applied to a value of
    // 1,048,576.
    EXPECT_EQ(list.rows[0][0], std::string(40, 'q'));

    // With the limit lifted, the value must pass through the text target without any loss.
    runner_.SetMaxDataLength(-1);
    CTextBlocks text;
    CResultTarget target;
    target.device = OutputDevice::Text;
    target.text = &text;
    ASSERT_EQ(runner_.RunQuery(statement, target, nullptr), 1);
    EXPECT_EQ(text.str(), ResultText({"v"}, {{huge}}));
}

// ---- TEXT and FILE ------------------------------------------------------------------------

TEST_P(QueryRunnerCases, TheTextHoldsHeaderSeparatorAndRows) {
    CTextBlocks text = "the previous result";
    int emptiedShown = 0;
    CResultTarget target;
    target.device = OutputDevice::Text;
    target.text = &text;
    // Called once the old text is gone and before anything new is in it, and only once for the
    // run.
    target.showText = [&] {
        EXPECT_EQ(text.str(), "");
        ++emptiedShown;
    };
    // The names are in quotes because PostgreSQL would otherwise turn them into lower case and the
    // header would differ between data sources.
    ASSERT_EQ(runner_.RunQuery("select 1 as \"A\", 2 as \"B\"", target, nullptr), 1);
    EXPECT_EQ(text.str(), "A\tB\t\r\n" + std::string(146, '-') + "\r\n1\t2\r\n");
    EXPECT_EQ(emptiedShown, 1);
}

TEST_P(QueryRunnerCases, TabsAndLineBreaksInValuesGoIntoTheTextAsTheyAre) {
    Exec("insert into " + table_ + " (n, s) values (1, 'a\tb\r\nc')");
    CTextBlocks text;
    CResultTarget target;
    target.device = OutputDevice::Text;
    target.text = &text;
    ASSERT_EQ(runner_.RunQuery(Select(), target, nullptr), 1);
    // Unlike a CSV export, the text quotes nothing, so the value's tab and line break stand
    // between the cells unchanged.
    EXPECT_EQ(text.str(), ResultText({"n", "s"}, {{"1", "a\tb\r\nc"}}));
}

TEST_P(QueryRunnerCases, SqlTxtHoldsTheTextAndAZeroByte) {
    RecordingShell shell;
    CResultTarget target;
    target.device = OutputDevice::File;
    target.programDirectory = dir_.path().string();
    target.shell = &shell;
    // The zero byte is added as a string of length 1, because at the end of a literal it would be
    // lost.
    const std::string expected =
        "A\tB\t\r\n" + std::string(146, '-') + "\r\n1\t2\r\n" + std::string(1, '\0');

    target.autoShowText = 0;
    ASSERT_EQ(runner_.RunQuery("select 1 as \"A\", 2 as \"B\"", target, nullptr), 1);
    EXPECT_EQ(test_support::ReadFile(dir_.File("SQL.TXT")), expected);
    EXPECT_TRUE(shell.opened.empty());

    target.autoShowText = 1;
    ASSERT_EQ(runner_.RunQuery("select 1 as \"A\", 2 as \"B\"", target, nullptr), 1);
    EXPECT_EQ(test_support::ReadFile(dir_.File("SQL.TXT")), expected);
    // Still a single entry after both runs: the first, with the setting at 0, opened nothing. The
    // shell is given the file and the directory to open it in.
    EXPECT_EQ(shell.opened,
              std::vector<std::string>{dir_.File("SQL.TXT") + " in " + dir_.path().string()});
}

TEST_P(QueryRunnerCases, AFailedRunLeavesThePreviousSqlTxtWhole) {
    InsertRows(5);
    RecordingShell shell;
    CResultTarget target;
    target.device = OutputDevice::File;
    target.programDirectory = dir_.path().string();
    target.autoShowText = 1;
    target.shell = &shell;
    ASSERT_EQ(runner_.RunQuery(Select("order by n"), target, nullptr), 5);
    const std::string previous = test_support::ReadFile(dir_.File("SQL.TXT"));

    RecordingErrorDisplay errors;
    // Two failures at different points: this one can come after rows were already written, the
    // next before there is any result. Neither may touch the file of the last good run.
    EXPECT_EQ(runner_.RunQuery(Substitute(GetParam().failingAtThirdRow, table_), target, &errors),
              -1);
    EXPECT_EQ(runner_.RunQuery("selec broken", target, &errors), -1);
    EXPECT_EQ(errors.shown.size(), 2u);
    EXPECT_EQ(test_support::ReadFile(dir_.File("SQL.TXT")), previous);
    // Only the first run opened the file; a failed one must not bring up the old result as if it
    // were new.
    EXPECT_EQ(shell.opened.size(), 1u);

    // An empty result replaces it with its header.
    EXPECT_EQ(runner_.RunQuery(Select("where n < 0"), target, &errors), 0);
    // An empty result counts as a success, so it does replace the file, with header, separator
    // line and zero byte but no rows.
    EXPECT_EQ(test_support::ReadFile(dir_.File("SQL.TXT")),
              ResultText({"n", "s"}, {}) + std::string(1, '\0'));

    // Nothing but SQL.TXT (and the database of a local data source) is left behind.
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "SQL.TXT" || name.ends_with(".db")) << name;
    }
}

TEST_P(QueryRunnerCases, AProgramDirectoryThatCannotBeWrittenGivesMinusOne) {
    InsertRows(2);
    RecordingShell shell;
    RecordingErrorDisplay errors;
    CResultTarget target;
    target.device = OutputDevice::File;
    target.programDirectory = dir_.File("no-such-directory");
    target.autoShowText = 1;
    target.shell = &shell;
    EXPECT_EQ(runner_.RunQuery(Select(), target, &errors), -1);
    EXPECT_TRUE(shell.opened.empty());
    // Not a fault of the statement: the box says which file and why.
    ASSERT_EQ(errors.shown.size(), 1u);
    EXPECT_NE(errors.shown[0].text.find("no-such-directory: No such file or directory"),
              std::string::npos)
        << errors.shown[0].text;
    // The missing directory must not be created on the way to the failure.
    EXPECT_FALSE(std::filesystem::exists(target.programDirectory));

    // The session and the runner go on working.
    CTextBlocks text;
    CResultTarget textTarget;
    textTarget.device = OutputDevice::Text;
    textTarget.text = &text;
    // The same runner with another target: the failed file must leave behind neither an open
    // result nor a lasting error.
    EXPECT_EQ(runner_.RunQuery(Select("order by n"), textTarget, &errors), 2);
    EXPECT_EQ(text.str(), ResultText({"n", "s"}, {{"1", "r1"}, {"2", "r2"}}));
}

TEST_P(QueryRunnerCases, TheListTargetGetsTheSteps) {
    InsertRows(1);
    RecordingPresentation list;
    CResultTarget target;
    target.device = OutputDevice::List;
    target.list = &list;
    // The list target passes the runner's steps on to the presentation it is given, so the rows
    // arrive just as when that presentation is handed over directly.
    EXPECT_EQ(runner_.RunQuery(Select(), target, nullptr), 1);
    EXPECT_EQ(list.rows, (std::vector<std::vector<std::string>>{{"1", "r1"}}));
}

}  // namespace query_test
