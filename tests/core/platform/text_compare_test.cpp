// The case-insensitive comparison that the lists and the connection keywords share.
#include "platform/text_compare.h"

#include <gtest/gtest.h>

TEST(HistoryOrder, CompareNoCaseOnBytes) {
    EXPECT_EQ(platform::CompareNoCase("abc", "ABC"), 0);
    EXPECT_LT(platform::CompareNoCase("ab", "abc"), 0);
    EXPECT_GT(platform::CompareNoCase("b", "A"), 0);
    // Letters compare as their lower case: '_' (0x5F) sorts after "Z" in bytes but before it
    // here.
    EXPECT_GT(platform::CompareNoCase("Z", "_"), 0);
    EXPECT_LT(platform::CompareNoCase("z", "{"), 0);
}
