// Splits an SQL script (an SQL file) into what it holds: statements ended by ";", the lines of
// client commands ("\echo ...", "\quit") that no database reads, and the data blocks of
// COPY ... FROM STDIN, which are data and never statements. The script streams through in
// chunks of any size; every byte of it belongs to exactly one piece, and a statement's bytes
// are the file's bytes, CR LF included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "sql/dialect.h"
#include "sql/lexer.h"

namespace sql {

enum class PieceKind : std::uint8_t {
    ByteOrderMark,  // the UTF-8 byte order mark at the very start
    Statement,      // a statement, without the ";" that ended it
    ClientCommand,  // a line of client commands where a statement would start, its line break
                    // included
    CopyLineRest,   // what follows the ";" of a COPY ... FROM STDIN on its line, line break
                    // included: it is read again after the data block, as the data starts on
                    // the next line
    CopyData,       // bytes of a data block (a block comes in as many pieces as it takes)
    CopyEnd,        // the line "\." that ends a data block, line break included; empty when
                    // the script ends inside the block
};
// In MySQL a line "DELIMITER <end>" where a statement would start is a client command too:
// statements then end at <end> (outside quotes and comments) instead of ";", until the next
// such line, as the mysql and mariadb clients read them.

struct Piece {
    PieceKind kind = PieceKind::Statement;
    std::string_view text;  // valid only while the piece is handed over
    // A statement ended by ";" (the ";" is no part of the text).
    bool endedBySemicolon = false;
    // A statement that holds more than blanks and comments.
    bool content = false;
    // A statement COPY ... FROM STDIN, or a client command "\copy ... from stdin", ended
    // where its data block follows.
    bool copyFromStdin = false;
};

// Where a statement ends, by the dialect's rules, from its significant tokens one by one.
class StatementRules {
  public:
    explicit StatementRules(Dialect dialect) : dialect_(dialect) {}
    void Reset();
    // The next significant token of the statement; a ";" that does not end it comes here too.
    void Take(const Token& token, std::string_view text);
    // Whether a ";" now ends the statement.
    bool EndsAtSemicolon() const;
    // Significant tokens taken so far.
    int Count() const { return count_; }
    // COPY ... FROM STDIN, from its words outside parentheses.
    bool CopyFromStdin() const { return copyStdin_; }

  private:
    Dialect dialect_;
    int count_ = 0;
    int paren_ = 0;
    bool afterDot_ = false;  // the last token was "." (a name follows, never a keyword)
    bool copy_ = false;
    bool copyFrom_ = false;
    bool copyStdin_ = false;
    // SQLite: the state of SQLite's own completeness machine.
    std::uint8_t sqliteState_ = 1;
    // PostgreSQL: CREATE [OR REPLACE] FUNCTION|PROCEDURE ... BEGIN ATOMIC ... END.
    std::uint8_t head_ = 0;  // how far the head of a routine has been read
    bool routine_ = false;
    bool beginSeen_ = false;  // BEGIN was the last word: ATOMIC may follow
    int atomic_ = 0;          // BEGIN ATOMIC and CASE not yet ended by END
    // Common and MySQL: CREATE [OR REPLACE] [TEMP] TRIGGER ... BEGIN ... END.
    bool trigger_ = false;
    bool body_ = false;
    bool lastSemicolon_ = false;  // the last token was ";" (or the BEGIN of the body)
    bool endReady_ = false;       // END right after ";": the next ";" ends the trigger
};

class ScriptSplitter {
  public:
    explicit ScriptSplitter(Dialect dialect = Dialect::Common);

    // Feeds the next bytes of the script; each piece completed is handed to `emit` (a
    // callable taking const Piece&).
    template <class Emit>
    void Feed(std::string_view text, Emit&& emit) {
        buffer_.append(text);
        Process(false, Sink{&emit, &Call<Emit>});
        Compact();
    }
    // The script has ended: the pieces still under way are handed over. The splitter is then
    // ready for a new script.
    template <class Emit>
    void Finish(Emit&& emit) {
        Process(true, Sink{&emit, &Call<Emit>});
        Restart();
    }

  private:
    struct Sink {
        void* target;
        void (*call)(void*, const Piece&);
        void operator()(const Piece& piece) const { call(target, piece); }
    };
    template <class Emit>
    static void Call(void* target, const Piece& piece) {
        (*static_cast<std::remove_reference_t<Emit>*>(target))(piece);
    }

    enum class Mode : std::uint8_t { ByteOrderMark, Statement, ClientLine, CopyLine, Data };

    void Process(bool final, const Sink& emit);
    bool ProcessStatement(bool final, const Sink& emit);
    bool ProcessData(bool final, const Sink& emit);
    void StartStatement(std::size_t at);
    void EndData(const Sink& emit);
    void Compact();
    void Restart();

    // Where the statement under way ends by the custom delimiter: its offset, the offset of
    // a start of it that the bytes read so far may complete (`pending`), or npos.
    std::size_t DelimiterAt(const Token& token, bool final, bool& pending) const;

    Dialect dialect_;
    Lexer lexer_;
    StatementRules rules_;
    // MySQL: what ends a statement, as the last DELIMITER line set it; whether the line under
    // way is a DELIMITER line.
    std::string delimiter_ = ";";
    bool delimiterLine_ = false;
    // MySQL: the statement under way holds a comment whose text the server runs.
    bool executable_ = false;
    Mode mode_ = Mode::ByteOrderMark;
    std::string buffer_;
    std::size_t pos_ = 0;        // next byte to read outside the statement mode
    std::size_t start_ = 0;      // where the piece under way began
    std::size_t dataStart_ = 0;  // data not yet handed over begins here
    bool lineStart_ = true;      // the data block is at the start of a line
    std::string carry_;          // the rest of the COPY line, read again after the data
};

// The client commands of a client command line, in order, each by its name with its
// backslash: "\echo Use ... \quit" gives "\echo" and "\quit". A backslash inside '...', "..."
// or `...` starts no command.
std::vector<std::string> ClientCommandNames(std::string_view line);

// True for "\q" and "\quit", which end the script.
bool EndsScript(std::string_view clientCommand);

}  // namespace sql
