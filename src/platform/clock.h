// The local clock: the time stamps of the connect and disconnect lines and the durations of
// statements, all in whole seconds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// Seconds since the epoch, from the system clock, or the fixed time a test has set.
std::int64_t NowSeconds();

// `seconds` as local time in the 12-hour form "%I:%M:%S", without an AM or PM marker.
std::string FormatClockTime(std::int64_t seconds);

// Fixes what NowSeconds returns, so that a test can read exact time stamps and durations;
// std::nullopt returns to the system clock.
void SetFixedClock(std::optional<std::int64_t> seconds);

}  // namespace platform
