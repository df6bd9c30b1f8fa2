// The local clock: a fixed time for tests and the twelve-hour form of the report lines.
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

TEST(Clock, FixedTimeAndTwelveHourForm) {
    setenv("TZ", "UTC", 1);
    tzset();
    platform::SetFixedClock(13 * 3600 + 5 * 60 + 9);  // 13:05:09 UTC on the first day
    EXPECT_EQ(platform::NowSeconds(), 13 * 3600 + 5 * 60 + 9);
    EXPECT_EQ(platform::FormatClockTime(platform::NowSeconds()), "01:05:09");
    EXPECT_EQ(platform::FormatClockTime(0), "12:00:00");
    EXPECT_EQ(platform::FormatClockTime(11 * 3600 + 59 * 60 + 59), "11:59:59");
    platform::SetFixedClock(std::nullopt);
    const auto now = static_cast<std::int64_t>(std::time(nullptr));
    EXPECT_LE(std::llabs(platform::NowSeconds() - now), 2);
}
