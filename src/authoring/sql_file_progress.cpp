#include "authoring/sql_file_progress.h"

#include <algorithm>

namespace authoring {

namespace {

// 100000 -> "100,000".
std::string Grouped(std::uint64_t n) {
    std::string digits = std::to_string(n);
    for (auto at = static_cast<long>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<std::size_t>(at), 1, ',');
    }
    return digits;
}

// `n` to its three leading digits: an estimate does not pretend to more.
std::uint64_t ThreeDigits(std::uint64_t n) {
    std::uint64_t scale = 1;
    while (n / scale >= 1000) scale *= 10;
    return (n + scale / 2) / scale * scale;
}

}  // namespace

std::string SqlFileProgressText(std::uint64_t statement, std::uint64_t bytesRead,
                                std::uint64_t bytesTotal) {
    std::string text = "Statement " + Grouped(statement);
    if (bytesTotal == 0 || bytesRead == 0) return text;
    std::uint64_t about = statement;
    if (bytesRead < bytesTotal) {
        // In floating point: a file of many gigabytes times a count would not fit.
        const double estimate = static_cast<double>(statement) * static_cast<double>(bytesTotal) /
                                static_cast<double>(bytesRead);
        about = std::max(statement, ThreeDigits(static_cast<std::uint64_t>(estimate + 0.5)));
    }
    return text + " of about " + Grouped(about);
}

}  // namespace authoring
