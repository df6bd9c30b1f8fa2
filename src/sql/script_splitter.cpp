/*
 * Splits a SQL script that arrives in chunks into statements, client command lines and the data
 * blocks of COPY ... FROM STDIN. Process loops over modes: each one reads from its place in
 * buffer_, emits pieces and sets the next mode, or stops to wait for more bytes unless the text is
 * final. In statement mode the lexer cuts the tokens and StatementRules follows parentheses and
 * bodies to tell which ";" ends a statement. The offsets all point into buffer_, so whatever
 * removes or inserts text there must keep them in step.
 */
#include "sql/script_splitter.h"

#include <algorithm>
#include <array>

#include "sql/statement_text.h"

namespace sql {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// SQLite's own rule of a complete statement: after CREATE [TEMP] TRIGGER a ";" ends the
// statement only as the ";" after "; END". Its tokens: 0 ";", 1 blank, 2 other, 3 EXPLAIN,
// 4 CREATE, 5 TEMP, 6 TRIGGER, 7 END; state 1 is the start of a statement.
constexpr std::uint8_t kSqliteTransitions[8][8] = {
    /* 0 invalid */ {1, 0, 2, 3, 4, 2, 2, 2},
    /* 1 start   */ {1, 1, 2, 3, 4, 2, 2, 2},
    /* 2 normal  */ {1, 2, 2, 2, 2, 2, 2, 2},
    /* 3 explain */ {1, 3, 3, 2, 4, 2, 2, 2},
    /* 4 create  */ {1, 4, 2, 2, 2, 4, 5, 2},
    /* 5 trigger */ {6, 5, 5, 5, 5, 5, 5, 5},
    /* 6 semi    */ {6, 6, 5, 5, 5, 5, 5, 7},
    /* 7 end     */ {1, 7, 5, 5, 5, 5, 5, 5},
};

// Does not return 1, the column for blanks: the splitter passes on significant tokens only, and a
// blank or comment would count as 2 here.
int SqliteTokenOf(const Token& token, std::string_view word) {
    if (token.kind == TokenKind::Semicolon) return 0;
    if (token.kind != TokenKind::Word) return 2;
    if (IsKeyword(word, "explain")) return 3;
    if (IsKeyword(word, "create")) return 4;
    if (IsKeyword(word, "temp") || IsKeyword(word, "temporary")) return 5;
    if (IsKeyword(word, "trigger")) return 6;
    if (IsKeyword(word, "end")) return 7;
    return 2;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// "\copy ... from stdin": its data block follows in the script.
bool IsClientCopyFromStdin(std::string_view line) {
    // Only the first command of the line counts, so a \copy after \echo does not start a data
    // block.
    const std::vector<std::string> names = ClientCommandNames(line);
    if (names.empty() || !IsKeyword(names.front(), "\\copy")) return false;
    std::string_view previous;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (IsSpace(line[i]) || line[i] == '(' || line[i] == ')')) ++i;
        std::size_t end = i;
        while (end < line.size() && !IsSpace(line[end]) && line[end] != '(' && line[end] != ')') {
            ++end;
        }
        const std::string_view word = line.substr(i, end - i);
        // The two words must be neighbours: "\copy t from stdin" matches at its fourth word, "from
        // file stdin" does not.
        if (IsKeyword(previous, "from") && IsKeyword(word, "stdin")) return true;
        previous = word;
        i = end;
    }
    return false;
}

}  // namespace

// ---- StatementRules ----

void StatementRules::Reset() { *this = StatementRules(dialect_); }

