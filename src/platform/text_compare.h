// The one case-insensitive comparison of the program: connection keywords, password pieces,
// the DSN and provider lists and the history order all use it.
#pragma once

#include <string_view>

namespace platform {

// ASCII letters compared without regard to case, every other byte by its value.
bool EqualsNoCase(std::string_view a, std::string_view b);
// Below 0, 0 or above 0 as `a` sorts before, with or after `b`.
int CompareNoCase(std::string_view a, std::string_view b);

}  // namespace platform
