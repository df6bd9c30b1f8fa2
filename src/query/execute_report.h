// What the Execute SQL command makes of the editor's text and of the runner's result.
#pragma once

#include <string>
#include <string_view>

// The command's messages (string table numbers 32781, 32785 and 32786).
inline constexpr int kIdsNotConnected = 32781;
inline constexpr int kIdsMalformedQuery = 32785;
inline constexpr int kIdsQueryCompleted = 32786;
inline constexpr std::string_view kTextNotConnected = "You must connect to a datasource first !";
inline constexpr std::string_view kTextMalformedQuery =
    "malformed query, there was an error while executing the query";
inline constexpr std::string_view kTextQueryCompleted = "Query completed";

// Every run of carriage returns, line feeds and spaces becomes one space; every other
// character, tabs included, is kept.
std::string CollapseWhitespace(std::string_view text);

// `text` without the line feeds, carriage returns and spaces at either end.
std::string TrimStatementEnds(std::string_view text);

// The statement the command runs for the editor's text: collapsed, then trimmed.
std::string StatementOfEditorText(std::string_view text);

// True when an executed statement may have created or dropped a table: it contains "create"
// or "drop", letter case significant.
bool MayChangeTables(std::string_view statement);

// The report line for the runner's result `rows` and the run's whole seconds:
// "Query completed in 2 seconds, 12 records returned", "Query completed in 0 seconds no
// records returned", or for -1 the malformed-query message.
std::string ExecuteReportLine(int rows, long long elapsedSeconds);

// The report line of a statement that the user stopped.
inline constexpr std::string_view kTextQueryStopped = "Query stopped by the user";
