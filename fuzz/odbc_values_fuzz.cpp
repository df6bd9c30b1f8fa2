// The ODBC provider's value conversions: a driver's text (or bytes) of a value to the program's
// text and variant, the decimal point a driver wrote in the locale's form, and text across the
// wide calls.
//
// Properties:
//   same-text  the text appended for a value is its variant's text, in every form
//   text       text and integer columns show the driver's text as it is (repaired when it is
//              not valid UTF-8)
//   real       a floating column shows the shortest text of the number the driver's text is,
//              which reads back as the same number; text that is no number as it is
//   boolean    a bit column shows True/False exactly for an integer, else the text as it is
//   binary     bytes show as 0x and two upper-case hex digits each
//   point      restoring the decimal point changes only the first locale point, to '.'
//   utf16      UTF-8 to UTF-16 and back gives the (repaired) text; any UTF-16 gives valid
//              UTF-8
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "ado/providers/odbc_internal.h"
#include "ado/providers/odbc_values.h"
#include "fuzz_check.h"

namespace {

using ado::detail::OdbcForm;

std::string Repaired(const std::string& text) {
    std::string out;
    ado::AppendUtf8(out, text);
    return out;
}

// An integer as the driver writes one, by an independent reading: an optional minus and digits,
// within 64 bits.
bool IsInteger(const std::string& text) {
    std::size_t i = text.size() > 0 && text[0] == '-' ? 1 : 0;
    if (i == text.size()) return false;
    for (std::size_t k = i; k < text.size(); ++k) {
        if (text[k] < '0' || text[k] > '9') return false;
    }
    errno = 0;
    char* end = nullptr;
    std::strtoll(text.c_str(), &end, 10);
    return errno == 0 && end == text.c_str() + text.size();
}

bool ReadsBack(const std::string& shown, double value) {
    char* end = nullptr;
    const double back = std::strtod(shown.c_str(), &end);
    if (end != shown.c_str() + shown.size()) return false;
    return std::isnan(value) ? std::isnan(back) : back == value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    const auto form = static_cast<OdbcForm>(input.Byte() % 5);
    const char point = static_cast<char>(input.Byte());
    const std::string value = input.Rest();

    std::string shown;
    ado::detail::AppendOdbcValueText(form, value, shown);
    const std::string detail =
        std::to_string(static_cast<int>(form)) + ": " + value + " -> " + shown;
    fuzz::Check(ado::detail::OdbcValueVariant(form, value).ToText() == shown, "same-text",
                detail + " / " + ado::detail::OdbcValueVariant(form, value).ToText());

    switch (form) {
        case OdbcForm::Text:
        case OdbcForm::Integer:
            fuzz::Check(shown == Repaired(value), "text", detail);
            break;
        case OdbcForm::Real: {
            double number = 0;
            const auto [end, ec] =
                std::from_chars(value.data(), value.data() + value.size(), number);
            const bool isNumber =
                !value.empty() && ec == std::errc() && end == value.data() + value.size();
            if (isNumber) {
                std::string expected;
                ado::AppendReal(expected, number);
                fuzz::Check(shown == expected, "real", detail);
                // Infinity and NaN are words of the shared form; every other text is a number.
                if (std::isfinite(number)) fuzz::Check(ReadsBack(shown, number), "real", detail);
            } else {
                fuzz::Check(shown == Repaired(value), "real", detail);
            }
            break;
        }
        case OdbcForm::Boolean:
            if (IsInteger(value)) {
                fuzz::Check(
                    shown == (std::strtoll(value.c_str(), nullptr, 10) != 0 ? "True" : "False"),
                    "boolean", detail);
            } else {
                fuzz::Check(shown == Repaired(value), "boolean", detail);
            }
            break;
        case OdbcForm::Binary: {
            bool ok = shown.size() == 2 + 2 * value.size() && shown.compare(0, 2, "0x") == 0;
            static const char kHex[] = "0123456789ABCDEF";
            for (std::size_t i = 0; ok && i < value.size(); ++i) {
                const auto b = static_cast<unsigned char>(value[i]);
                ok = shown[2 + 2 * i] == kHex[b >> 4] && shown[3 + 2 * i] == kHex[b & 15];
            }
            fuzz::Check(ok, "binary", detail);
            break;
        }
    }

    std::string restored = value;
    ado::detail::RestoreDecimalPoint(restored, point);
    const auto first = value.find(point);
    std::string expected = value;
    if (point != '.' && first != std::string::npos) expected[first] = '.';
    fuzz::Check(restored == expected, "point", value + " with point " + std::string(1, point));

    const std::string valid = Repaired(value);
    const auto wide = ado::detail::odbc::Widen(value);
    fuzz::Check(!wide.empty() && wide.back() == 0, "utf16", value);
    fuzz::Check(ado::detail::odbc::Narrow(wide.data(), wide.size() - 1) == valid, "utf16",
                value + " -> " + ado::detail::odbc::Narrow(wide.data(), wide.size() - 1));
    std::string units;
    ado::detail::odbc::AppendUtf16(units, reinterpret_cast<const unsigned char*>(value.data()),
                                   value.size() / 2);
    fuzz::Check(fuzz::CodePoints(units) >= 0, "utf16", value + " as UTF-16 -> " + units);
    return 0;
}
