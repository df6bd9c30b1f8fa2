// Which rows of the schema query the table tree shows: free of window code, so that it is
// tested without a display.
#pragma once

#include <string_view>

// True when a schema row's TABLE_TYPE names a plain table ("TABLE" in any letter case).
bool IsTableType(std::string_view type);
