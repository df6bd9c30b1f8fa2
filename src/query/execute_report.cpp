/*
 * Prepares editor text as a statement and words the outcome of a run. A row count of -1 marks a
 * failed run throughout, while 0 is a success without records. ExecuteOutcomeOf yields two texts,
 * a status and a report, which can differ for the same run.
 */
#include "query/execute_report.h"

#include "query/result_texts.h"
#include "sql/statement_text.h"

std::string CollapseWhitespace(std::string_view text, sql::Dialect dialect) {
    return sql::CollapseOutsideQuotes(text, dialect);
}

std::string TrimStatementEnds(std::string_view text, sql::Dialect dialect) {
    return sql::TrimOutsideQuotes(text, dialect);
}

std::string StatementOfEditorText(std::string_view text, sql::Dialect dialect) {
    // Whitespace is collapsed first, and the trim then works on the collapsed text.
    return TrimStatementEnds(CollapseWhitespace(text, dialect), dialect);
}
std::string ExecuteReportLine(int rows, long long elapsedSeconds) {
    if (rows == -1) return std::string(kTextMalformedQuery);
    std::string report(kTextQueryCompleted);
    report += " in ";
    report += std::to_string(elapsedSeconds);
    report += " seconds";
    // With 3 rows after 2 seconds the line ends in " in 2 seconds, 3 records returned"; with 0
    // rows it has no comma or number.
    if (rows != 0) {
        report += ", ";
        report += std::to_string(rows);
        report += " records returned";
    } else {
        report += " no records returned";
    }
    return report;
}

bool MayChangeTables(std::string_view statement, sql::Dialect dialect) {
    return sql::MentionsCreateOrDrop(statement, dialect, sql::LetterCase::Significant);
}

std::string NotConnectedReportLine() { return "\r\n" + std::string(kTextNotConnected); }

ExecuteOutcome ExecuteOutcomeOf(const ExecuteRunFacts& run) {
    ExecuteOutcome outcome;
    // Must precede the success path, where the count is cast to unsigned and -1 would turn into a
    // huge number.
    if (run.rows == -1) {
        outcome.status = run.errorPlace ? ErrorPlaceMessage(kTextMalformedQuery, *run.errorPlace)
                                        : std::string(kTextMalformedQuery);
        // A stop changes only the report; the status still gives the malformed-query text, with
        // the error's place if known.
        outcome.report = run.stopped ? kTextQueryStopped : kTextMalformedQuery;
        return outcome;
    }
    // The report stays as it is; the status pane tells that the record limit cut it.
    outcome.status = run.moreRows ? LimitCutText(static_cast<std::uint64_t>(run.rows))
                                  : std::string(kTextQueryCompleted);
    outcome.report = ExecuteReportLine(run.rows, run.elapsedSeconds);
    return outcome;
}
