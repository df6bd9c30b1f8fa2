// What Execute SQL makes of the editor's text, and its report line.
//
// Properties:
//   collapse     in every dialect, CollapseWhitespace keeps every token that is no blank and
//                no comment, byte for byte and in order (literals, quoted names and dollar
//                strings included); outside them it leaves no line break (but the one that
//                joins two PostgreSQL literals), no two spaces in a row and no -- comment; and
//                it is idempotent
//   statement    StatementOfEditorText is the collapsed text without a space or line break at
//                either end outside a quote
//   report-line  the report line reads back as the rows and seconds it was made from
#include <charconv>
#include <vector>

#include "fuzz_check.h"
#include "query/execute_report.h"
#include "sql/lexer.h"

namespace {

// The tokens that carry meaning: neither blanks nor comments.
std::vector<std::string> Meaningful(std::string_view text, sql::Dialect dialect) {
    std::vector<std::string> out;
    for (const sql::Token& token : sql::Tokenize(text, dialect)) {
        if (sql::IsSignificant(token.kind)) out.emplace_back(sql::TextOf(text, token));
    }
    return out;
}

// The bytes outside literals, quoted names and dollar strings, with "|" where one stood.
std::string Outside(std::string_view text, sql::Dialect dialect, bool& lineComment) {
    std::string out;
    lineComment = false;
    for (const sql::Token& token : sql::Tokenize(text, dialect)) {
        if (token.kind == sql::TokenKind::LineComment) lineComment = true;
        out += sql::IsQuoted(token.kind) ? std::string("|") : std::string(sql::TextOf(text, token));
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

    static constexpr sql::Dialect kDialects[] = {sql::Dialect::Common, sql::Dialect::Sqlite,
                                                 sql::Dialect::Postgres, sql::Dialect::MySql};
    const sql::Dialect dialect = kDialects[input.Byte() % 4];
    const std::string name(sql::DialectName(dialect));
    const std::string text = input.Rest();
    const std::string collapsed = CollapseWhitespace(text, dialect);
    const std::string detail = name + ": " + text + " -> " + collapsed;
    fuzz::Check(Meaningful(collapsed, dialect) == Meaningful(text, dialect), "collapse", detail);
    bool lineComment = false;
    std::string outside = Outside(collapsed, dialect, lineComment);
    fuzz::Check(!lineComment, "collapse", detail);
    if (dialect == sql::Dialect::Postgres || dialect == sql::Dialect::Common) {
        // 'a'<line break>'b' is one literal: the one line feed stays.
        for (std::size_t at; (at = outside.find("|\n|")) != std::string::npos;) {
            outside.replace(at, 3, "||");
        }
    }
    fuzz::Check(outside.find_first_of("\r\n") == std::string::npos &&
                    outside.find("  ") == std::string::npos,
                "collapse", detail);
    fuzz::Check(CollapseWhitespace(collapsed, dialect) == collapsed, "collapse", detail);

    const std::string statement = StatementOfEditorText(text, dialect);
    fuzz::Check(statement == TrimStatementEnds(collapsed, dialect), "statement", detail);
    fuzz::Check(Meaningful(statement, dialect) == Meaningful(text, dialect), "statement",
                detail + " -> " + statement);
    if (!statement.empty()) {
        // Only a quote that the text ends inside keeps a blank at the end.
        const auto tokens = sql::Tokenize(statement, dialect);
        auto blank = [](char c) { return c == ' ' || c == '\r' || c == '\n'; };
        const bool openQuote = sql::IsQuoted(tokens.back().kind) && !tokens.back().closed;
        fuzz::Check(!blank(statement.front()) && (!blank(statement.back()) || openQuote),
                    "statement", detail + " -> " + statement);
    }
    return 0;
}
