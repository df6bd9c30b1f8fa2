#include "sql/statement_text.h"

#include <algorithm>
#include <vector>

#include "sql/lexer.h"

namespace sql {

namespace {

bool IsCollapsed(char c) { return c == '\r' || c == '\n' || c == ' '; }

// Appends `text` with every run of carriage returns, line feeds and spaces made one space.
void AppendCollapsed(std::string& out, std::string_view text) {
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
}

// A -- (or #) comment as a /* */ comment with the same words. A "*/" or "/*" in its words is
// kept apart by a space, so that it neither ends the comment early nor opens a nested one.
void AppendAsBlockComment(std::string& out, std::string_view comment) {
    const std::string_view words = comment.substr(comment.front() == '#' ? 1 : 2);
    std::string body;
    AppendCollapsed(body, words);
    while (!body.empty() && body.back() == ' ') body.pop_back();
    std::string converted = "/*";
    // "/*!" runs its text in MySQL.
    if (!body.empty() && body.front() == '!') converted += ' ';
    for (char c : body) {
        const char last = converted.back();
        if ((last == '*' && c == '/') || (last == '/' && c == '*')) converted += ' ';
        converted += c;
    }
    converted += " */";
    out += converted;
}

bool JoinsLiteralsOverLines(Dialect dialect) {
    return dialect == Dialect::Postgres || dialect == Dialect::Common;
}

}  // namespace

std::string CollapseOutsideQuotes(std::string_view text, Dialect dialect) {
    const std::vector<Token> tokens = Tokenize(text, dialect);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        const std::string_view bytes = TextOf(text, token);
        switch (token.kind) {
            case TokenKind::Blank:
                if (JoinsLiteralsOverLines(dialect) && i > 0 && i + 1 < tokens.size() &&
                    tokens[i - 1].kind == TokenKind::Literal &&
                    tokens[i + 1].kind == TokenKind::Literal &&
                    bytes.find('\n') != std::string_view::npos) {
                    // 'a'<line break>'b' is one literal 'ab'; 'a' 'b' is an error.
                    out += '\n';
                } else {
                    AppendCollapsed(out, bytes);
                }
                break;
            case TokenKind::LineComment:
                AppendAsBlockComment(out, bytes);
                break;
            case TokenKind::BlockComment:
                AppendCollapsed(out, bytes);
                break;
            default:
                out += bytes;
                break;
        }
    }
    return out;
}

std::string TrimOutsideQuotes(std::string_view text, Dialect dialect) {
    // What lies inside a quote is never trimmed.
    std::size_t firstQuoted = text.size();
    std::size_t lastQuoted = 0;
    for (const Token& token : Tokenize(text, dialect)) {
        if (!IsQuoted(token.kind)) continue;
        firstQuoted = std::min(firstQuoted, token.begin);
        lastQuoted = std::max(lastQuoted, token.end);
    }
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < firstQuoted && first < last && IsCollapsed(text[first])) ++first;
    while (last > lastQuoted && last > first && IsCollapsed(text[last - 1])) --last;
    return std::string(text.substr(first, last - first));
}

bool IsExecutableComment(std::string_view text, const Token& token, Dialect dialect) {
    if (dialect != Dialect::MySql || token.kind != TokenKind::BlockComment) return false;
    const std::string_view head = TextOf(text, token).substr(0, 4);
    return head.starts_with("/*!") || head == "/*M!";
}

bool HasStatement(std::string_view text, Dialect dialect) {
    bool found = false;
    Lexer lexer(dialect);
    lexer.Finish(text, [&](const Token& token) {
        if ((IsSignificant(token.kind) && token.kind != TokenKind::Semicolon) ||
            IsExecutableComment(text, token, dialect)) {
            found = true;
        }
        return true;
    });
    return found;
}

bool MentionsCreateOrDrop(std::string_view text, Dialect dialect, LetterCase letterCase) {
    // "create" and "drop" are letters only, so each lies within one token: a word, or a
    // literal, quoted name or dollar string that holds it.
    auto holds = [letterCase](std::string_view bytes, std::string_view word) {
        if (letterCase == LetterCase::Significant) return bytes.find(word) != std::string::npos;
        for (std::size_t at = 0; at + word.size() <= bytes.size(); ++at) {
            if (IsKeyword(bytes.substr(at, word.size()), word)) return true;
        }
        return false;
    };
    bool found = false;
    Lexer lexer(dialect);
    lexer.Finish(text, [&](const Token& token) {
        if (!found && IsSignificant(token.kind)) {
            const std::string_view bytes = TextOf(text, token);
            found = holds(bytes, "create") || holds(bytes, "drop");
        }
        return true;
    });
    return found;
}

}  // namespace sql
