/*
 * Decides in one table-driven pass whether a value needs quotes, and writes it as a field
 * accordingly. NeedsQuotes and AppendField both rest on ScanField, so the test and the output
 * agree.
 */
#include "query/delimited_text.h"

#include <cstring>

namespace {

// Per byte: 1 quotes a CSV field, 2 a TSV field, 4 is outside ASCII.
struct ByteClasses {
    // The classes are separate bits, so one byte can belong to several and a scan can merge them
    // with OR.
    unsigned char of[256] = {};
    constexpr ByteClasses() {
        for (int c = 0x80; c < 0x100; ++c) of[c] = 4;
        of[static_cast<unsigned char>('"')] = 1 | 2;
        of[static_cast<unsigned char>('\n')] = 1 | 2;
        of[static_cast<unsigned char>('\r')] = 1 | 2;
        of[static_cast<unsigned char>(',')] = 1;
        of[static_cast<unsigned char>('\t')] = 2;
    }
};
constexpr ByteClasses kClasses;

}  // namespace

FieldScan ScanField(std::string_view value, char separator) {
    // The separator's own class; another separator is looked for byte by byte.
    const unsigned char quoteBit = separator == ',' ? 1 : separator == '\t' ? 2 : 0;
    unsigned char seen = 0;
    // There is no early exit, as both answers come from the merged bits: "a,b" gives 1, which
    // quotes with a comma but not with a tab.
    for (const char c : value) seen |= kClasses.of[static_cast<unsigned char>(c)];
    FieldScan scan;
    scan.nonAscii = (seen & 4) != 0;
    scan.quote = quoteBit != 0 ? (seen & quoteBit) != 0
                               : value.find_first_of(std::string{'"', '\n', '\r', separator}) !=
                                     std::string_view::npos;
    return scan;
}

bool NeedsQuotes(std::string_view value, char separator) {
    return ScanField(value, separator).quote;
}

void AppendField(std::string& out, std::string_view value, char separator, bool quoteEmpty) {
    if (value.empty()) {
        if (quoteEmpty) out += "\"\"";
        return;
    }
    if (!ScanField(value, separator).quote) {
        out.append(value.data(), value.size());
        return;
    }
    // Copies the runs between quotes and doubles each quote met, so a"b becomes "a""b". A quote at
    // the very end leaves `from` at the size, which ends the loop.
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
