#include "query/delimited_text.h"

#include <cstring>

bool NeedsQuotes(std::string_view value, char separator) {
    // Most values are short and plain: one pass, four tests a byte.
    for (const char c : value) {
        if (c == separator || c == '"' || c == '\n' || c == '\r') return true;
    }
    return false;
}

void AppendField(std::string& out, std::string_view value, char separator, bool quoteEmpty) {
    if (value.empty()) {
        if (quoteEmpty) out += "\"\"";
        return;
    }
    if (!NeedsQuotes(value, separator)) {
        out.append(value.data(), value.size());
        return;
    }
    out += '"';
    std::size_t from = 0;
    while (from < value.size()) {
        const void* quote = std::memchr(value.data() + from, '"', value.size() - from);
        const std::size_t to =
            quote ? static_cast<std::size_t>(static_cast<const char*>(quote) - value.data())
                  : value.size();
        out.append(value.data() + from, to - from);
        if (to == value.size()) break;
        out += "\"\"";
        from = to + 1;
    }
    out += '"';
}
