#include "ado/providers/postgres_read_only.h"

#include <cctype>
#include <string>

namespace ado {

namespace {

bool IsWordByte(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' ||
           static_cast<unsigned char>(c) >= 0x80;
}

std::string Lower(std::string_view word) {
    std::string out(word);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

bool ReadsThroughCursor(std::string_view sql) {
    if (!OnlyReads(sql)) return false;
    const std::size_t n = sql.size();
    std::size_t i = 0;
    bool ended = false;           // a ";" was seen: only blanks and comments may follow
    std::string previous;         // the last word, lower-cased
    std::size_t previousEnd = 0;  // where it ended
    while (i < n) {
        const char c = sql[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            while (i < n && sql[i] != '\n') ++i;
            continue;
        }
        if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            int depth = 0;
            do {
                if (sql.compare(i, 2, "/*") == 0) {
                    ++depth, i += 2;
                } else if (sql.compare(i, 2, "*/") == 0) {
                    --depth, i += 2;
                } else {
                    ++i;
                }
            } while (i < n && depth > 0);
            if (depth > 0) return false;  // the comment runs to the end
            continue;
        }
        if (ended) return false;  // a second statement
        if (c == ';') {
            ended = true;
            ++i;
            continue;
        }
        if (c == '\'' || c == '"') {
            // A doubled quote stays inside; an E'...' string also skips a backslash's next.
            const bool escapes = c == '\'' && previous == "e" && previousEnd == i;
            ++i;
            for (;;) {
                if (i >= n) return false;  // runs to the end
                if (escapes && sql[i] == '\\') {
                    i += 2;
                    continue;
                }
                if (sql[i] == c) {
                    if (i + 1 < n && sql[i + 1] == c) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            ++i;
            previous.clear();
            continue;
        }
        if (c == '$' && i + 1 < n && !std::isdigit(static_cast<unsigned char>(sql[i + 1]))) {
            std::size_t end = i + 1;
            while (end < n && (std::isalnum(static_cast<unsigned char>(sql[end])) ||
                               sql[end] == '_' || static_cast<unsigned char>(sql[end]) >= 0x80)) {
                ++end;
            }
            if (end < n && sql[end] == '$') {
                const std::string_view tag = sql.substr(i, end - i + 1);
                const std::size_t close = sql.find(tag, end + 1);
                if (close == std::string_view::npos) return false;
                i = close + tag.size();
                previous.clear();
                continue;
            }
        }
        if (IsWordByte(c)) {
            const std::size_t start = i;
            while (i < n && IsWordByte(sql[i])) ++i;
            std::string word = Lower(sql.substr(start, i - start));
            // SELECT ... INTO makes a table; FOR UPDATE, FOR SHARE, FOR NO KEY UPDATE and
            // FOR KEY SHARE lock every row the statement reads.
            if (word == "into") return false;
            // A parameter ($1) is told apart by the protocol the statement goes by.
            if (word[0] == '$') return false;
            if (previous == "for" &&
                (word == "update" || word == "share" || word == "no" || word == "key")) {
                return false;
            }
            previous = std::move(word);
            previousEnd = i;
            continue;
        }
        previous.clear();
        ++i;
    }
    return true;
}

}  // namespace ado
