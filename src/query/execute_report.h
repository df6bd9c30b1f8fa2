// What the Execute SQL command makes of the editor's text and of the runner's result.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "query/server_words.h"
#include "sql/dialect.h"
#include "text/strings.h"

// The command's messages (string table numbers 32781, 32785 and 32786).
inline constexpr int kIdsNotConnected = 32781;
inline constexpr int kIdsMalformedQuery = 32785;
inline constexpr int kIdsQueryCompleted = 32786;
inline constexpr std::string_view kTextNotConnected = text::messages::kNotConnected;
inline constexpr std::string_view kTextMalformedQuery = text::messages::kMalformedQuery;
inline constexpr std::string_view kTextQueryCompleted = text::messages::kQueryCompleted;

// The editor's text in one line: outside literals, quoted names and dollar strings every run
// of carriage returns, line feeds and spaces becomes one space, a -- comment becomes a /* */
// comment, every other character (tabs included) is kept; inside them nothing changes. The
// dialect of the open session says where those begin and end (sql::CollapseWhitespace).
std::string CollapseWhitespace(std::string_view text, sql::Dialect dialect);

// `text` without the line feeds, carriage returns and spaces at either end, outside quotes.
std::string TrimStatementEnds(std::string_view text, sql::Dialect dialect);

// The statement the command runs, compares and keeps for the editor's text: collapsed, then
// trimmed.
std::string StatementOfEditorText(std::string_view text, sql::Dialect dialect);

// True when an executed statement may have created or dropped a table: outside its comments
// it contains "create" or "drop", letter case significant.
bool MayChangeTables(std::string_view statement, sql::Dialect dialect);

// The report line for the runner's result `rows` and the run's whole seconds:
// "Query completed in 2 seconds, 12 records returned", "Query completed in 0 seconds no
// records returned", or for -1 the malformed-query message.
std::string ExecuteReportLine(int rows, long long elapsedSeconds);

// The report line of a statement that the user stopped.
inline constexpr std::string_view kTextQueryStopped = "Query stopped by the user";

// What the Execute SQL command says for a session that is not open: the information box's line
// (on a line of its own) and the status pane's text.
std::string NotConnectedReportLine();

// What Execute's run came to, as the command reads it from the view.
struct ExecuteRunFacts {
    int rows = 0;  // -1 for a statement that failed or was stopped
    long long elapsedSeconds = 0;
    bool stopped = false;
    // Where the failure is in the editor's text, when the server told and the text aligns.
    std::optional<ErrorPlace> errorPlace;
    // The record limit left rows out.
    bool moreRows = false;
};
// What Execute shows of it: the status pane's text (before the note of an open transaction,
// which the command adds once the statement's effects are in) and the information box's line.
struct ExecuteOutcome {
    std::string status;
    std::string report;
};
ExecuteOutcome ExecuteOutcomeOf(const ExecuteRunFacts& run);
