// The one SQL tokenizer (sql::Lexer), in every dialect.
//
// Properties:
//   cover      the tokens of any text follow one another without gap or overlap from its
//              first byte to its last
//   streaming  a text scanned as it grows, a few bytes at a time, gives the tokens of the
//              whole text
//   sqlite     in the SQLite dialect a text holds a statement exactly when SQLite itself
//              prepares one from it or finds a fault in it (the reference model of the SQLite
//              provider's check that nothing follows the last statement)
#include <sqlite3.h>

#include <array>
#include <vector>

#include "fuzz_check.h"
#include "sql/lexer.h"
#include "sql/statement_text.h"

namespace {

bool SameTokens(const std::vector<sql::Token>& a, const std::vector<sql::Token>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].kind != b[i].kind || a[i].begin != b[i].begin || a[i].end != b[i].end ||
            a[i].closed != b[i].closed) {
            return false;
        }
    }
    return true;
}

// True when SQLite prepares no statement from the text and finds no fault in it: blanks,
// comments and ";" alone.
bool SqliteFindsNoStatement(sqlite3* db, const std::string& text) {
    const char* at = text.c_str();
    const char* end = at + text.size();
    while (at < end) {
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        const int rc = sqlite3_prepare_v2(db, at, static_cast<int>(end - at), &stmt, &tail);
        if (stmt != nullptr) sqlite3_finalize(stmt);
        if (rc != SQLITE_OK || stmt != nullptr) return false;
        if (tail == nullptr || tail == at) break;
        at = tail;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    static constexpr std::array<sql::Dialect, 4> kDialects{
        sql::Dialect::Common, sql::Dialect::Sqlite, sql::Dialect::Postgres, sql::Dialect::MySql};
    const sql::Dialect dialect = kDialects[input.Byte() % kDialects.size()];
    const std::string name(sql::DialectName(dialect));
    const std::string text = input.Rest();

    const std::vector<sql::Token> whole = sql::Tokenize(text, dialect);
    std::size_t at = 0;
    bool cover = true;
    for (const sql::Token& token : whole) {
        cover = cover && token.begin == at && token.end > token.begin;
        at = token.end;
    }
    fuzz::Check(cover && at == text.size(), "cover", name + ": " + text);

    sql::Lexer lexer(dialect);
    std::vector<sql::Token> grown;
    auto keep = [&grown](const sql::Token& token) {
        grown.push_back(token);
        return true;
    };
    fuzz::Input sizes(data, size);
    for (std::size_t end = 0; end < text.size();) {
        end = std::min(text.size(), end + 1 + sizes.Byte() % 5);
        lexer.Scan(std::string_view(text).substr(0, end), keep);
    }
    lexer.Finish(text, keep);
    fuzz::Check(SameTokens(grown, whole), "streaming", name + ": " + text);

    // SQLite reads a C string. Where its parser and its own completeness check part, the
    // tokenizer follows the check: a vertical tab is a blank to the parser only inside a run
    // of other blanks, and "/*" at the very end is no comment to it.
    if (dialect == sql::Dialect::Sqlite &&
        text.find_first_of(std::string("\0\v", 2)) == std::string::npos && !text.ends_with("/*")) {
        static sqlite3* db = [] {
            sqlite3* opened = nullptr;
            sqlite3_open(":memory:", &opened);
            return opened;
        }();
        fuzz::Check(
            sql::HasStatement(text, dialect) != SqliteFindsNoStatement(db, text), "sqlite",
            text + (sql::HasStatement(text, dialect) ? " holds a statement" : " holds none"));
    }
    return 0;
}
