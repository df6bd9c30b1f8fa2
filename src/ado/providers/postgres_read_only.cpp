#include "ado/providers/postgres_read_only.h"

#include "sql/lexer.h"

namespace ado {

// Only such a statement may be cancelled when its reader stops early; the words are looked at
// outside literals, quoted names, dollar strings and comments.
bool OnlyReads(std::string_view text) {
    bool first = true;
    bool reads = false;
    bool withQuery = false;
    sql::Lexer lexer(sql::Dialect::Postgres);
    lexer.Finish(text, [&](const sql::Token& token) {
        if (token.kind != sql::TokenKind::Word) return true;
        const std::string_view word = sql::TextOf(text, token);
        if (first) {
            first = false;
            withQuery = sql::IsKeyword(word, "with");
            reads = withQuery || sql::IsKeyword(word, "select") || sql::IsKeyword(word, "values") ||
                    sql::IsKeyword(word, "table");
        } else if (withQuery && (sql::IsKeyword(word, "insert") || sql::IsKeyword(word, "update") ||
                                 sql::IsKeyword(word, "delete") || sql::IsKeyword(word, "merge"))) {
            reads = false;
        }
        return true;
    });
    return reads;
}

bool ReadsThroughCursor(std::string_view text) {
    if (!OnlyReads(text)) return false;
    bool through = true;
    bool ended = false;         // a ";" was seen: only blanks and comments may follow
    std::string_view previous;  // the word just before, if the token before was one
    sql::Lexer lexer(sql::Dialect::Postgres);
    lexer.Finish(text, [&](const sql::Token& token) {
        // A literal, quoted name, dollar string or comment that runs to the end.
        if (!token.closed) through = false;
        if (!through || !sql::IsSignificant(token.kind)) return true;
        if (ended) {
            through = false;  // a second statement
            return true;
        }
        if (token.kind == sql::TokenKind::Semicolon) {
            ended = true;
            previous = {};
            return true;
        }
        if (token.kind != sql::TokenKind::Word) {
            previous = {};
            return true;
        }
        const std::string_view word = sql::TextOf(text, token);
        // SELECT ... INTO makes a table; FOR UPDATE, FOR SHARE, FOR NO KEY UPDATE and FOR KEY
        // SHARE lock every row the statement reads; a parameter ($1) is told apart by the
        // protocol the statement goes by.
        if (sql::IsKeyword(word, "into") || word.front() == '$' ||
            (sql::IsKeyword(previous, "for") &&
             (sql::IsKeyword(word, "update") || sql::IsKeyword(word, "share") ||
              sql::IsKeyword(word, "no") || sql::IsKeyword(word, "key")))) {
            through = false;
        }
        previous = word;
        return true;
    });
    return through;
}

}  // namespace ado
