// The memory figures of a benchmark: what this process holds now and at its peak, read from
// /proc/self/status, and the peak set back to what it holds now before a measured run.
#pragma once

#include <cstring>
#include <fstream>
#include <string>

namespace bench {

// A field of /proc/self/status in KiB ("VmRSS:" resident now, "VmHWM:" peak resident); -1
// when the field is not there.
inline long StatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t n = std::strlen(field);
    while (std::getline(status, line)) {
        if (line.compare(0, n, field) == 0) return std::stol(line.substr(n));
    }
    return -1;
}

inline long PeakKb() { return StatusKb("VmHWM:"); }

inline void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace bench
