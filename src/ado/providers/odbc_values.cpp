/*
 * Turns the text or bytes of one driver value into display text or into a variant, the form
 * choosing the conversion on both paths. Numbers and booleans are parsed strictly, and a value
 * that fails to parse is kept as text made valid UTF-8 instead of raising an error. Nothing is
 * shared between calls.
 */
#include "ado/providers/odbc_values.h"

#include <charconv>
#include <vector>

namespace ado::detail {

namespace {

bool ParseReal(std::string_view text, double& value) {
    if (text.empty()) return false;
    // from_chars ignores the locale and stops at the first character it can't use, so the end
    // check rejects "1,5" and "12 "; a localized decimal point must be restored before this.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

bool ParseInteger(std::string_view text, std::int64_t& value) {
    if (text.empty()) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// An integer in the one decimal form (no leading zeros, no "-0"), so that its variant writes
// the very same text.
bool ParseCanonicalInteger(std::string_view text, std::int64_t& value) {
    if (!ParseInteger(text, value)) return false;
    // Room for the longest 64-bit value, 20 characters with its sign.
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    // "007" parses as 7 but is written back as "7", so it is refused and stays text.
    return std::string_view(buffer, static_cast<std::size_t>(end - buffer)) == text;
}

std::string ValidText(std::string_view value) {
    std::string text;
    AppendUtf8(text, value);
    return text;
}

}  // namespace

void AppendOdbcValueText(OdbcForm form, std::string_view value, std::string& out) {
    switch (form) {
        case OdbcForm::Text:
        case OdbcForm::Integer:
            break;
        case OdbcForm::Real: {
            double real = 0;
            if (ParseReal(value, real)) {
                AppendReal(out, real);
                return;
            }
            break;
        }
        case OdbcForm::Boolean: {
            std::int64_t integer = 0;
            if (ParseInteger(value, integer)) {
                // Any nonzero integer counts as true, so "-1" gives "True", while "t" fails to
                // parse and is appended as it is.
                out += integer != 0 ? "True" : "False";
                return;
            }
            break;
        }
        case OdbcForm::Binary:
            AppendHex(out, reinterpret_cast<const std::uint8_t*>(value.data()), value.size());
            return;
    }
    // Reached by text, integers and failed parses; an empty value appends nothing.
    AppendUtf8(out, value);
}

Variant OdbcValueVariant(OdbcForm form, std::string_view value) {
    switch (form) {
        case OdbcForm::Text:
            break;
        case OdbcForm::Integer: {
            std::int64_t integer = 0;
            if (ParseCanonicalInteger(value, integer)) return Variant::Integer(integer);
            break;
        }
        case OdbcForm::Real: {
            double real = 0;
            if (ParseReal(value, real)) return Variant::Real(real);
            break;
        }
        case OdbcForm::Boolean: {
            std::int64_t integer = 0;
            if (ParseInteger(value, integer)) return Variant::Boolean(integer != 0);
            break;
        }
        case OdbcForm::Binary:
            // Bytes are copied unchanged, without the UTF-8 repair that text gets.
            return Variant::Binary(std::vector<std::uint8_t>(value.begin(), value.end()));
    }
    return Variant::Text(ValidText(value));
}

void RestoreDecimalPoint(std::string& text, char point) {
    if (point == '.') return;
    // Only the first match changes: with ',' as the point, "1,5" becomes "1.5".
    const auto at = text.find(point);
    if (at != std::string::npos) text[at] = '.';
}

}  // namespace ado::detail
