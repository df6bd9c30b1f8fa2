/*
 * Sorts row numbers, never the rows, by one column. SortedRowOrder first has KeyOf classify and
 * parse each cell once, so the comparisons work on ready keys instead of parsing again.
 * IsNumberText decides which texts count as numbers, and Compare ranks by kind before value. Text
 * keys are views into the rows, which must stay unchanged until the sort ends.
 */
#include "query/row_order.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <string>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The three kinds of cells in sort order.
enum class Kind : std::uint8_t { Null, Number, Text };

// One row's sort key: integers exactly, other numbers as long double (which holds every 64-bit
// integer exactly, so the two compare without loss across the range that matters).
struct Key {
    Kind kind = Kind::Text;
    bool integer = false;
    std::int64_t whole = 0;
    long double value = 0;
    std::string_view text;
};

Key KeyOf(const CResultRows& rows, long row, long column) {
    Key key;
    if (rows.IsNull(row, column)) {
        key.kind = Kind::Null;
        return key;
    }
    key.text = rows.Whole(row, column);
    if (!IsNumberText(key.text)) return key;
    key.kind = Kind::Number;
    const char* begin = key.text.data();
    const char* end = begin + key.text.size();
    // from_chars takes no leading "+".
    const char* from = *begin == '+' ? begin + 1 : begin;
    const auto parsed = std::from_chars(from, end, key.whole);
    // The whole text must be consumed: "12" passes, while "12.0" stops at the point and
    // "9223372036854775808" is out of range, so both go on to strtold.
    if (parsed.ec == std::errc() && parsed.ptr == end) {
        key.integer = true;
        key.value = static_cast<long double>(key.whole);
        return key;
    }
    // strtold needs a terminating zero, which a string_view does not promise.
    const std::string copy(key.text);
    key.value = std::strtold(copy.c_str(), nullptr);
    return key;
}

// -1, 0, 1.
int Compare(const Key& a, const Key& b) {
    if (a.kind != b.kind) return a.kind < b.kind ? -1 : 1;
    switch (a.kind) {
        case Kind::Null:
            return 0;
        case Kind::Number:
            // Two integers compare exactly; a mixed pair such as 2 and 2.5 falls through to the
            // long double values, which KeyOf fills for integers too.
            if (a.integer && b.integer) return a.whole < b.whole ? -1 : a.whole > b.whole;
            if (a.value != b.value) return a.value < b.value ? -1 : 1;
            return 0;
        case Kind::Text: {
            // Byte order of UTF-8 is code point order.
            const int c = a.text.compare(b.text);
            return c < 0 ? -1 : c > 0;
        }
    }
    return 0;
}

}  // namespace

bool IsNumberText(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < n && IsDigit(text[i])) ++i, ++digits;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && IsDigit(text[i])) ++i, ++digits;
    }
    // Digits on either side of the point are enough: "5." and ".5" pass, while "", "-" and "." are
    // text.
    if (digits == 0) return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t exponent = 0;
        while (i < n && IsDigit(text[i])) ++i, ++exponent;
        if (exponent == 0) return false;
    }
    return i == n;
}

std::vector<long> SortedRowOrder(const CResultRows& rows, long column, bool ascending) {
    std::vector<long> order(static_cast<std::size_t>(rows.Rows()));
    std::iota(order.begin(), order.end(), 0L);
    if (column < 0 || column >= rows.Columns()) return order;
    std::vector<Key> keys(order.size());
    for (long row = 0; row < rows.Rows(); ++row) {
        keys[static_cast<std::size_t>(row)] = KeyOf(rows, row, column);
    }
    // Stable both ways: equal cells keep the rows' order.
    std::stable_sort(order.begin(), order.end(), [&](long a, long b) {
        const int c = Compare(keys[static_cast<std::size_t>(a)], keys[static_cast<std::size_t>(b)]);
        // Equal keys must give false in both directions, as a strict ordering requires; negating
        // the ascending test would break that.
        return ascending ? c < 0 : c > 0;
    });
    return order;
}
