/*
 * Builds tagged values, writes them as text, and checks or repairs UTF-8. The factories set the
 * kind and the stored value together, and the readers pick the stored type by the kind, so the two
 * must agree. In the UTF-8 half, AsciiRunEnd skips ASCII by words and Utf8SequenceLength judges
 * one longer sequence; ValidEnd alternates them up to the first fault, and AppendNonAscii goes on
 * from there.
 */
#include "ado/variant.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "ado/data_access_error.h"

namespace ado {

Variant Variant::Null() {
    Variant v;
    // The stored value stays empty, as in a default Variant; the kind alone tells a database NULL
    // from no value.
    v.kind_ = Kind::Null;
    return v;
}

Variant Variant::Integer(std::int64_t value) {
    Variant v;
    v.kind_ = Kind::Integer;
    v.value_ = value;
    return v;
}

Variant Variant::Real(double value) {
    Variant v;
    v.kind_ = Kind::Real;
    v.value_ = value;
    return v;
}

Variant Variant::Boolean(bool value) {
    Variant v;
    v.kind_ = Kind::Boolean;
    v.value_ = value;
    return v;
}

Variant Variant::Text(std::string value) {
    Variant v;
    v.kind_ = Kind::Text;
    v.value_ = std::move(value);
    return v;
}

Variant Variant::Binary(std::vector<std::uint8_t> value) {
    Variant v;
    v.kind_ = Kind::Binary;
    v.value_ = std::move(value);
    return v;
}

std::string Variant::ToText() const {
    std::string out;
    AppendText(out);
    return out;
}

void Variant::AppendText(std::string& out) const {
    switch (kind_) {
        case Kind::Empty:
            break;
        case Kind::Null:
            out += kNullText;
            break;
        case Kind::Integer:
            AppendInteger(out, std::get<std::int64_t>(value_));
            break;
        case Kind::Real:
            AppendReal(out, std::get<double>(value_));
            break;
        case Kind::Boolean:
            out += std::get<bool>(value_) ? "True" : "False";
            break;
        case Kind::Text:
            out += std::get<std::string>(value_);
            break;
        case Kind::Binary: {
            const auto& bytes = std::get<std::vector<std::uint8_t>>(value_);
            AppendHex(out, bytes.data(), bytes.size());
            break;
        }
    }
}

std::int64_t Variant::AsInteger() const {
    if (kind_ == Kind::Integer) return std::get<std::int64_t>(value_);
    if (kind_ == Kind::Boolean) return std::get<bool>(value_) ? 1 : 0;
    throw DataAccessError(kErrTypeMismatch, "The value is not a number");
}

const std::string& Variant::AsText() const {
    if (kind_ != Kind::Text) throw DataAccessError(kErrTypeMismatch, "The value is not a text");
    // Refers into this Variant, so it must not be used after the Variant is gone or assigned anew.
    return std::get<std::string>(value_);
}

void AppendInteger(std::string& out, std::int64_t value) {
    // The longest value, -9223372036854775808, takes 20 characters. to_chars writes no closing
    // zero, so result.ptr marks the end.
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void AppendReal(std::string& out, double value) {
    // NaN and the infinities go first because to_chars would spell them nan and inf.
    if (std::isnan(value)) {
        out += "NaN";
        return;
    }
    if (std::isinf(value)) {
        out += value > 0 ? "Infinity" : "-Infinity";
        return;
    }
    // The shortest form of a double takes at most 24 characters, as in -2.2250738585072014e-308.
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void AppendHex(std::string& out, const std::uint8_t* data, std::size_t size) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out.reserve(out.size() + 2 + 2 * size);
    out += "0x";
    for (std::size_t i = 0; i < size; ++i) {
        out += kDigits[data[i] >> 4];
        out += kDigits[data[i] & 0x0F];
    }
}

std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    // `i` must lie inside the text. An ASCII byte gives 0 as well, so callers step over ASCII
    // before they ask.
    const unsigned char lead = byte(i);
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;
    // C0 and C1 are left out: they could only begin two-byte forms of code points that fit in one
    // byte.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // F0 90 80 80 is U+10000, the first code point that needs four bytes, and F4 8F BF BF is
        // U+10FFFF, the last there is.
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // Comes before the later bytes are read; a sequence cut off by the end of the text counts as
    // invalid.
    if (i + length > text.size()) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    }
    return length;
}

namespace {

std::uint64_t Load8(const char* p) {
    std::uint64_t word;
    // Copied rather than read through a cast pointer, since `p` may have any alignment.
    std::memcpy(&word, p, 8);
    return word;
}

constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// The end of the ASCII run that starts at i.
std::size_t AsciiRunEnd(std::string_view text, std::size_t i) {
    const std::size_t n = text.size();
    while (i + 8 <= n) {
        const std::uint64_t high = Load8(text.data() + i) & kHighBits;
        if (high != 0) {
            // The first byte in memory is the lowest on a little-endian machine.
            const int bit = std::endian::native == std::endian::little ? std::countr_zero(high)
                                                                       : std::countl_zero(high);
            // Only the top bit of a byte can be set in `high`. With the first such byte at offset
            // 3, little-endian counts 31 zero bits and big-endian 24; both divide to 3.
            return i + static_cast<std::size_t>(bit / 8);
        }
        i += 8;
    }
    while (i < n && static_cast<unsigned char>(text[i]) < 0x80) ++i;
    return i;
}

// The end of the valid UTF-8 that starts at i.
std::size_t ValidEnd(std::string_view text, std::size_t i) {
    while (true) {
        i = AsciiRunEnd(text, i);
        if (i == text.size()) return i;
        const std::size_t length = Utf8SequenceLength(text, i);
        if (length == 0) return i;
        i += length;
    }
}

}  // namespace

std::size_t Utf8ValidPrefix(std::string_view text) {
    return IsAscii(text) ? text.size() : ValidEnd(text, 0);
}

namespace detail {

void AppendNonAscii(std::string& out, std::string_view text) {
    // Valid text is still copied whole; the repair starts at the first fault.
    std::size_t i = ValidEnd(text, 0);
    out.append(text.data(), i);
    const std::size_t n = text.size();
    while (i < n) {
        const std::size_t length = Utf8SequenceLength(text, i);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            // Steps over one byte, not the length its lead promised, so E2 82 followed by A
            // becomes two replacement characters and the A is kept.
            ++i;
        } else {
            out.append(text.data() + i, length);
            i += length;
        }
        // The ASCII that follows is copied here; left to the next turn, it would get length 0 and
        // be replaced as a fault.
        const std::size_t start = i;
        i = AsciiRunEnd(text, i);
        out.append(text.data() + start, i - start);
    }
}

}  // namespace detail

}  // namespace ado