// Takes the tokens of one statement in order. afterDot_ and paren_ still describe the text before
// this token while its keywords are judged, which is why both are updated at the end.
void StatementRules::Take(const Token& token, std::string_view text) {
    const bool word = token.kind == TokenKind::Word;
    const std::string_view w = word ? TextOf(text, token) : std::string_view();
    // A word after "." is a column or field name, whatever it spells.
    const bool keyword = word && !afterDot_;
    const int index = count_++;

    // COPY ... FROM STDIN, outside parentheses (COPY (query) TO ... holds a FROM of its own).
    if (index == 0 && keyword && IsKeyword(w, "copy")) copy_ = true;
    if (copy_) {
        // copyFrom_ says whether the token before this one was FROM, so it is read before it is
        // set anew. COPY t FROM STDIN sets copyStdin_ at index 3.
        if (copyFrom_ && keyword && IsKeyword(w, "stdin")) copyStdin_ = true;
        copyFrom_ = paren_ == 0 && keyword && IsKeyword(w, "from");
    }

    switch (dialect_) {
        case Dialect::Sqlite:
            // Rows are states, columns are token numbers and the cell is the next state. CREATE
            // TRIGGER ... ; END ; goes from 1 through 4, 5, 6 and 7 back to 1, while the first ";"
            // leads only to 6.
            sqliteState_ = kSqliteTransitions[sqliteState_][SqliteTokenOf(token, w)];
            break;
        case Dialect::Postgres:
            // The head: CREATE [OR REPLACE] FUNCTION|PROCEDURE.
            if (head_ < 3) {
                // head_ is 1 after CREATE, 2 after OR and 3 once the head is decided. CREATE OR
                // REPLACE FUNCTION gives 1, 2, 1, 3 and sets routine_; CREATE TABLE gives 1, 3 and
                // leaves it false.
                if (index == 0) {
                    head_ = keyword && IsKeyword(w, "create") ? 1 : 3;
                } else if (keyword && head_ == 1 && IsKeyword(w, "or")) {
                    head_ = 2;
                } else if (keyword && head_ == 2 && IsKeyword(w, "replace")) {
                    head_ = 1;
                } else {
                    routine_ = keyword && head_ == 1 &&
                               (IsKeyword(w, "function") || IsKeyword(w, "procedure"));
                    head_ = 3;
                }
            }
            // BEGIN opens a body only when ATOMIC is the very next token, so the flag lasts for
            // one token.
            if (beginSeen_) {
                beginSeen_ = false;
                if (keyword && IsKeyword(w, "atomic")) {
                    ++atomic_;
                    break;
                }
            }
            if (routine_ && keyword) {
                if (paren_ == 0 && atomic_ == 0 && IsKeyword(w, "begin")) {
                    beginSeen_ = true;
                } else if (atomic_ > 0 && IsKeyword(w, "case")) {
                    // CASE ... END inside the body ends with an END of its own.
                    ++atomic_;
                } else if (atomic_ > 0 && IsKeyword(w, "end")) {
                    // BEGIN ATOMIC ... CASE ... END ... END takes atomic_ through 1, 2, 1, 0, and
                    // a ";" can end the statement only at 0.
                    --atomic_;
                }
            }
            break;
        case Dialect::Common:
        case Dialect::MySql:
            // The head: CREATE [OR REPLACE] [TEMP|TEMPORARY] TRIGGER.
            if (index == 0) {
                head_ = keyword && IsKeyword(w, "create") ? 1 : 3;
            } else if (head_ == 1) {
                if (keyword && IsKeyword(w, "trigger")) {
                    trigger_ = true;
                    head_ = 3;
                } else if (!(keyword && (IsKeyword(w, "or") || IsKeyword(w, "replace") ||
                                         IsKeyword(w, "temp") || IsKeyword(w, "temporary")))) {
                    head_ = 3;
                }
            }
            if (body_) {
                // END counts only directly after a ";" and only until the next token: the END of a
                // CASE expression follows no ";", and in END IF the IF clears endReady_ again.
                endReady_ = lastSemicolon_ && keyword && IsKeyword(w, "end");
                lastSemicolon_ = token.kind == TokenKind::Semicolon;
            } else if (trigger_ && keyword && paren_ == 0 && IsKeyword(w, "begin")) {
                body_ = true;
                // BEGIN counts as a ";" so that an empty body, BEGIN END, can end too.
                lastSemicolon_ = true;
            }
            break;
    }

    if (token.kind == TokenKind::Other) {
        const char c = text[token.begin];
        if (c == '(') {
            ++paren_;
        } else if (c == ')' && paren_ > 0) {
            // A ")" without a "(" is ignored; a negative count would keep later semicolons from
            // ending the statement.
            --paren_;
        }
        afterDot_ = c == '.';
    } else {
        afterDot_ = false;
    }
}

// Tells whether a ";" coming now would end the statement, and changes nothing. The splitter asks
// before Take sees that ";", and passes it to Take only when the answer is no.
bool StatementRules::EndsAtSemicolon() const {
    switch (dialect_) {
        case Dialect::Sqlite:
            return kSqliteTransitions[sqliteState_][0] == 1;
        case Dialect::Postgres:
            return paren_ == 0 && atomic_ == 0;
        case Dialect::Common:
        case Dialect::MySql:
            return !body_ || endReady_;
    }
    return true;
}

