#include "platform/clock.h"

#include <atomic>
#include <chrono>
#include <ctime>

namespace platform {
namespace {

// The sentinel stands for "no fixed time"; the epoch's minimum is no time a test needs.
constexpr std::int64_t kSystemClock = INT64_MIN;
std::atomic<std::int64_t> fixedSeconds{kSystemClock};

}  // namespace

std::int64_t NowSeconds() {
    const std::int64_t fixed = fixedSeconds.load();
    if (fixed != kSystemClock) return fixed;
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string FormatClockTime(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr) return {};
    char buffer[16];
    const std::size_t n = std::strftime(buffer, sizeof buffer, "%I:%M:%S", &local);
    return std::string(buffer, n);
}

void SetFixedClock(std::optional<std::int64_t> seconds) {
    fixedSeconds.store(seconds ? *seconds : kSystemClock);
}

}  // namespace platform
