// The splitter of SQL files (sql::ScriptSplitter), in every dialect.
//
// Scripts are put together from tokens whose meaning the target knows: words, literals,
// quoted names, comments, escape strings, dollar-quoted strings, BEGIN ATOMIC bodies and
// trigger bodies of the dialect, any of which may hold ";", with client command lines and
// COPY ... FROM STDIN data blocks between the statements; or the input is any text.
//
// Properties:
//   pieces     every byte of any text is in the pieces, in order: joined they give the text
//              back (the rest of a COPY line, which is read again after its data block,
//              counted once)
//   streaming  fed in pieces of any size, the text splits as it does whole
//   sqlite     in the SQLite dialect a statement ends where sqlite3_complete says the text
//              first makes a complete statement (the reference model: SQLite's own rule)
//   content    a statement holds more than blanks and comments exactly when the statement
//              text check (sql::HasStatement) says so
//   no-split   a ";" inside a literal, quoted name, comment, dollar string, BEGIN ATOMIC or
//              trigger body ends no statement, and no client command line or data line is a
//              statement: the pieces are exactly those the script was made of
#include <sqlite3.h>

#include <array>
#include <vector>

#include "fuzz_check.h"
#include "sql/script_splitter.h"
#include "sql/statement_text.h"

namespace {

using sql::Dialect;
using sql::PieceKind;

struct Piece {
    PieceKind kind;
    std::string text;
    bool ended;
    bool content;
    bool copy;
};

// The pieces, consecutive data pieces joined (how a block is cut depends on the reads).
std::vector<Piece> Split(std::string_view text, Dialect dialect, fuzz::Input* sizes) {
    sql::ScriptSplitter splitter(dialect);
    std::vector<Piece> pieces;
    auto keep = [&pieces](const sql::Piece& p) {
        if (p.kind == PieceKind::CopyData && !pieces.empty() &&
            pieces.back().kind == PieceKind::CopyData) {
            pieces.back().text += p.text;
            return;
        }
        pieces.push_back(
            {p.kind, std::string(p.text), p.endedBySemicolon, p.content, p.copyFromStdin});
    };
    if (sizes == nullptr) {
        splitter.Feed(text, keep);
    } else {
        while (!text.empty()) {
            const std::size_t n = std::min<std::size_t>(text.size(), 1 + sizes->Byte() % 7);
            splitter.Feed(text.substr(0, n), keep);
            text.remove_prefix(n);
        }
    }
    splitter.Finish(keep);
    return pieces;
}

bool operator==(const Piece& a, const Piece& b) {
    return a.kind == b.kind && a.text == b.text && a.ended == b.ended && a.content == b.content &&
           a.copy == b.copy;
}

// The text the pieces came from: the rest of a COPY line appears again at the start of what
// follows its data block, and is left out there.
std::string Joined(const std::vector<Piece>& pieces) {
    std::string out;
    std::string rest;
    std::size_t skip = 0;
    for (const Piece& p : pieces) {
        std::string text = p.text + (p.kind == PieceKind::Statement && p.ended ? ";" : "");
        if (p.kind == PieceKind::CopyLineRest) rest = p.text;
        if (p.kind == PieceKind::ClientCommand && p.copy) rest.clear();
        const std::size_t drop = std::min(skip, text.size());
        skip -= drop;
        out += text.substr(drop);
        if (p.kind == PieceKind::CopyEnd) skip += rest.size();
    }
    return out;
}

Dialect DialectOf(std::uint8_t byte) {
    static constexpr std::array<Dialect, 4> kDialects{Dialect::Common, Dialect::Sqlite,
                                                      Dialect::Postgres, Dialect::MySql};
    return kDialects[byte % kDialects.size()];
}

void CheckAnyText(const std::string& text, Dialect dialect, const std::uint8_t* data,
                  std::size_t size) {
    const std::string name(sql::DialectName(dialect));
    const std::vector<Piece> whole = Split(text, dialect, nullptr);
    fuzz::Check(Joined(whole) == text, "pieces", name + ": " + text + " -> " + Joined(whole));
    fuzz::Input sizes(data, size);
    fuzz::Check(Split(text, dialect, &sizes) == whole, "streaming", name + ": " + text);
    for (const Piece& p : whole) {
        if (p.kind != PieceKind::Statement) continue;
        fuzz::Check(p.content == sql::HasStatement(p.text, dialect), "content",
                    name + ": " + p.text);
        // SQLite reads a C string: its rule is asked of texts without a zero byte. Its rule
        // reads a vertical tab as a character, its parser (and the splitter) as a blank.
        if (dialect != Dialect::Sqlite ||
            p.text.find_first_of(std::string("\0\v", 2)) != std::string::npos) {
            continue;
        }
        for (std::size_t i = 0; i < p.text.size(); ++i) {
            if (p.text[i] != ';') continue;
            fuzz::Check(sqlite3_complete(p.text.substr(0, i + 1).c_str()) == 0, "sqlite",
                        p.text + " is complete at byte " + std::to_string(i));
        }
        if (p.ended) {
            fuzz::Check(sqlite3_complete((p.text + ";").c_str()) == 1, "sqlite",
                        p.text + "; is not complete");
        }
    }
}

// ---- scripts put together from tokens ----

// Text for inside a quote or comment: ";" and what matters to the lexers.
std::string Inner(fuzz::Input& input) {
    static constexpr std::array<std::string_view, 14> kPieces{
        ";", " ", "x", "-", "*", "/", "$", "\r\n", "'", "\"", "\\", "[", "`", "end"};
    std::string out;
    for (int n = input.Byte() % 6; n > 0; --n) out += kPieces[input.Byte() % kPieces.size()];
    return out;
}

std::string Without(std::string text, std::string_view characters, char instead = '.') {
    for (char& c : text) {
        if (characters.find(c) != std::string_view::npos) c = instead;
    }
    return text;
}

std::string Doubled(const std::string& text, char quote) {
    std::string out;
    for (char c : text) {
        out += c;
        if (c == quote) out += c;
    }
    return out;
}

std::string BackslashEscaped(const std::string& text, char quote) {
    std::string out;
    for (char c : text) {
        if (c == '\\' || c == quote) out += '\\';
        out += c;
    }
    return out;
}

// One token of the dialect that may hold ";" without ending the statement.
std::string Token(fuzz::Input& input, Dialect dialect) {
    static constexpr std::array<std::string_view, 8> kWords{"select", "insert", "x",  "1",
                                                            "from",   "t.end",  ") ", ","};
    const std::string inner = Inner(input);
    switch (input.Byte() % 10) {
        case 0:
        case 1:
            return std::string(kWords[input.Byte() % kWords.size()]) + " ";
        case 2:
            return dialect == Dialect::MySql ? "'" + BackslashEscaped(inner, '\'') + "' "
                                             : "'" + Doubled(inner, '\'') + "' ";
        case 3:
            return dialect == Dialect::MySql ? "\"" + BackslashEscaped(inner, '"') + "\" "
                                             : "\"" + Doubled(inner, '"') + "\" ";
        case 4: {
            const std::string line = Without(inner, "\r\n", ' ');
            if (dialect == Dialect::MySql) return (input.Byte() & 1 ? "# " : "-- ") + line + "\n";
            return "--" + line + "\n";
        }
        case 5: {
            const std::string body = Without(inner, "*/");
            if (dialect == Dialect::Postgres || dialect == Dialect::Common) {
                return "/*" + body + "/* " + Without(Inner(input), "*/") + " */" + body + "*/ ";
            }
            return "/*" + body + "*/ ";
        }
        case 6:
            switch (dialect) {
                case Dialect::Postgres: {
                    const std::string tag = input.Byte() & 1 ? "$$" : "$q$";
                    return tag + Without(inner, "$") + tag + " ";
                }
                case Dialect::Sqlite:
                case Dialect::Common:
                    return "[" + Without(inner, "]") + "] ";
                case Dialect::MySql:
                    return "`" + Doubled(inner, '`') + "` ";
            }
            break;
        case 7:
            if (dialect == Dialect::Postgres) {
                return (input.Byte() & 1 ? "E'" : "e'") + BackslashEscaped(inner, '\'') + "' ";
            }
            if (dialect != Dialect::MySql) return "`" + Doubled(inner, '`') + "` ";
            return "x ";
        case 8:
            // A standard string ends at its quote, whatever comes before it.
            if (dialect == Dialect::Postgres) return "U&'" + Doubled(inner, '\'') + "\\' ";
            return dialect == Dialect::MySql ? "'\\\\' " : "'\\' ";
        case 9:
            // Parentheses hold a ";" in PostgreSQL (a rule of several actions).
            if (dialect == Dialect::Postgres) return "(a; b) ";
            return "(a) ";
    }
    return "x ";
}

std::string Tokens(fuzz::Input& input, Dialect dialect) {
    std::string out;
    for (int n = 1 + input.Byte() % 5; n > 0 && !input.Empty(); --n) out += Token(input, dialect);
    return out;
}

// A statement whose body holds statements of its own.
std::string Statement(fuzz::Input& input, Dialect dialect) {
    if (input.Byte() % 4 != 0) return "select " + Tokens(input, dialect);
    std::string body;
    for (int n = 1 + input.Byte() % 3; n > 0; --n) body += "select " + Tokens(input, dialect) + ";";
    switch (dialect) {
        case Dialect::Postgres:
            return "create or replace procedure p() language sql begin atomic " + body +
                   " select case when true then 1 end; end";
        case Dialect::Sqlite:
            return "create temp trigger t after insert on a begin " + body + " end";
        case Dialect::Common:
        case Dialect::MySql:
            return "create trigger t before insert on a for each row begin " + body + " end";
    }
    return "select 1";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    const std::uint8_t mode = input.Byte();
    const Dialect dialect = DialectOf(input.Byte());
    if (mode % 3 == 0) {
        CheckAnyText(input.Rest(), dialect, data, size);
        return 0;
    }

    // A script of known pieces: statements, client command lines, COPY data blocks, each on a
    // line of its own.
    std::string script;
    std::vector<std::pair<PieceKind, std::string>> expected;
    for (int n = 0; n < 8 && !input.Empty(); ++n) {
        switch (input.Byte() % 5) {
            case 0: {
                const std::string line =
                    "\\echo " + Without(Inner(input), "\r\n", ' ') + " \\set x 'a;b'\n";
                script += line;
                expected.emplace_back(PieceKind::ClientCommand, line);
                break;
            }
            case 1: {
                const std::string copy = "COPY t (a) FROM stdin";
                std::string rows;
                for (int k = input.Byte() % 4; k > 0; --k) {
                    rows += "x" + Without(Inner(input), "\r\n") + "\tdrop table t; $$\n";
                }
                script += copy + ";\n" + rows + "\\.\n";
                expected.emplace_back(PieceKind::Statement, copy);
                if (!rows.empty()) expected.emplace_back(PieceKind::CopyData, rows);
                expected.emplace_back(PieceKind::CopyEnd, "\\.\n");
                break;
            }
            default: {
                const std::string statement = Statement(input, dialect);
                script += statement + ";\n";
                expected.emplace_back(PieceKind::Statement, statement);
                break;
            }
        }
    }
    const std::string name(sql::DialectName(dialect));
    std::vector<std::pair<PieceKind, std::string>> got;
    for (const Piece& p : Split(script, dialect, nullptr)) {
        if (p.kind == PieceKind::CopyLineRest || p.kind == PieceKind::ByteOrderMark) continue;
        if (p.kind == PieceKind::Statement && !p.content) continue;
        // A statement begins after the line break that ends the line before it.
        std::string text = p.text;
        if (p.kind == PieceKind::Statement) text.erase(0, text.find_first_not_of('\n'));
        got.emplace_back(p.kind, text);
    }
    fuzz::Check(got == expected, "no-split",
                name + ": " + script + " gave " + std::to_string(got.size()) + " pieces, " +
                    std::to_string(expected.size()) + " expected");
    CheckAnyText(script, dialect, data, size);
    return 0;
}
