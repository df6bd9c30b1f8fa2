// The one SQL tokenizer: cuts statement text into blanks, comments, literals, quoted names,
// dollar-quoted strings, words and single characters, by the rules of a dialect. Everything
// that must know where a quote or a comment begins and ends (the statement splitter of SQL
// files, Execute's collapse, the read-only check, the blank-tail check, the create/drop test)
// reads the text through it, so they never disagree.
//
// The lexer is fed a text that may grow at its end: it reads from where it stopped, and a
// token whose end depends on the next byte ("-" before "-", a quote that may be doubled) waits
// for it. So a text streamed in chunks of any size gives the same tokens as the whole text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sql/dialect.h"

namespace sql {

enum class TokenKind : std::uint8_t {
    Blank,         // spaces, tabs, line breaks, form feeds
    LineComment,   // "--" (or "#") to the end of its line, the line break not included
    BlockComment,  // "/* ... */", nested where the dialect nests them
    Literal,       // a string with its quotes and prefix: '...', E'...', and "..." in MySQL
    QuotedName,    // "...", [...], `...`
    DollarString,  // $tag$ ... $tag$
    Word,          // a name, a keyword, a number, a parameter ($1)
    Semicolon,     // ";"
    Other,         // any other single character: operators, parentheses, commas, dots
};

struct Token {
    TokenKind kind = TokenKind::Other;
    std::size_t begin = 0;  // offset of its first byte in the text
    std::size_t end = 0;    // offset after its last byte
    // False for a quote, comment or dollar string that the text ends inside.
    bool closed = true;
};

// Anything but blanks and comments.
constexpr bool IsSignificant(TokenKind kind) {
    return kind != TokenKind::Blank && kind != TokenKind::LineComment &&
           kind != TokenKind::BlockComment;
}

// Literals, quoted names and dollar strings: what the database reads byte for byte.
constexpr bool IsQuoted(TokenKind kind) {
    return kind == TokenKind::Literal || kind == TokenKind::QuotedName ||
           kind == TokenKind::DollarString;
}

class Lexer {
  public:
    explicit Lexer(Dialect dialect = Dialect::Common) : dialect_(dialect) {}

    Dialect GetDialect() const { return dialect_; }

    // A new text starts at offset `position` of the text given to Scan.
    void Reset(std::size_t position = 0) {
        state_ = State::Start;
        pos_ = position;
        start_ = position;
    }
    // Where the next Scan reads on.
    std::size_t Position() const { return pos_; }
    // The text lost its first `count` bytes, none of them in the token under way.
    void Shift(std::size_t count) {
        pos_ -= count;
        start_ = start_ >= count ? start_ - count : 0;
    }

    // Reads `text` from Position() on and hands every token it completes to `sink` (a callable
    // taking const Token& and returning bool). A sink that returns false stops the scan after
    // that token, which it may do only for a token of one character (";" or another single
    // character); the scan then returns false.
    template <class Sink>
    bool Scan(std::string_view text, Sink&& sink) {
        Token done[2];
        while (pos_ < text.size()) {
            const int count = Step(text, done);
            for (int k = 0; k < count; ++k) {
                if (!sink(static_cast<const Token&>(done[k]))) return false;
            }
        }
        return true;
    }

    // The text is complete: scans the rest of it, then ends the token under way there.
    template <class Sink>
    void Finish(std::string_view text, Sink&& sink) {
        if (!Scan(text, sink)) return;
        Token last;
        if (End(text.size(), last)) sink(static_cast<const Token&>(last));
    }

  private:
    enum class State : std::uint8_t {
        Start,
        Blank,
        Word,
        Minus,       // "-": a comment if another follows
        MinusMinus,  // MySQL "--": a comment if a blank or control character follows
        Slash,       // "/": a comment if "*" follows
        LineComment,
        BlockComment,
        BlockStar,   // "*" inside a comment: "/" ends it
        BlockSlash,  // "/" inside a nesting comment: "*" opens another
        Quote,
        QuoteEscape,  // after a backslash inside a quote that takes escapes
        QuoteEnd,     // after the closing quote: a second one is a quote inside
        Dollar,       // PostgreSQL "$": a dollar quote, a parameter or a lone "$"
        DollarTag,
        DollarBody,
    };

    // Takes the byte at pos_; the tokens it completes go to `done` (at most two).
    int Step(std::string_view text, Token* done);
    // A token starts at pos_ with `c`; a token of that one character goes to `done`.
    int Begin(char c, Token* done);
    // Ends the token under way at `size`.
    bool End(std::size_t size, Token& last);

    Dialect dialect_;
    State state_ = State::Start;
    std::size_t pos_ = 0;
    std::size_t start_ = 0;  // where the token under way began
    char quote_ = '\'';      // the closing quote character of the quote under way
    TokenKind quoteKind_ = TokenKind::Literal;
    bool backslash_ = false;  // the quote under way takes backslash escapes
    bool doubling_ = true;    // a doubled closing quote stands for one inside
    bool digitWord_ = false;  // the word under way began with a digit
    int depth_ = 0;           // nesting of the comment under way
    std::string tag_;         // the closing $tag$ of the dollar string under way
    std::size_t match_ = 0;   // bytes of tag_ matched at the end of the body so far
};

// Every token of a whole text.
std::vector<Token> Tokenize(std::string_view text, Dialect dialect);

// The token's bytes.
inline std::string_view TextOf(std::string_view text, const Token& token) {
    return text.substr(token.begin, token.end - token.begin);
}

// True when `word` is `lowerKeyword` in any letter case (ASCII letters only).
bool IsKeyword(std::string_view word, std::string_view lowerKeyword);

}  // namespace sql
