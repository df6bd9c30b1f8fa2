/*
 * Checks two functions that shorten text for display by counting characters instead of bytes.
 * FitCellText rewrites its argument in place, replacing invalid UTF-8 bytes and NULs as it counts,
 * while ListShownText returns a new text that ends in an ellipsis when something was cut. The
 * tests share no state and can run in any order.
 */
#include "query/cell_text.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct FitCase {
    const char* name;
    // A std::string, since a plain literal would end at its first NUL; rows with NULs pass the
    // length too, as in std::string("a\0b", 3).
    std::string input;
    std::uint32_t limit;
    // Some literals are split after \xBD or \x80 because a following b would be read as one more
    // hex digit of the escape.
    std::string expected;
};

TEST(FitCellText, CutsAtTheLimitInCharactersNeverInsideASequence) {
    // Each invalid byte costs one character of the limit. In "\xC3(xyz" with limit 2, C3 lacks its
    // continuation byte and becomes EF BF BD, "(" is the second character, and "xyz" is dropped.
    const FitCase cases[] = {
        {"empty", "", 5, ""},
        {"limit 0 empties", "abc", 0, ""},
        {"exactly the limit stays whole", "abcde", 5, "abcde"},
        {"longer is cut without a mark", "abcdefgh", 5, "abcde"},
        {"shorter stays", "ab", 5, "ab"},
        {"two-byte characters count once", "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F", 3,
         "\xC3\xA4\xC3\xB6\xC3\xBC"},
        {"multi-byte exactly the limit", "\xC3\xA4\xC3\xB6", 2, "\xC3\xA4\xC3\xB6"},
        {"three- and four-byte characters", "\xE2\x82\xAC\xF0\x9F\x98\x80x", 2,
         "\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"cut right before a four-byte character", "ab\xF0\x9F\x98\x80", 2, "ab"},
        {"no limit keeps all", std::string(300, 'x'), UINT32_MAX, std::string(300, 'x')},
        {"tabs and line breaks are characters", "a\tb\r\nc", 4, "a\tb\r"},
        {"invalid bytes are replaced",
         "a\xFF"
         "b",
         10,
         "a\xEF\xBF\xBD"
         "b"},
        {"a replacement counts as one character", "\xC3(xyz", 2, "\xEF\xBF\xBD("},
        {"a truncated sequence at the end", "ab\xE2\x82", 10, "ab\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"invalid bytes past the cut are dropped", "abc\xFF", 3, "abc"},
        {"a NUL shows as the null symbol", std::string("a\0b", 3), 10,
         "a\xE2\x90\x80"
         "b"},
        {"a NUL counts as one character", std::string("\0\0xyz", 5), 3,
         "\xE2\x90\x80\xE2\x90\x80x"},
        {"a NUL past the cut is dropped", std::string("ab\0", 3), 2, "ab"},
        {"a surrogate is invalid", "\xED\xA0\x80", 5, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        // Texts are looked at eight bytes at a time: a NUL or a non-ASCII byte anywhere in a
        // word or in the bytes after the last whole word.
        {"a NUL at the end of the first word", std::string("abcdefg\0ijklmnopq", 17), 20,
         "abcdefg\xE2\x90\x80ijklmnopq"},
        {"a NUL in the bytes after the words", std::string("abcdefghijklmnop\0", 17), 20,
         "abcdefghijklmnop\xE2\x90\x80"},
        {"a two-byte character in the second word", "abcdefghij\xC3\xA4klmnop", 11,
         "abcdefghij\xC3\xA4"},
        {"the lowest and highest ASCII bytes", "\x01\x7F\x01\x7F\x01\x7F\x01\x7F\x01", 8,
         "\x01\x7F\x01\x7F\x01\x7F\x01\x7F"},
        {"a long ASCII text is cut", std::string(17, 'k'), 9, std::string(9, 'k')},
    };
    for (const auto& c : cases) {
        // FitCellText changes the string it is given, so it gets a copy of the const case.
        std::string text = c.input;
        FitCellText(text, c.limit);
        EXPECT_EQ(text, c.expected) << c.name;
    }
}

TEST(FitCellText, AMegabyteValueIsCutOrKeptWhole) {
    std::string huge(1 << 20, 'v');
    std::string cut = huge;
    FitCellText(cut, 40);
    EXPECT_EQ(cut, std::string(40, 'v'));
    std::string whole = huge;
    FitCellText(whole, UINT32_MAX);
    EXPECT_EQ(whole, huge);
}

// A list shows at most 4096 characters of a cell or a name, and says that there is more.
TEST(ListShownText, AtMostTheLimitWithAnEllipsis) {
    const std::string e = "\xC3\xA9";  // two bytes, one character
    std::string wide;
    // Gives 4097 characters in 8194 bytes, one character over the limit; substr(0, 2 * 4096) then
    // ends exactly between two characters.
    for (int i = 0; i < 4097; ++i) wide += e;
    const struct {
        const char* name;
        std::string input;
        std::string shown;
    } cases[] = {
        {"short", "abc", "abc"},
        {"exactly the limit", std::string(4096, 'x'), std::string(4096, 'x')},
        {"one over", std::string(4097, 'x'), std::string(4096, 'x') + "\xE2\x80\xA6"},
        {"characters, not bytes", wide, wide.substr(0, 2 * 4096) + "\xE2\x80\xA6"},
        {"4096 two-byte characters stay whole", wide.substr(0, 2 * 4096), wide.substr(0, 2 * 4096)},
    };
    for (const auto& c : cases) EXPECT_EQ(ListShownText(c.input), c.shown) << c.name;
    // A 20 MB column name costs the list 4 KiB.
    const std::string name(20 << 20, 'n');
    // size() counts bytes: 4096 one-byte characters plus the three bytes of the ellipsis, 4099 in
    // total.
    EXPECT_EQ(ListShownText(name).size(), 4096u + 3);
}

}  // namespace
