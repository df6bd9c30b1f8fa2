// The connection string parser and its writer.
//
// Properties:
//   roundtrip    what Parse reads, ToString writes so that Parse reads the same pairs again;
//                so do pairs set one by one
//   description  a refused string's description quotes no piece of it (it may hold a
//                password): the same string with other letters and digits is refused with
//                the same description
#include "ado/connection_string.h"
#include "ado/data_access_error.h"
#include "fuzz_check.h"

namespace {

using ado::ConnectionString;

std::string Show(const std::vector<ConnectionString::Pair>& pairs) {
    std::string out;
    for (const auto& [key, value] : pairs) out += "[" + key + "]=[" + value + "] ";
    return out;
}

void CheckRoundTrip(const ConnectionString& parsed, const std::string& origin) {
    const std::string written = parsed.ToString();
    try {
        auto again = ConnectionString::Parse(written);
        fuzz::Check(again.Pairs() == parsed.Pairs(), "roundtrip",
                    origin + " -> " + written + ": " + Show(parsed.Pairs()) + "became " +
                        Show(again.Pairs()));
    } catch (const ado::DataAccessError& e) {
        fuzz::Check(false, "roundtrip", origin + " -> " + written + " refused: " + e.Description());
    }
}

// Every letter and digit moved one place on in its own range: the same structure of
// separators, braces and blanks, with other words.
std::string OtherWords(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = c == 'z' ? 'a' : static_cast<char>(c + 1);
        } else if (c >= 'A' && c <= 'Z') {
            c = c == 'Z' ? 'A' : static_cast<char>(c + 1);
        } else if (c >= '0' && c <= '9') {
            c = c == '9' ? '0' : static_cast<char>(c + 1);
        }
    }
    return text;
}

void ParseText(const std::string& text) {
    std::string description;
    try {
        auto parsed = ConnectionString::Parse(text);
        CheckRoundTrip(parsed, text);
        return;
    } catch (const ado::DataAccessError& e) {
        description = e.Description();
    }
    const std::string other = OtherWords(text);
    try {
        ConnectionString::Parse(other);
        fuzz::Check(false, "description", "refused " + text + " but read " + other);
    } catch (const ado::DataAccessError& e) {
        fuzz::Check(
            e.Description() == description, "description",
            text + ": \"" + description + "\" / " + other + ": \"" + e.Description() + "\"");
    }
}

// Pairs a caller may set: a keyword without "=" or ";" and without blanks at its ends, and
// any value.
void SetPairs(fuzz::Input& input) {
    ConnectionString pairs;
    while (!input.Empty()) {
        std::string keyword = input.Text(12);
        std::erase_if(keyword, [](char c) { return c == '=' || c == ';'; });
        keyword = std::string(ado::TrimBlanks(keyword));
        std::string value = input.Text(24);
        if (keyword.empty()) continue;
        pairs.Set(keyword, value);
    }
    CheckRoundTrip(pairs, "(pairs set)");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    if (input.Byte() % 4 == 0) {
        SetPairs(input);
    } else {
        ParseText(input.Rest());
    }
    return 0;
}
