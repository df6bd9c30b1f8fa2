// The names of the data type numbers, as the result columns, the table information list and
// the table definition files show them.
#pragma once

#include <string>

// "unknown" for a number outside the table; the number is taken as unsigned.
std::string GetTypeName(long type);
