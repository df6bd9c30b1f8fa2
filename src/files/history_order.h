// The order of the statement history: entries in alphabetical order without regard to letter
// case (platform::CompareNoCase); a statement is a duplicate only when an entry equals it
// exactly.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace history_order {

// Index of the first entry exactly equal to `statement`, or -1.
int FindExactEntry(const std::vector<std::string>& entries, std::string_view statement);
// Where `statement` goes in the sorted entries: after every entry that does not sort above it.
int SortedInsertPosition(const std::vector<std::string>& entries, std::string_view statement);

}  // namespace history_order