// ---- ScriptSplitter ----

ScriptSplitter::ScriptSplitter(Dialect dialect)
    : dialect_(dialect), lexer_(dialect), rules_(dialect) {}

// Sets the offsets, the rules and the lexer to the same place together; a lexer left elsewhere
// would skip or repeat bytes.
void ScriptSplitter::StartStatement(std::size_t at) {
    mode_ = Mode::Statement;
    start_ = at;
    pos_ = at;
    rules_.Reset();
    executable_ = false;
    lexer_.Reset(at);
}

void ScriptSplitter::Restart() {
    buffer_.clear();
    carry_.clear();
    mode_ = Mode::ByteOrderMark;
    pos_ = start_ = dataStart_ = 0;
    lineStart_ = true;
    // A DELIMITER line changes this for all the text after it, so a new script has to start again
    // from ";".
    delimiter_ = ";";
    delimiterLine_ = false;
    rules_.Reset();
    lexer_.Reset(0);
}

// Drops the bytes before the piece under way and moves the offsets by the same count: with keep
// 10, a pos_ of 25 becomes 15. In Data mode start_ can lie before the dropped end and is held at
// 0. Outside statement mode the lexer needs no shift, as StartStatement resets it on the way back.
void ScriptSplitter::Compact() {
    const std::size_t keep = mode_ == Mode::Data ? dataStart_ : start_;
    if (keep == 0) return;
    buffer_.erase(0, keep);
    pos_ -= keep;
    start_ = start_ >= keep ? start_ - keep : 0;
    dataStart_ = dataStart_ >= keep ? dataStart_ - keep : 0;
    if (mode_ == Mode::Statement) lexer_.Shift(keep);
}

void ScriptSplitter::Process(bool final, const Sink& emit) {
    while (true) {
        switch (mode_) {
            case Mode::ByteOrderMark: {
                const std::string_view head = std::string_view(buffer_).substr(pos_, 3);
                // Waits while the few bytes so far could still become the mark: EF alone waits,
                // "S" starts a statement at once.
                if (head.size() < 3 && kByteOrderMark.starts_with(head) && !final) return;
                if (head == kByteOrderMark) {
                    Piece piece;
                    piece.kind = PieceKind::ByteOrderMark;
                    piece.text = head;
                    emit(piece);
                    pos_ += 3;
                }
                StartStatement(pos_);
                break;
            }
            case Mode::Statement:
                if (!ProcessStatement(final, emit)) return;
                break;
            case Mode::ClientLine:
            case Mode::CopyLine: {
                const std::size_t lineEnd = buffer_.find('\n', pos_);
                if (lineEnd == std::string::npos && !final) {
                    // The next call then searches only the new bytes for the line break, while
                    // start_ keeps the beginning of the line.
                    pos_ = buffer_.size();
                    return;
                }
                const std::size_t end = lineEnd == std::string::npos ? buffer_.size() : lineEnd + 1;
                Piece piece;
                piece.text = std::string_view(buffer_).substr(start_, end - start_);
                if (mode_ == Mode::CopyLine) {
                    piece.kind = PieceKind::CopyLineRest;
                    // Text after the ";" of a COPY, perhaps another statement, is set aside here
                    // until EndData puts it behind the data.
                    carry_.assign(piece.text);
                } else {
                    piece.kind = PieceKind::ClientCommand;
                    piece.content = true;
                    piece.copyFromStdin = !delimiterLine_ && IsClientCopyFromStdin(piece.text);
                    carry_.clear();
                }
                if (delimiterLine_) {
                    // DELIMITER and the first word after it, the new end.
                    std::size_t at =
                        std::min(piece.text.size(), std::string_view("delimiter").size());
                    while (at < piece.text.size() && IsSpace(piece.text[at])) ++at;
                    std::size_t end = at;
                    while (end < piece.text.size() && !IsSpace(piece.text[end])) ++end;
                    // For "DELIMITER //" at is 10 and end is 12, so the delimiter becomes "//".
                    // Without a word on the line the old one stays.
                    if (end > at) delimiter_.assign(piece.text.substr(at, end - at));
                    delimiterLine_ = false;
                }
                emit(piece);
                pos_ = end;
                if (piece.kind == PieceKind::CopyLineRest || piece.copyFromStdin) {
                    mode_ = Mode::Data;
                    dataStart_ = pos_;
                    lineStart_ = true;
                } else {
                    StartStatement(pos_);
                }
                break;
            }
            case Mode::Data:
                if (!ProcessData(final, emit)) return;
                break;
        }
    }
}

