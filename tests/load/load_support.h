// What the load tests share: the process's memory figures and a presentation that keeps
// nothing, so that only the work under test is measured.
#pragma once

#include <fstream>
#include <string>

#include "query/presentation.h"

namespace load_test {

// A field of /proc/self/status in KiB: VmRSS (resident now) or VmHWM (peak resident).
inline long StatusKib(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::stol(line.substr(prefix.size()));
    }
    return -1;
}
inline long RssKib() { return StatusKib("VmRSS"); }
inline long PeakKib() { return StatusKib("VmHWM"); }
// Starts a new peak at the current resident size.
inline void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

class Discard final : public CPresentation {
  public:
    void Start() override {}
    void Column(int, const std::string&) override {}
    void EndHeader() override {}
    void RowStart(int) override {}
    void Cell(int, int, const std::string&) override {}
    void RowEnd() override {}
    void Finish() override {}
};

}  // namespace load_test
