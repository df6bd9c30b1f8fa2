/*
 * Cuts SQL text into tokens with a state machine that takes one byte at a time, so the text can
 * arrive in pieces. Scan calls Step for each byte; Step closes the token under way when the byte
 * shows its end, and Begin opens the next one with that same byte. End closes what is left once
 * the text is complete. Between calls the Lexer holds the state and the offset where the token
 * began, and it reads earlier bytes again through that offset, so the caller must keep them in the
 * text.
 */
#include "sql/lexer.h"

namespace sql {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsLetter(char c) {
    // Without the cast a byte such as 0xC3 would be negative where char is signed, and would fail
    // the comparison.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// Name characters: letters, digits, "_", "$" and every byte of a multi-byte character.
bool IsWordChar(char c) { return IsLetter(c) || IsDigit(c) || c == '$'; }

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool NestsComments(Dialect dialect) {
    return dialect == Dialect::Postgres || dialect == Dialect::Common;
}

}  // namespace

// Returns 1 for a token complete in its one character and 0 for one that stays open. A character
// that opens nothing in this dialect leaves the switch and becomes a word or Other: outside
// PostgreSQL "$" starts a word, outside MySQL "#" is Other.
int Lexer::Begin(char c, Token* done) {
    start_ = pos_;
    if (IsBlank(c)) {
        state_ = State::Blank;
        return 0;
    }
    auto quote = [this](char closing, TokenKind kind, bool backslash, bool doubling) {
        state_ = State::Quote;
        quote_ = closing;
        quoteKind_ = kind;
        backslash_ = backslash;
        doubling_ = doubling;
        return 0;
    };
    const bool mysql = dialect_ == Dialect::MySql;
    switch (c) {
        case ';':
            done[0] = {TokenKind::Semicolon, pos_, pos_ + 1, true};
            state_ = State::Start;
            return 1;
        case '\'':
            return quote('\'', TokenKind::Literal, mysql, true);
        case '"':
            return quote('"', mysql ? TokenKind::Literal : TokenKind::QuotedName, mysql, true);
        case '`':
            if (dialect_ != Dialect::Postgres)
                return quote('`', TokenKind::QuotedName, false, true);
            break;
        case '[':
            if (dialect_ == Dialect::Sqlite || dialect_ == Dialect::Common) {
                // No doubling: the first "]" closes the name, so [a]] is the name [a] and a single
                // "]".
                return quote(']', TokenKind::QuotedName, false, false);
            }
            break;
        case '-':
            state_ = State::Minus;
            return 0;
        case '/':
            state_ = State::Slash;
            return 0;
        case '#':
            if (mysql) {
                state_ = State::LineComment;
                return 0;
            }
            break;
        case '$':
            if (dialect_ == Dialect::Postgres) {
                state_ = State::Dollar;
                return 0;
            }
            break;
        default:
            break;
    }
    if (IsWordChar(c)) {
        state_ = State::Word;
        digitWord_ = IsDigit(c);
        return 0;
    }
    done[0] = {TokenKind::Other, pos_, pos_ + 1, true};
    state_ = State::Start;
    return 1;
}

// One byte can complete two tokens, the one it ends and the one it is by itself: in "a;" the ";"
// ends the word 0 to 1 and is the token 1 to 2.
int Lexer::Step(std::string_view text, Token* done) {
    const char c = text[pos_];
    int count = 0;
    // The token under way ends before `c`, which then begins the next one.
    auto endBefore = [&](TokenKind kind) {
        done[count++] = {kind, start_, pos_, true};
        count += Begin(c, done + count);
    };
    switch (state_) {
        case State::Start:
            count = Begin(c, done);
            break;
        case State::Blank:
            if (!IsBlank(c)) endBefore(TokenKind::Blank);
            break;
        case State::Word:
            // In PostgreSQL "$" does not continue a word that began with a digit, so $1$2 is two
            // parameters, while a$b stays one word.
            if (IsWordChar(c) && !(c == '$' && digitWord_ && dialect_ == Dialect::Postgres)) break;
            // The word so far must be the single letter E: in like'x' the word ends and a plain
            // literal begins. start_ stays on the E, which makes the prefix part of the literal.
            if (c == '\'' && dialect_ == Dialect::Postgres && pos_ == start_ + 1 &&
                (text[start_] == 'e' || text[start_] == 'E')) {
                // E'...': an escape string, a backslash takes the next character.
                state_ = State::Quote;
                quote_ = '\'';
                quoteKind_ = TokenKind::Literal;
                backslash_ = true;
                doubling_ = true;
                break;
            }
            endBefore(TokenKind::Word);
            break;
        case State::Minus:
            if (c == '-') {
                state_ = dialect_ == Dialect::MySql ? State::MinusMinus : State::LineComment;
                break;
            }
            endBefore(TokenKind::Other);
            break;
        case State::MinusMinus:
            if (static_cast<unsigned char>(c) <= 0x20) {
                // The line break is tested here because LineComment sees only the bytes after this
                // one and would run on through the next line.
                if (c == '\n') {
                    endBefore(TokenKind::LineComment);
                } else {
                    state_ = State::LineComment;
                }
                break;
            }
            // In MySQL 5--3 gives the words 5 and 3 with "--" as one token between them.
            endBefore(TokenKind::Other);
            break;
        case State::LineComment:
            if (c == '\n' || (c == '\r' && dialect_ == Dialect::Postgres)) {
                endBefore(TokenKind::LineComment);
            }
            break;
        case State::Slash:
            if (c == '*') {
                state_ = State::BlockComment;
                depth_ = 1;
                break;
            }
            endBefore(TokenKind::Other);
            break;
        case State::BlockComment:
            if (c == '*') {
                state_ = State::BlockStar;
            } else if (c == '/' && NestsComments(dialect_)) {
                state_ = State::BlockSlash;
            }
            break;
        case State::BlockStar:
            if (c == '/') {
                if (--depth_ == 0) {
                    done[count++] = {TokenKind::BlockComment, start_, pos_ + 1, true};
                    state_ = State::Start;
                } else {
                    state_ = State::BlockComment;
                }
            } else if (c != '*') {
                state_ = State::BlockComment;
            }
            break;
        case State::BlockSlash:
            if (c == '*') {
                ++depth_;
                state_ = State::BlockComment;
            } else if (c != '/') {
                state_ = State::BlockComment;
            }
            break;
        case State::Quote:
            if (c == quote_) {
                if (doubling_) {
                    state_ = State::QuoteEnd;
                } else {
                    done[count++] = {quoteKind_, start_, pos_ + 1, true};
                    state_ = State::Start;
                }
            } else if (c == '\\' && backslash_) {
                state_ = State::QuoteEscape;
            }
            break;
        case State::QuoteEscape:
            state_ = State::Quote;
            break;
        case State::QuoteEnd:
            // 'it''s' passes through QuoteEnd twice and comes out as one literal.
            if (c == quote_) {
                state_ = State::Quote;
                break;
            }
            endBefore(quoteKind_);
            break;
        case State::Dollar:
            if (c == '$') {
                tag_.assign("$$");
                match_ = 0;
                state_ = State::DollarBody;
            } else if (IsLetter(c)) {
                state_ = State::DollarTag;
            } else if (IsDigit(c)) {
                // A parameter: $1.
                state_ = State::Word;
                digitWord_ = true;
            } else {
                endBefore(TokenKind::Other);
            }
            break;
        case State::DollarTag:
            if (IsLetter(c) || IsDigit(c)) break;
            if (c == '$') {
                // For $fn$ start_ is at the first "$" and pos_ at the second, so tag_ holds the
                // exact bytes that must come again to close the string.
                tag_.assign(text.substr(start_, pos_ + 1 - start_));
                match_ = 0;
                state_ = State::DollarBody;
                break;
            }
            // No closing "$": not a dollar quote but a word.
            endBefore(TokenKind::Word);
            break;
        case State::DollarBody:
            // The tag holds "$" only at its two ends, so a mismatch restarts at a "$".
            if (c == tag_[match_]) {
                if (++match_ == tag_.size()) {
                    done[count++] = {TokenKind::DollarString, start_, pos_ + 1, true};
                    state_ = State::Start;
                }
            } else {
                // With the tag $a$, the bytes $$a$ give match_ 1, 1, 2, 3: the second "$" fails
                // against "a" but counts as a new start.
                match_ = c == '$' ? 1 : 0;
            }
            break;
    }
    // Moves on last, because the code above takes pos_ as the offset of c.
    ++pos_;
    return count;
}

// Going back to Start first makes a second call give nothing. A quote waiting in QuoteEnd counts
// as closed, since the byte that could have doubled it did not come.
bool Lexer::End(std::size_t size, Token& last) {
    const State state = state_;
    state_ = State::Start;
    switch (state) {
        case State::Start:
            return false;
        case State::Blank:
            last = {TokenKind::Blank, start_, size, true};
            return true;
        case State::Word:
        case State::DollarTag:
            last = {TokenKind::Word, start_, size, true};
            return true;
        case State::Minus:
        case State::MinusMinus:
        case State::Slash:
        case State::Dollar:
            last = {TokenKind::Other, start_, size, true};
            return true;
        case State::LineComment:
            last = {TokenKind::LineComment, start_, size, true};
            return true;
        case State::BlockComment:
        case State::BlockStar:
        case State::BlockSlash:
            last = {TokenKind::BlockComment, start_, size, false};
            return true;
        case State::Quote:
        case State::QuoteEscape:
            last = {quoteKind_, start_, size, false};
            return true;
        case State::QuoteEnd:
            last = {quoteKind_, start_, size, true};
            return true;
        case State::DollarBody:
            last = {TokenKind::DollarString, start_, size, false};
            return true;
    }
    return false;
}

// Blanks and comments are tokens too, so the tokens cover the text without gaps.
std::vector<Token> Tokenize(std::string_view text, Dialect dialect) {
    std::vector<Token> tokens;
    Lexer lexer(dialect);
    lexer.Finish(text, [&tokens](const Token& token) {
        tokens.push_back(token);
        return true;
    });
    return tokens;
}

// Only word is lowered, so a capital in lowerKeyword could not match.
bool IsKeyword(std::string_view word, std::string_view lowerKeyword) {
    if (word.size() != lowerKeyword.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        char c = word[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lowerKeyword[i]) return false;
    }
    return true;
}

}  // namespace sql