// Returns true when Process must go round again and false when more bytes are needed or the final
// text is used up. Scan stops the same way for a boundary and for a half-seen delimiter, so
// switched tells the two apart.
bool ScriptSplitter::ProcessStatement(bool final, const Sink& emit) {
    bool switched = false;
    auto statement = [&](std::size_t end, bool semicolon) {
        Piece piece;
        piece.kind = PieceKind::Statement;
        piece.text = std::string_view(buffer_).substr(start_, end - start_);
        piece.endedBySemicolon = semicolon;
        // False for blanks and comments alone, unless IsExecutableComment accepted one of the
        // comments.
        piece.content = rules_.Count() > 0 || executable_;
        piece.copyFromStdin = semicolon && rules_.CopyFromStdin();
        emit(piece);
        return piece.copyFromStdin;
    };
    auto sink = [&](const Token& token) {
        if (!IsSignificant(token.kind)) {
            if (IsExecutableComment(buffer_, token, dialect_)) executable_ = true;
            return true;
        }
        if (dialect_ == Dialect::MySql && rules_.Count() == 0 && token.kind == TokenKind::Word &&
            IsKeyword(TextOf(buffer_, token), "delimiter")) {
            // Blanks and comments before the word go out as a piece of their own, so that none of
            // the script's bytes are dropped.
            if (token.begin > start_) statement(token.begin, false);
            start_ = token.begin;
            // The line is read on from the end of the word, because the lexer may already have
            // taken the byte after it, which can be the line break.
            pos_ = token.end;
            mode_ = Mode::ClientLine;
            delimiterLine_ = true;
            switched = true;
            return false;
        }
        // With another delimiter set, every path in this block returns, so ";" is an ordinary
        // token and a backslash starts no client command.
        if (delimiter_ != ";") {
            bool pending = false;
            const std::size_t at = DelimiterAt(token, final, pending);
            if (pending) {
                // The rest of the delimiter may come with the next bytes: read again from here.
                lexer_.Reset(token.begin);
                // switched is still false, which makes Process wait for more bytes.
                return false;
            }
            if (at == std::string::npos) {
                rules_.Take(token, buffer_);
                return true;
            }
            statement(at, true);
            // The delimiter can reach past the token and the lexer may have read on, so the scan
            // stops and starts again right behind it: "//" found at 10 puts the next statement at
            // 12.
            StartStatement(at + delimiter_.size());
            switched = true;
            return false;
        }
        if (rules_.Count() == 0 && token.kind == TokenKind::Other && buffer_[token.begin] == '\\') {
            // Where a statement would start, a backslash starts a line of client commands.
            if (token.begin > start_) statement(token.begin, false);
            start_ = token.begin;
            pos_ = token.end;
            mode_ = Mode::ClientLine;
            switched = true;
            return false;
        }
        if (token.kind == TokenKind::Semicolon && rules_.EndsAtSemicolon()) {
            if (statement(token.begin, true)) {
                // The data starts on the next line.
                start_ = token.end;
                pos_ = token.end;
                mode_ = Mode::CopyLine;
                switched = true;
                return false;
            }
            StartStatement(token.end);
            // The scan can simply go on: after a one-character token the lexer already stands at
            // token.end, where StartStatement has just put it.
            return true;
        }
        // A ";" inside parentheses or a body comes here too and stays part of the statement.
        rules_.Take(token, buffer_);
        return true;
    };
    if (!lexer_.Scan(buffer_, sink)) return switched;
    if (!final) return false;
    lexer_.Finish(buffer_, sink);
    // The test avoids an empty piece when the script stops right after a ";".
    if (buffer_.size() > start_) statement(buffer_.size(), false);
    start_ = buffer_.size();
    return false;
}

