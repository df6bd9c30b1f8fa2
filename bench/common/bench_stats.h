// What every benchmark prints the same way: runs of the program and of its anchor alternate,
// each figure is the median of the runs with their min and max, and each goal ends in one
// line `goal NAME ratio R limit L` that scripts/bench.sh gathers at the end.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

// At least this many runs of each side.
inline constexpr int kRuns = 5;

struct Stats {
    double median = 0, min = 0, max = 0;
};

inline Stats StatsOf(std::vector<double> values) {
    Stats s;
    if (values.empty()) return s;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    s.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    s.min = values.front();
    s.max = values.back();
    return s;
}

// "median (min .. max)" with `unit`.
inline std::string Show(const Stats& s, const char* format = "%.3f", const char* unit = " s") {
    char m[64], lo[64], hi[64];
    std::snprintf(m, sizeof m, format, s.median);
    std::snprintf(lo, sizeof lo, format, s.min);
    std::snprintf(hi, sizeof hi, format, s.max);
    return std::string(m) + unit + " (" + lo + " .. " + hi + ")";
}

// The goal line. A ratio that could not be measured (outputs that differ, a run that failed)
// is NaN, which meets no limit.
inline void Goal(const std::string& name, double ratio, double limit) {
    std::printf("goal %s ratio %.2f limit %.2f\n", name.c_str(), ratio, limit);
    std::fflush(stdout);
}

// FNV-1a over the texts of a result, so that two readers' outputs can be compared.
struct OutputHash {
    unsigned long long value = 1469598103934665603ULL;
    unsigned long long bytes = 0;
    void Add(const char* data, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            value ^= static_cast<unsigned char>(data[i]);
            value *= 1099511628211ULL;
        }
        bytes += size;
    }
    void Add(const std::string& text) { Add(text.data(), text.size()); }
};

}  // namespace bench
