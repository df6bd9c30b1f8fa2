// The lists of the Connect dialog: the DSNs the ODBC driver manager knows (user and system)
// and the data providers, each kept sorted as the dialog shows them.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "session/providers.h"

struct DsnEntry {
    std::string name;
    // The driver's description, as the driver manager returns it.
    std::string description;
};

// Sorted alphabetically without regard to case, as a sorted list control keeps them.
void SortListEntries(std::vector<DsnEntry>& entries);

// Clears `list` and refills it, sorted, from the driver manager (ODBC 3 environment,
// SQLDataSources first and next). When the environment cannot be allocated or set to ODBC 3
// the list stays as it was and the result is false. An enumeration that fails part-way keeps
// the names found so far.
bool FillDsnList(std::vector<DsnEntry>& list);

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
