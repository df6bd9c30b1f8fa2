// The provider list of the Connect dialog: the data access layer's data providers, sorted as
// the dialog shows them, with each one's description.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "ado/providers/providers.h"

// Rows considered of the provider source; the rest is not read.
inline constexpr std::size_t kMaxProviderRows = 256;

// The provider list and the description of each enumerator row.
struct ProviderList {
    struct Entry {
        std::string name;
        std::size_t row;  // enumerator row, index into providerDescriptions
    };
    // Sorted alphabetically without regard to case.
    std::vector<Entry> entries;
    // Filled at the rows of data providers only.
    std::array<std::string, kMaxProviderRows> providerDescriptions;

    // The description of the list entry at `position`; empty for no entry.
    const std::string& DescriptionAt(int position) const;
};

// Where provider rows come from: the data access layer's built-in providers, or a test's.
using ProviderSource = std::function<std::vector<ado::ProviderInfo>()>;
std::vector<ado::ProviderInfo> BuiltInProviderRows();

// Fills the list from the first kMaxProviderRows rows of the source, keeping rows of source
// type 1 (data providers) only.
ProviderList FillProviderList(const ProviderSource& source = BuiltInProviderRows);
