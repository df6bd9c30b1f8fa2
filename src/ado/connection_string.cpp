#include "ado/connection_string.h"

#include "ado/data_access_error.h"
#include "platform/text_compare.h"

namespace ado {

namespace {

const char kFormatError[] = "Format of the initialization string is not valid";

// "1st", "2nd", "3rd", "4th", ..., "11th", "12th", "13th", "21st", ...
std::string Ordinal(std::size_t n) {
    const std::size_t lastTwo = n % 100;
    const char* suffix = "th";
    if (lastTwo < 11 || lastTwo > 13) {
        if (n % 10 == 1) suffix = "st";
        if (n % 10 == 2) suffix = "nd";
        if (n % 10 == 3) suffix = "rd";
    }
    return std::to_string(n) + suffix;
}

// The description says which piece is at fault, never what it holds: a piece may be part of
// a password.
[[noreturn]] void Malformed(std::size_t piece, const char* fault) {
    throw DataAccessError(
        kErrUnspecified, std::string(kFormatError) + ": the " + Ordinal(piece) + " piece " + fault);
}

bool IsTrimmed(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

// Every value that Parse would not give back as it is: one that would be trimmed, split or
// taken for braces. "=" and the empty value come back as they are and stay unbraced, as
// connection files and the provider strings have always held them.
bool ValueNeedsBraces(std::string_view value) {
    return value.find_first_of(";{}") != std::string::npos ||
           (!value.empty() && (IsTrimmed(value.front()) || IsTrimmed(value.back())));
}

std::string BracedValue(std::string_view value) {
    if (!ValueNeedsBraces(value)) return std::string(value);
    std::string out = "{";
    for (char c : value) {
        out += c;
        if (c == '}') out += '}';
    }
    return out + "}";
}

std::string_view TrimBlanks(std::string_view text) {
    const char* blanks = " \t\r\n";
    auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

ConnectionString ConnectionString::Parse(std::string_view text) {
    ConnectionString result;
    std::size_t i = 0;
    const std::size_t n = text.size();
    // Pieces are counted from 1 at every ";" outside braces, empty ones too.
    std::size_t piece = 1;
    while (i < n) {
        // Keyword: up to "=" (or the end of the piece, which is an error unless blank).
        std::size_t keyStart = i;
        while (i < n && text[i] != '=' && text[i] != ';') ++i;
        std::string_view keyword = TrimBlanks(text.substr(keyStart, i - keyStart));
        if (i >= n || text[i] == ';') {
            if (!keyword.empty()) Malformed(piece, "has no \"=\"");
            ++i;  // an empty piece, such as after a final ";"
            ++piece;
            continue;
        }
        if (keyword.empty()) Malformed(piece, "has no keyword before its \"=\"");
        ++i;  // past "="
        while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
        std::string value;
        if (i < n && text[i] == '{') {
            // Braced value: taken literally up to the closing brace; "}}" stands for "}".
            ++i;
            bool closed = false;
            while (i < n) {
                if (text[i] == '}') {
                    if (i + 1 < n && text[i + 1] == '}') {
                        value += '}';
                        i += 2;
                        continue;
                    }
                    closed = true;
                    ++i;
                    break;
                }
                value += text[i++];
            }
            if (!closed) Malformed(piece, "has a \"{\" without its \"}\"");
            while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
            if (i < n && text[i] != ';') {
                Malformed(piece, "has text after its braced value");
            }
        } else {
            std::size_t valueStart = i;
            while (i < n && text[i] != ';') ++i;
            std::string_view raw = TrimBlanks(text.substr(valueStart, i - valueStart));
            if (raw.find_first_of("{}") != std::string_view::npos) {
                Malformed(piece, "has a brace in a value without braces");
            }
            value = std::string(raw);
        }
        result.pairs_.emplace_back(std::string(keyword), std::move(value));
        if (i < n) ++i;  // past ";"
        ++piece;
    }
    return result;
}

std::optional<std::string> ConnectionString::Get(std::string_view keyword) const {
    for (const auto& [key, value] : pairs_) {
        if (platform::EqualsNoCase(key, keyword)) return value;
    }
    return std::nullopt;
}

void ConnectionString::Set(std::string_view keyword, std::string value) {
    bool found = false;
    for (auto& [key, current] : pairs_) {
        if (platform::EqualsNoCase(key, keyword)) {
            current = value;
            found = true;
        }
    }
    if (!found) pairs_.emplace_back(std::string(keyword), std::move(value));
}

void ConnectionString::Remove(std::string_view keyword) {
    std::erase_if(pairs_,
                  [&](const Pair& pair) { return platform::EqualsNoCase(pair.first, keyword); });
}

std::string ConnectionString::ToString() const {
    std::string out;
    for (const auto& [key, value] : pairs_) {
        if (!out.empty()) out += ';';
        out += key;
        out += '=';
        out += BracedValue(value);
    }
    return out;
}

}  // namespace ado
