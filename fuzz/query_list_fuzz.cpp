// Query list files: the text of a list of entries and the entries of a text.
//
// Properties:
//   roundtrip  entries without line breaks come back from their text unchanged, and so does a
//              file written and read again
//   text       the text of the entries read from any text is that text with CR LF line ends
//   sort       the history order is a stable sort without regard to letter case
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "files/query_list.h"
#include "fuzz_check.h"

namespace {

std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    const bool viaFile = input.Byte() % 8 == 0;
    const std::string text = input.Rest();

    // Any text: its entries, then their text.
    const auto entries = QueryListEntries(text);
    std::string crlf;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) crlf += '\r';
        crlf += text[i];
    }
    fuzz::Check(QueryListText(entries) == crlf, "text", text + " -> " + QueryListText(entries));

    // Entries of their own: the lines of the text, CR and LF taken out.
    std::vector<std::string> own;
    for (const auto& entry : entries) {
        std::string clean;
        for (char c : entry) {
            if (c != '\r' && c != '\n') clean += c;
        }
        own.push_back(clean);
    }
    fuzz::Check(QueryListEntries(QueryListText(own)) == own, "roundtrip", QueryListText(own));
    if (viaFile) {
        static const std::string path =
            "/tmp/tarvolent-fuzz-list-" + std::to_string(::getpid()) + ".LST";
        std::string why;
        fuzz::Check(WriteQueryListFile(path, own, &why), "roundtrip", "write failed: " + why);
        std::vector<std::string> back;
        fuzz::Check(ReadQueryListFile(path, back) && back == own, "roundtrip",
                    "file " + QueryListText(own));
        std::remove(path.c_str());
    }

    auto sorted = own;
    SortHistoryEntries(sorted);
    auto expected = own;
    std::stable_sort(
        expected.begin(), expected.end(),
        [](const std::string& a, const std::string& b) { return Lower(a) < Lower(b); });
    fuzz::Check(sorted == expected, "sort", QueryListText(own) + " -> " + QueryListText(sorted));
    return 0;
}
