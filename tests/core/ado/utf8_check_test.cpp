// The UTF-8 check of every text value reads ASCII a word at a time: a fault must be found and
// repaired the same wherever it lies against the words, on every length.
#include <gtest/gtest.h>

#include <string>

#include "ado/variant.h"

namespace {

// A byte-at-a-time repair to compare with: valid sequences kept, every other byte U+FFFD.
std::string RepairedOneByOne(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            out += text[i++];
        } else if (const std::size_t length = ado::Utf8SequenceLength(text, i)) {
            out.append(text, i, length);
            i += length;
        } else {
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}

std::string Filler(std::size_t length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
    return text;
}

TEST(Utf8Check, ValidTextPassesWholeOnEveryLength) {
    for (std::size_t length = 0; length <= 80; ++length) {
        const std::string ascii = Filler(length);
        std::string out = "<";
        ado::AppendUtf8(out, ascii);
        EXPECT_EQ(out, "<" + ascii) << length;
        EXPECT_EQ(ado::Utf8ValidPrefix(ascii), length);
        // One character of two, three and four bytes at each place of the text.
        for (const std::string character : {"\xC3\xA4", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"}) {
            for (std::size_t at = 0; at <= length; ++at) {
                const std::string text = ascii.substr(0, at) + character + ascii.substr(at);
                std::string copy;
                ado::AppendUtf8(copy, text);
                EXPECT_EQ(copy, text) << length << " at " << at;
                EXPECT_EQ(ado::Utf8ValidPrefix(text), text.size()) << length << " at " << at;
            }
        }
    }
}

TEST(Utf8Check, AFaultIsFoundWhereverItLies) {
    // A stray continuation byte, a lead byte cut short, a byte never in UTF-8, a surrogate.
    const std::string faults[] = {"\x80", "\xC3", "\xE2\x82", "\xFF", "\xED\xA0\x80"};
    for (std::size_t length = 0; length <= 70; ++length) {
        const std::string ascii = Filler(length);
        for (const std::string& fault : faults) {
            for (std::size_t at = 0; at <= length; ++at) {
                const std::string text = ascii.substr(0, at) + fault + ascii.substr(at);
                std::string out = "<";
                ado::AppendUtf8(out, text);
                EXPECT_EQ(out, "<" + RepairedOneByOne(text)) << length << " at " << at;
                EXPECT_EQ(ado::Utf8ValidPrefix(text), at) << length << " at " << at;
            }
        }
    }
}

TEST(Utf8Check, SeveralFaultsBetweenValidCharacters) {
    const std::string text =
        "ab\xFF\xC3\xA4\x80\x80" + Filler(20) + "\xE2\x82\xAC\xC3" + Filler(9) + "\xF0\x9F\x98";
    std::string out;
    ado::AppendUtf8(out, text);
    EXPECT_EQ(out, RepairedOneByOne(text));
    EXPECT_EQ(out, "ab\xEF\xBF\xBD\xC3\xA4\xEF\xBF\xBD\xEF\xBF\xBD" + Filler(20) +
                       "\xE2\x82\xAC\xEF\xBF\xBD" + Filler(9) +
                       "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(ado::Utf8ValidPrefix(text), 2u);
}

}  // namespace
