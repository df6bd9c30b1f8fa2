// How a value is written between separators, in a copy of result rows and in an export file:
// the quoting of RFC 4180, with a comma (CSV) or a tab (TSV) as the separator.
#pragma once

#include <string>
#include <string_view>

enum class ExportFormat { Csv, Tsv };

inline constexpr char SeparatorOf(ExportFormat format) {
    return format == ExportFormat::Csv ? ',' : '\t';
}

// What one pass over a value finds: whether it must be quoted (see NeedsQuotes) and whether it
// holds bytes outside ASCII (so that it may need repair to valid UTF-8).
struct FieldScan {
    bool quote = false;
    bool nonAscii = false;
};
FieldScan ScanField(std::string_view value, char separator);

// True when `value` must be quoted: it holds the separator, a double quote, a carriage return
// or a line feed, so that a reader finds one field and one row per line outside quotes.
bool NeedsQuotes(std::string_view value, char separator);

// Appends `value` as one field: as it is, or in double quotes with each double quote doubled
// when NeedsQuotes says so. An empty value is written "" when `quoteEmpty` is set, so that it
// reads apart from an empty field (a NULL in an export).
void AppendField(std::string& out, std::string_view value, char separator, bool quoteEmpty = false);
