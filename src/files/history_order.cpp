#include "files/history_order.h"

#include "platform/text_compare.h"

namespace history_order {

int FindExactEntry(const std::vector<std::string>& entries, std::string_view statement) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i] == statement) return static_cast<int>(i);
    }
    return -1;
}

int SortedInsertPosition(const std::vector<std::string>& entries, std::string_view statement) {
    // Entries are kept sorted, so a binary search finds the place; equal ones keep the order
    // in which they arrived.
    std::size_t lo = 0;
    std::size_t hi = entries.size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (platform::CompareNoCase(entries[mid], statement) <= 0) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return static_cast<int>(lo);
}

}  // namespace history_order
