// The PostgreSQL provider's check whether a statement only reads (only such a statement is
// cancelled when its reader stops early; cancelling a change would roll it back).
//
// Statements are put together from tokens whose meaning the target knows: words, literals,
// quoted names, escape strings, Unicode strings, dollar-quoted literals and nested comments,
// which may hold any of the keywords. A reference model judges the words that are outside them.
//
// Properties:
//   model  SELECT, VALUES or TABLE first: reads; WITH first: reads unless INSERT, UPDATE,
//          DELETE or MERGE follows as a word; anything else first: does not only read
//   raw    any text is judged without a crash or a hang
#include <array>
#include <vector>

#include "ado/providers/postgres_read_only.h"
#include "fuzz_check.h"

namespace {

constexpr std::array<std::string_view, 14> kWords{"select", "values", "table",     "with", "insert",
                                                  "update", "delete", "merge",     "from", "as",
                                                  "t",      "x1",     "returning", "42"};

constexpr std::array<std::string_view, 8> kSeparators{" ", "\n", "\t", "(", ")", ",", ";", " = "};

std::string RandomCase(fuzz::Input& input, std::string_view word) {
    std::string out(word);
    const std::uint8_t mask = input.Byte();
    for (std::size_t i = 0; i < out.size(); ++i) {
        if ((mask >> (i % 8)) & 1 && out[i] >= 'a' && out[i] <= 'z') {
            out[i] = static_cast<char>(out[i] - 'a' + 'A');
        }
    }
    return out;
}

// Text for inside a literal or comment: keywords, quotes, backslashes, dollars, stars.
std::string Inner(fuzz::Input& input) {
    static constexpr std::array<std::string_view, 10> kPieces{
        "delete", " ", "'", "\"", "\\", "$", "*", "/", "-", "insert into t"};
    std::string out;
    for (int n = input.Byte() % 6; n > 0; --n) out += kPieces[input.Byte() % kPieces.size()];
    return out;
}

std::string Doubled(const std::string& text, char quote) {
    std::string out;
    for (char c : text) {
        out += c;
        if (c == quote) out += c;
    }
    return out;
}

struct Statement {
    std::string text;
    std::vector<std::string> words;  // the words outside literals and comments, lower case
};

Statement Compose(fuzz::Input& input) {
    Statement s;
    for (int tokens = 0; !input.Empty() && tokens < 64; ++tokens) {
        const std::uint8_t kind = input.Byte() % 11;
        std::string inner = Inner(input);
        switch (kind) {
            case 0:
            case 1:
            case 2: {
                std::string_view word = kWords[input.Byte() % kWords.size()];
                s.text += RandomCase(input, word);
                s.words.emplace_back(word);
                break;
            }
            case 3:
                s.text += "'" + Doubled(inner, '\'') + "'";
                break;
            case 4:
                s.text += "\"" + Doubled(inner, '"') + "\"";
                break;
            case 5: {
                // An escape string: backslash and quote escaped with a backslash.
                std::string escaped;
                for (char c : inner) {
                    if (c == '\\' || c == '\'') escaped += '\\';
                    escaped += c;
                }
                s.text += (input.Byte() & 1 ? "E'" : "e'") + escaped + "'";
                break;
            }
            case 6: {
                // Dollar quoting is read only after the first word.
                if (s.words.empty()) break;
                std::string tag = input.Byte() & 1 ? "" : "q";
                std::string delimiter = "$" + tag + "$";
                std::string body;
                for (char c : inner) body += c == '$' ? '#' : c;
                s.text += delimiter + body + delimiter;
                break;
            }
            case 7: {
                std::string line;
                for (char c : inner) line += c == '\n' ? ' ' : c;
                s.text += "--" + line + "\n";
                break;
            }
            case 8: {
                std::string body;
                for (char c : inner) body += c == '*' || c == '/' ? '.' : c;
                if (input.Byte() & 1) body = "/* " + body + " */ " + body;
                s.text += "/*" + body + "*/";
                break;
            }
            case 9:
                if (!s.words.empty()) s.text += "$1";
                break;
            case 10:
                // A Unicode string: a backslash inside takes no quote with it.
                s.text += "U&'" + Doubled(inner, '\'') + "\\'";
                s.words.emplace_back("u");
                break;
        }
        s.text += kSeparators[input.Byte() % kSeparators.size()];
    }
    return s;
}

bool Model(const std::vector<std::string>& words) {
    if (words.empty()) return false;
    const std::string& first = words.front();
    if (first == "select" || first == "values" || first == "table") return true;
    if (first != "with") return false;
    for (std::size_t i = 1; i < words.size(); ++i) {
        if (words[i] == "insert" || words[i] == "update" || words[i] == "delete" ||
            words[i] == "merge") {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    if (input.Byte() % 4 == 0) {
        ado::OnlyReads(input.Rest());  // raw: ASan and the timeout judge it
        return 0;
    }
    const Statement statement = Compose(input);
    const bool expected = Model(statement.words);
    fuzz::Check(ado::OnlyReads(statement.text) == expected, "model",
                statement.text + (expected ? " reads only" : " changes data"));
    return 0;
}