// Tries each byte of the token, since a delimiter can begin inside one: with "$$" in MySQL, end$$
// is a single word and the match lies 3 bytes into it. Quoted tokens are passed over.
std::size_t ScriptSplitter::DelimiterAt(const Token& token, bool final, bool& pending) const {
    pending = false;
    if (IsQuoted(token.kind)) return std::string::npos;
    for (std::size_t at = token.begin; at < token.end; ++at) {
        const std::string_view rest = std::string_view(buffer_).substr(at);
        if (rest.starts_with(delimiter_)) return at;
        // With ";;" a single ";" at the end of the buffer may be the first half, so nothing is
        // decided until more bytes come or the text is final.
        if (!final && rest.size() < delimiter_.size() && delimiter_.starts_with(rest)) {
            pending = true;
            return std::string::npos;
        }
    }
    return std::string::npos;
}

// Passes the data on unparsed and looks only for the end marker at the start of a line. Data may
// go out in several pieces, cut wherever a chunk ended.
bool ScriptSplitter::ProcessData(bool final, const Sink& emit) {
    auto flush = [&] {
        if (pos_ > dataStart_) {
            Piece piece;
            piece.kind = PieceKind::CopyData;
            piece.text = std::string_view(buffer_).substr(dataStart_, pos_ - dataStart_);
            emit(piece);
        }
        dataStart_ = pos_;
    };
    auto end = [&](std::size_t length) {
        flush();
        Piece piece;
        piece.kind = PieceKind::CopyEnd;
        piece.text = std::string_view(buffer_).substr(pos_, length);
        emit(piece);
        pos_ += length;
        EndData(emit);
        return true;
    };
    static constexpr std::array<std::string_view, 2> kEnds{"\\.\n", "\\.\r\n"};
    while (pos_ < buffer_.size()) {
        if (lineStart_) {
            const std::string_view rest = std::string_view(buffer_).substr(pos_);
            bool prefix = false;
            for (std::string_view marker : kEnds) {
                if (rest.starts_with(marker)) return end(marker.size());
                if (marker.starts_with(rest)) prefix = true;
            }
            if (prefix) {
                if (!final) {
                    // What comes before the possible marker goes out now; the doubtful bytes stay
                    // from dataStart_ on and are tested again with the next chunk.
                    flush();
                    return false;
                }
                // "\." on the last line of the script, without its line break.
                if (rest == "\\." || rest == "\\.\r") return end(rest.size());
            }
            // Kept across calls, so that a line split between chunks is not tested for the marker
            // in its middle.
            lineStart_ = false;
        }
        const std::size_t lineEnd = buffer_.find('\n', pos_);
        if (lineEnd == std::string::npos) {
            pos_ = buffer_.size();
            break;
        }
        pos_ = lineEnd + 1;
        lineStart_ = true;
    }
    flush();
    if (!final) return false;
    // The script ended inside the data: an empty CopyEnd still closes the block, and Process goes
    // on with the carried text.
    return end(0);
}

// Runs after CopyEnd was emitted, because the insertion changes the buffer that piece was read
// from. After COPY t FROM STDIN; SELECT 1; the carried SELECT is then read as the next statement.
void ScriptSplitter::EndData(const Sink&) {
    // The rest of the COPY line comes after the data, as the client reads it.
    buffer_.insert(pos_, carry_);
    carry_.clear();
    StartStatement(pos_);
}

// ---- client commands ----

std::vector<std::string> ClientCommandNames(std::string_view line) {
    std::vector<std::string> names;
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == '\\') {
            std::size_t end = i + 1;
            if (end < line.size() && line[end] == '\\') {
                // "\\" ends the commands of the line.
                names.emplace_back("\\\\");
                break;
            }
            while (end < line.size() && !IsSpace(line[end]) && line[end] != '\\') ++end;
            // A name keeps its backslash and ends at a blank or at the next backslash, so "\a\t"
            // gives two names.
            names.emplace_back(line.substr(i, end - i));
            i = end;
        } else if (c == '\'') {
            // A backslash inside takes the next character; '' is a quote inside.
            for (++i; i < line.size() && line[i] != '\''; ++i) {
                if (line[i] == '\\') ++i;
            }
            // An unclosed quote takes the rest of the line and can leave i past its end, which the
            // loop test allows for.
            ++i;
        } else if (c == '"' || c == '`') {
            for (++i; i < line.size() && line[i] != c; ++i) {
            }
            ++i;
        } else {
            ++i;
        }
    }
    return names;
}

// The comparison is exact, letter case included, and expects a name as ClientCommandNames gives
// it.
bool EndsScript(std::string_view clientCommand) {
    return clientCommand == "\\q" || clientCommand == "\\quit";
}

}  // namespace sql
