/*
 * Compares the whole type: "table" passes, "SYSTEM TABLE" does not.
 */
#include "schema/table_types.h"

#include "platform/text_compare.h"

bool IsTableType(std::string_view type) { return platform::EqualsNoCase(type, "TABLE"); }
