// What Execute SQL makes of the editor's text, and its report line.
//
// Properties:
//   collapse     CollapseWhitespace leaves no line break and no two spaces in a row, keeps
//                every other character in its order, and is idempotent
//   statement    StatementOfEditorText is the collapsed text without a space at either end
//   report-line  the report line reads back as the rows and seconds it was made from
#include <charconv>

#include "fuzz_check.h"
#include "query/execute_report.h"

namespace {

std::string WithoutRuns(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c != '\r' && c != '\n' && c != ' ') out += c;
    }
    return out;
}

bool ReadNumber(std::string_view& text, long long& value) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc()) return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return true;
}

bool Consume(std::string_view& text, std::string_view prefix) {
    if (text.substr(0, prefix.size()) != prefix) return false;
    text.remove_prefix(prefix.size());
    return true;
}

void CheckReportLine(int rows, long long seconds) {
    const std::string line = ExecuteReportLine(rows, seconds);
    const std::string detail = std::to_string(rows) + ", " + std::to_string(seconds) + ": " + line;
    if (rows == -1) {
        fuzz::Check(line == kTextMalformedQuery, "report-line", detail);
        return;
    }
    std::string_view rest(line);
    long long readSeconds = 0;
    long long readRows = 0;
    bool ok = Consume(rest, "Query completed in ") && ReadNumber(rest, readSeconds) &&
              Consume(rest, " seconds") && readSeconds == seconds;
    if (rows == 0) {
        ok = ok && rest == " no records returned";
    } else {
        ok = ok && Consume(rest, ", ") && ReadNumber(rest, readRows) && readRows == rows &&
             rest == " records returned";
    }
    fuzz::Check(ok, "report-line", detail);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    int rows = static_cast<int>(input.Number(0x10000)) - 2;
    if (input.Byte() & 1) rows = rows * 0x7fff;
    long long seconds = static_cast<long long>(input.Number(0x10000));
    if (input.Byte() & 1) seconds = seconds * 0x7fffffffLL;
    CheckReportLine(rows, seconds);

    const std::string text = input.Rest();
    const std::string collapsed = CollapseWhitespace(text);
    fuzz::Check(collapsed.find_first_of("\r\n") == std::string::npos &&
                    collapsed.find("  ") == std::string::npos,
                "collapse", text + " -> " + collapsed);
    fuzz::Check(WithoutRuns(collapsed) == WithoutRuns(text), "collapse", text + " -> " + collapsed);
    fuzz::Check(CollapseWhitespace(collapsed) == collapsed, "collapse", text + " -> " + collapsed);

    const std::string statement = StatementOfEditorText(text);
    std::string_view expected(collapsed);
    if (!expected.empty() && expected.front() == ' ') expected.remove_prefix(1);
    if (!expected.empty() && expected.back() == ' ') expected.remove_suffix(1);
    fuzz::Check(statement == expected, "statement", text + " -> " + statement);
    return 0;
}
