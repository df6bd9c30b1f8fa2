/*
 * Pins the message text that belongs to an error code and what a DataAccessError carries. The
 * table of codes runs through one parameterized test, each row as a test of its own, and covers
 * codes with a fixed text, the provider range and codes that are in neither. The last test builds
 * an error and reads its parts back.
 */
#include "ado/data_access_error.h"

#include <gtest/gtest.h>

namespace {

struct MessageCase {
    std::uint32_t code;
    const char* message;
};

class ErrorMessage : public ::testing::TestWithParam<MessageCase> {};

TEST_P(ErrorMessage, FollowsTheSystemTextOrTheFallBackRules) {
    EXPECT_EQ(ado::ErrorMessageForCode(GetParam().code), GetParam().message);
}

// In the provider range the number is decimal: 0x80040E14 minus 0x80040200 is 0xC14, which is
// 3092. The range runs from 0x80040201 to 0x8004FFFF, so no code gives #0. Any other code without
// a text of its own is shown in hex without leading zeros, as 0xA.
INSTANTIATE_TEST_SUITE_P(Codes, ErrorMessage,
                         ::testing::Values(MessageCase{0x80004005, "Unspecified error"},
                                           MessageCase{0x80004003, "Invalid pointer"},
                                           MessageCase{0x80020005, "Type mismatch."},
                                           // The provider range: the code minus 0x80040200.
                                           MessageCase{0x80040E14, "IDispatch error #3092"},
                                           MessageCase{0x80040E37, "IDispatch error #3127"},
                                           MessageCase{0x80040201, "IDispatch error #1"},
                                           MessageCase{0x8004FFFF, "IDispatch error #65023"},
                                           // Just outside the range on both sides.
                                           MessageCase{0x80040200, "Unknown error 0x80040200"},
                                           MessageCase{0x80050000, "Unknown error 0x80050000"},
                                           MessageCase{0x800A0E78, "Unknown error 0x800A0E78"},
                                           MessageCase{0x800A0E7A, "Unknown error 0x800A0E7A"},
                                           MessageCase{0x0000000A, "Unknown error 0xA"}));

TEST(DataAccessError, CarriesCodeDescriptionAndMessage) {
    ado::DataAccessError error(0x80040E14, "near \"SELEC\": syntax error");
    EXPECT_EQ(error.Code(), 0x80040E14u);
    EXPECT_EQ(error.Description(), "near \"SELEC\": syntax error");
    // The message follows from the code alone; the description passed in does not change it.
    EXPECT_EQ(error.Message(), "IDispatch error #3092");
    EXPECT_TRUE(ado::IsProviderRange(error.Code()));
    EXPECT_FALSE(ado::IsProviderRange(ado::kErrObjectClosed));
}

}  // namespace
