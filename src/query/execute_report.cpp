#include "query/execute_report.h"

namespace {

bool IsCollapsed(char c) { return c == '\r' || c == '\n' || c == ' '; }

}  // namespace

std::string CollapseWhitespace(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool inRun = false;
    for (char c : text) {
        if (IsCollapsed(c)) {
            if (!inRun) out += ' ';
            inRun = true;
        } else {
            out += c;
            inRun = false;
        }
    }
    return out;
}

std::string TrimStatementEnds(std::string_view text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && IsCollapsed(text[first])) ++first;
    while (last > first && IsCollapsed(text[last - 1])) --last;
    return std::string(text.substr(first, last - first));
}

std::string StatementOfEditorText(std::string_view text) {
    return TrimStatementEnds(CollapseWhitespace(text));
}

std::string ExecuteReportLine(int rows, long long elapsedSeconds) {
    if (rows == -1) return std::string(kTextMalformedQuery);
    std::string report(kTextQueryCompleted);
    report += " in ";
    report += std::to_string(elapsedSeconds);
    report += " seconds";
    if (rows != 0) {
        report += ", ";
        report += std::to_string(rows);
        report += " records returned";
    } else {
        report += " no records returned";
    }
    return report;
}

bool MayChangeTables(std::string_view statement) {
    return statement.find("create") != std::string_view::npos ||
           statement.find("drop") != std::string_view::npos;
}
