// A message of a driver without wide calls, as the driver manager hands it over: widened byte
// by byte (a character beyond the first plane made its conversion fail) it becomes the
// driver's UTF-8 again; any other text is kept as it came.
#include <gtest/gtest.h>

#include <string>

#include "ado/providers/odbc_internal.h"

namespace {

using ado::detail::odbc::NarrowMessage;

// Each byte of `bytes` as a character of its own, in UTF-8: what the driver manager's byte-wise
// widening gives back in a UTF-8 locale.
std::string WidenedByteByByte(const std::string& bytes) {
    std::string out;
    for (unsigned char b : bytes) {
        if (b < 0x80) {
            out += static_cast<char>(b);
        } else {
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

TEST(OdbcNarrowMessage, WidenedBytesBecomeTheDriversUtf8Again) {
    for (const std::string& message :
         {std::string("no such table: missing_t\xC3\xA4"
                      "ble_\xF0\x9F\x98\x80_1 (1)"),
          std::string("\xE2\x82\xAC and \xC3\xA9"), std::string("\xF0\x9F\x98\x80")}) {
        SCOPED_TRACE(message);
        EXPECT_EQ(NarrowMessage(WidenedByteByByte(message)), message);
    }
}

TEST(OdbcNarrowMessage, OtherTextsAreKept) {
    struct Case {
        const char* why;
        std::string text;
        std::string kept;
    };
    const Case cases[] = {
        {"ASCII", "near \"SELEC\": syntax error", "near \"SELEC\": syntax error"},
        {"UTF-8 the conversion passed through",
         "t\xC3\xA4"
         "ble \xF0\x9F\x98\x80",
         "t\xC3\xA4"
         "ble \xF0\x9F\x98\x80"},
        {"Latin-1 characters that are no UTF-8 as bytes", "caf\xC3\xA9 \xC3\xBC",
         "caf\xC3\xA9 \xC3\xBC"},
        {"a character beyond U+00FF", "\xC3\x83\xC2\xA4 \xE2\x82\xAC",
         "\xC3\x83\xC2\xA4 \xE2\x82\xAC"},
        {"invalid UTF-8 is replaced", "bad \xFF byte", "bad \xEF\xBF\xBD byte"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(NarrowMessage(c.text), c.kept);
    }
}

}  // namespace
