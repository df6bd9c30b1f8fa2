// A value read from a data source, and its text.
#pragma once

#include <cstdint>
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
// Appends `text`, replacing every invalid UTF-8 sequence with U+FFFD.
void AppendUtf8(std::string& out, std::string_view text);
inline constexpr std::string_view kNullText = "NULL";

}  // namespace ado
