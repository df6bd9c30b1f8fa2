// A value read from a data source, and its text.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ado {

class Variant {
  public:
    enum class Kind { Empty, Null, Integer, Real, Boolean, Text, Binary };

    Variant() = default;
    static Variant Null();
    static Variant Integer(std::int64_t value);
    static Variant Real(double value);
    static Variant Boolean(bool value);
    static Variant Text(std::string value);
    static Variant Binary(std::vector<std::uint8_t> value);

    Kind GetKind() const { return kind_; }
    bool IsNull() const { return kind_ == Kind::Null; }

    // Text unchanged; integers in decimal; floating point in the shortest form that reads back
    // the same; "True"/"False"; binary as 0x and hex digits; a database NULL as "NULL".
    std::string ToText() const;
    void AppendText(std::string& out) const;

    std::int64_t AsInteger() const;  // raises the type-mismatch error for other kinds
    const std::string& AsText() const;

  private:
    Kind kind_ = Kind::Empty;
    std::variant<std::monostate, std::int64_t, double, bool, std::string, std::vector<std::uint8_t>>
        value_;
};

// Text forms shared by the providers, so every provider writes a value the same way.
void AppendInteger(std::string& out, std::int64_t value);
void AppendReal(std::string& out, double value);
void AppendHex(std::string& out, const std::uint8_t* data, std::size_t size);
// Length of the valid UTF-8 sequence of several bytes that starts at text[i], or 0 when the
// bytes there are not one (overlong forms, surrogates and code points above U+10FFFF
// included).
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i);
// Length of the longest beginning of `text` that is valid UTF-8: text.size() when all is.
std::size_t Utf8ValidPrefix(std::string_view text);

// True when no byte of `text` is above ASCII. Most values are short: the last word is read
// overlapping the one before, so that no value ends in a loop of single bytes.
inline bool IsAscii(std::string_view text) {
    const char* p = text.data();
    const std::size_t n = text.size();
    const auto load8 = [](const char* at) {
        std::uint64_t word;
        std::memcpy(&word, at, 8);
        return word;
    };
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    if (n >= 8) {
        std::size_t i = 0;
        for (; i + 32 <= n; i += 32) {
            if (((load8(p + i) | load8(p + i + 8) | load8(p + i + 16) | load8(p + i + 24)) &
                 kHigh) != 0) {
                return false;
            }
        }
        std::uint64_t any = load8(p + n - 8);
        for (; i + 8 <= n; i += 8) any |= load8(p + i);
        return (any & kHigh) == 0;
    }
    if (n >= 4) {
        std::uint32_t first, last;
        std::memcpy(&first, p, 4);
        std::memcpy(&last, p + n - 4, 4);
        return ((first | last) & 0x80808080U) == 0;
    }
    unsigned any = 0;
    for (std::size_t i = 0; i < n; ++i) any |= static_cast<unsigned char>(p[i]);
    return (any & 0x80U) == 0;
}

namespace detail {
void AppendNonAscii(std::string& out, std::string_view text);
}

// Appends `text`, replacing every invalid UTF-8 sequence with U+FFFD. All ASCII, the text of
// most values, is one check and one copy; other text is still copied whole when it is valid.
inline void AppendUtf8(std::string& out, std::string_view text) {
    if (IsAscii(text)) [[likely]] {
        out.append(text.data(), text.size());
        return;
    }
    detail::AppendNonAscii(out, text);
}
inline constexpr std::string_view kNullText = "NULL";

}  // namespace ado
