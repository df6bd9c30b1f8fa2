/*
 * Turns the rows of a provider source into a sorted list for display, where each entry keeps the
 * row it came from, so that sorting does not part a name from its description.
 */
#include "session/provider_list.h"

#include <algorithm>

#include "platform/text_compare.h"

const std::string& ProviderList::DescriptionAt(int position) const {
    static const std::string none;
    if (position < 0 || static_cast<std::size_t>(position) >= entries.size()) return none;
    return providerDescriptions[entries[static_cast<std::size_t>(position)].row];
}

std::vector<ado::ProviderInfo> BuiltInProviderRows() { return ado::BuiltInProviders(); }

ProviderList FillProviderList(const ProviderSource& source) {
    ProviderList list;
    // Calling an empty std::function throws, so it gives an empty list instead.
    if (!source) return list;
    std::vector<ado::ProviderInfo> rows = source();
    // The cap keeps row inside providerDescriptions, which has kMaxProviderRows slots.
    std::size_t count = std::min(rows.size(), kMaxProviderRows);
    for (std::size_t row = 0; row < count; ++row) {
        if (rows[row].sourceType != 1) continue;
        list.entries.push_back({rows[row].name, row});
        list.providerDescriptions[row] = rows[row].description;
    }
    std::stable_sort(list.entries.begin(), list.entries.end(),
                     [](const ProviderList::Entry& a, const ProviderList::Entry& b) {
                         return platform::CompareNoCase(a.name, b.name) < 0;
                     });
    return list;
}
