// The INI reader and writer, and the settings read rules.
//
// Properties:
//   read       IniValueOf agrees with a reference model of the file format: "[name]" heads a
//              section (an unclosed bracket names one up to the line's end), the first section
//              and the first key of a name count, names match without regard to case, blanks
//              around names and values do not count, ";" and "#" start comments, LF or CR LF
//              end lines
//   write      after IniTextWithValue the key reads back as the value written, and every other
//              key reads as before
//   settings   SignificantValue, LeadingNumber and the flag rules agree with reference models
#include <algorithm>
#include <climits>
#include <optional>
#include <vector>

#include "files/ini_profile.h"
#include "files/settings.h"
#include "fuzz_check.h"

namespace {

constexpr std::string_view kBlanks = " \t\r\v\f";

std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

bool SameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::optional<std::string> ModelValue(std::string_view text, std::string_view section,
                                      std::string_view key) {
    section = Trim(section);
    key = Trim(key);
    bool inside = false;
    std::size_t start = 0;
    while (start < text.size()) {
        auto lf = text.find('\n', start);
        std::string_view line = text.substr(start, lf == std::string_view::npos ? lf : lf - start);
        start = lf == std::string_view::npos ? text.size() : lf + 1;
        const std::string_view trimmed = Trim(line);
        if (!trimmed.empty() && trimmed.front() == '[') {
            if (inside) return std::nullopt;
            auto close = trimmed.find(']');
            inside = SameNoCase(
                Trim(trimmed.substr(
                    1, close == std::string_view::npos ? std::string_view::npos : close - 1)),
                section);
            continue;
        }
        if (!inside || trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#')
            continue;
        auto eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        if (SameNoCase(Trim(line.substr(0, eq)), key))
            return std::string(Trim(line.substr(eq + 1)));
    }
    return std::nullopt;
}

// Texts from a small alphabet, so that names collide, differ in case and meet the format's
// punctuation.
std::string Piece(fuzz::Input& input, std::size_t max) {
    static constexpr std::string_view kAlphabet = "aAbB =[];#\t\r\n1x";
    std::string out;
    for (std::size_t n = input.Byte() % (max + 1); n > 0; --n)
        out += kAlphabet[input.Byte() % kAlphabet.size()];
    return out;
}

// A section or key name as the program writes them: letters, digits and inner blanks.
std::string Name(fuzz::Input& input) {
    static constexpr std::string_view kAlphabet = "aAbB1x_";
    std::string out;
    for (std::size_t n = 1 + input.Byte() % 3; n > 0; --n)
        out += kAlphabet[input.Byte() % kAlphabet.size()];
    return out;
}

long ModelNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long n = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        n = n * 10 + (text[i] - '0');
        if (n > 1LL << 40) break;
    }
    if (negative) n = -n;
    return static_cast<long>(std::clamp<long long>(n, INT_MIN, INT_MAX));
}

void CheckSettingsRules(const std::string& value) {
    // The first 9 characters, a character being a byte and the continuation bytes after it.
    std::size_t end = 0;
    for (int characters = 0; end < value.size() && characters < 9; ++characters) {
        ++end;
        while (end < value.size() && (static_cast<unsigned char>(value[end]) & 0xC0) == 0x80) ++end;
    }
    const std::string significant = SignificantValue(value);
    fuzz::Check(significant == value.substr(0, end), "settings", value + " -> " + significant);
    fuzz::Check(LeadingNumber(value) == ModelNumber(value), "settings",
                value + " -> " + std::to_string(LeadingNumber(value)));
    fuzz::Check(FlagOfTrueFalse(value) == (SameNoCase(value, "TRUE") ? 1 : 0), "settings", value);
    fuzz::Check(FlagOfYesNo(value) == (SameNoCase(value, "YES") ? 1 : 0), "settings", value);
    fuzz::Check(FontTypeOf(value) == (SameNoCase(value, "FIX") ? 1 : 0), "settings", value);
    const int device = SameNoCase(value, "LIST") ? 1 : SameNoCase(value, "TEXT") ? 2 : 3;
    fuzz::Check(OutputDeviceOf(value) == device, "settings", value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    const std::string section = Name(input);
    const std::string key = Name(input);
    const std::string otherSection = Name(input);
    const std::string otherKey = Name(input);
    const std::string value = input.Text(24);
    CheckSettingsRules(value);
    std::string text;
    while (!input.Empty()) text += Piece(input, 12);

    const auto expected = ModelValue(text, section, key);
    const std::string read = IniValueOf(text, section, key, "\x01");
    fuzz::Check(read == expected.value_or("\x01"), "read",
                text + " [" + section + "] " + key + " -> " + read);

    const std::string written = IniTextWithValue(text, section, key, value);
    std::string oneLine = value;
    for (char& c : oneLine) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    const std::string readBack = IniValueOf(written, section, key, "\x01");
    fuzz::Check(readBack == Trim(oneLine), "write",
                text + " + [" + section + "] " + key + "=" + value + " -> " + written);
    if (!SameNoCase(section, otherSection) || !SameNoCase(key, otherKey)) {
        fuzz::Check(IniValueOf(written, otherSection, otherKey, "\x01") ==
                        IniValueOf(text, otherSection, otherKey, "\x01"),
                    "write",
                    text + " + [" + section + "] " + key + " changed [" + otherSection + "] " +
                        otherKey + ": " + written);
    }
    return 0;
}
