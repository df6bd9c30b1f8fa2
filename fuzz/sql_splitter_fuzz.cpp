// The SQL statement splitter of SQL files.
//
// Statements are put together from tokens whose meaning the target knows: words, literals,
// quoted names, comments and dollar-quoted strings, any of which may hold ";", and the ";"
// that ends a statement.
//
// Properties:
//   pieces     the statements and the rest at the end, joined by ";", give the input back (CR
//              LF read as LF), and so they do for any text
//   no-split   a ";" inside a literal, a quoted name, a comment or a dollar-quoted string ends
//              no statement: the statements are exactly the pieces between the ending ";"
//   streaming  fed in pieces of any size, the text splits as it does whole
#include <array>
#include <vector>

#include "authoring/sql_file_runner.h"
#include "fuzz_check.h"

namespace {

using authoring::SqlStatementSplitter;

struct Split {
    std::vector<std::string> statements;
    std::string rest;
};

Split SplitWhole(std::string_view text) {
    SqlStatementSplitter splitter;
    Split split;
    splitter.Feed(text, [&](const std::string& s) {
        split.statements.push_back(s);
        return true;
    });
    split.rest = splitter.Finish();
    return split;
}

Split SplitInChunks(std::string_view text, fuzz::Input& sizes) {
    SqlStatementSplitter splitter;
    Split split;
    while (!text.empty()) {
        const std::size_t n = std::min<std::size_t>(text.size(), 1 + sizes.Byte() % 7);
        splitter.Feed(text.substr(0, n), [&](const std::string& s) {
            split.statements.push_back(s);
            return true;
        });
        text.remove_prefix(n);
    }
    split.rest = splitter.Finish();
    return split;
}

std::string Joined(const Split& split) {
    std::string out;
    for (const auto& s : split.statements) out += s + ";";
    return out + split.rest;
}

std::string WithoutCrBeforeLf(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    return out;
}

// Inside a literal or comment: ";" and the other characters that matter to the splitter.
std::string Inner(fuzz::Input& input) {
    static constexpr std::array<std::string_view, 9> kPieces{";", " ", "x",    "-", "*",
                                                             "/", "$", "\r\n", "''"};
    std::string out;
    for (int n = input.Byte() % 6; n > 0; --n) out += kPieces[input.Byte() % kPieces.size()];
    return out;
}

// A statement of several tokens, and its text.
std::string Statement(fuzz::Input& input) {
    static constexpr std::array<std::string_view, 8> kWords{"select", "insert", "x",  "1",
                                                            "from",   "(",      ") ", ","};
    std::string out;
    for (int tokens = 1 + input.Byte() % 6; tokens > 0 && !input.Empty(); --tokens) {
        std::string inner = Inner(input);
        switch (input.Byte() % 7) {
            case 0:
            case 1:
                out += std::string(kWords[input.Byte() % kWords.size()]) + " ";
                break;
            case 2: {
                std::string doubled;
                for (char c : inner) doubled += c == '\'' ? std::string("''") : std::string(1, c);
                out += "'" + doubled + "' ";
                break;
            }
            case 3: {
                std::string body;
                for (char c : inner) body += c == '"' ? '_' : c;
                out += "\"" + body + "\" ";
                break;
            }
            case 4: {
                std::string line;
                for (char c : inner) line += c == '\n' || c == '\r' ? ' ' : c;
                out += "--" + line + "\n";
                break;
            }
            case 5: {
                std::string body;
                for (char c : inner) body += c == '*' || c == '/' ? '.' : c;
                out += "/*" + body + "*/ ";
                break;
            }
            case 6: {
                std::string body;
                for (char c : inner) body += c == '$' ? '.' : c;
                const std::string tag = input.Byte() & 1 ? "$$" : "$q$";
                out += tag + body + tag + " ";
                break;
            }
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    if (input.Byte() % 3 == 0) {
        // Any text.
        const std::string text = input.Rest();
        const Split whole = SplitWhole(text);
        fuzz::Check(Joined(whole) == WithoutCrBeforeLf(text), "pieces",
                    text + " -> " + Joined(whole));
        fuzz::Input sizes(data, size);
        const Split chunks = SplitInChunks(text, sizes);
        fuzz::Check(chunks.statements == whole.statements && chunks.rest == whole.rest, "streaming",
                    text);
        return 0;
    }
    std::vector<std::string> expected;
    std::string text;
    for (int n = 0; n < 8 && !input.Empty(); ++n) {
        expected.push_back(Statement(input));
        text += expected.back() + ";";
    }
    const std::string tail = Statement(input);
    text += tail;
    const Split whole = SplitWhole(text);
    std::vector<std::string> want;
    for (const auto& s : expected) want.push_back(WithoutCrBeforeLf(s));
    fuzz::Check(whole.statements == want && whole.rest == WithoutCrBeforeLf(tail), "no-split",
                text + " gave " + std::to_string(whole.statements.size()) + " statements, " +
                    std::to_string(want.size()) + " expected");
    fuzz::Check(Joined(whole) == WithoutCrBeforeLf(text), "pieces", text);
    fuzz::Input sizes(data, size);
    const Split chunks = SplitInChunks(text, sizes);
    fuzz::Check(chunks.statements == whole.statements && chunks.rest == whole.rest, "streaming",
                text);
    return 0;
}
