// The UTF-8 check and the cut of a value to the value-length limit.
//
// Properties:
//   utf8-check  Utf8SequenceLength agrees with an independent UTF-8 check at every byte
//   prefix      Utf8ValidPrefix ends where the independent check finds the first fault
//   repair      AppendUtf8 leaves valid text unchanged and makes any text valid
//   cut         FitCellText gives valid UTF-8 of at most N code points that begins the
//               input (the repaired input when it was not valid), and keeps a text of at most
//               N code points whole (a NUL may show as the symbol for null)
#include "ado/variant.h"
#include "fuzz_check.h"
#include "query/cell_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    const std::uint32_t limit = input.Number(300);
    const std::string text = input.Rest();

    for (std::size_t i = 0; i < text.size(); ++i) {
        if (static_cast<unsigned char>(text[i]) < 0x80) continue;
        const std::size_t expected = fuzz::Utf8Length(text, i);
        fuzz::Check(ado::Utf8SequenceLength(text, i) == expected, "utf8-check",
                    text + " at " + std::to_string(i));
    }

    std::size_t validEnd = 0;
    while (validEnd < text.size()) {
        const std::size_t length = fuzz::Utf8Length(text, validEnd);
        if (length == 0) break;
        validEnd += length;
    }
    fuzz::Check(ado::Utf8ValidPrefix(text) == validEnd, "prefix",
                text + " valid to " + std::to_string(validEnd));

    std::string repaired;
    ado::AppendUtf8(repaired, text);
    const bool valid = fuzz::CodePoints(text) >= 0;
    fuzz::Check(fuzz::CodePoints(repaired) >= 0 && (!valid || repaired == text), "repair",
                text + " -> " + repaired);

    // A NUL may show as the symbol for null (U+2400), one character like the NUL.
    std::string shown;
    for (char c : repaired) shown += c == '\0' ? std::string("\xE2\x90\x80") : std::string(1, c);
    const auto begins = [&](const std::string& cut) {
        return repaired.compare(0, cut.size(), cut) == 0 || shown.compare(0, cut.size(), cut) == 0;
    };

    std::string cut = text;
    FitCellText(cut, limit);
    const std::string detail = text + " cut to " + std::to_string(limit) + ": " + cut;
    const long count = fuzz::CodePoints(cut);
    fuzz::Check(count >= 0 && count <= static_cast<long>(limit), "cut", detail);
    fuzz::Check(begins(cut), "cut", detail + " is no beginning");
    if (fuzz::CodePoints(repaired) <= static_cast<long>(limit)) {
        fuzz::Check(cut == repaired || cut == shown, "cut", detail + " is not whole");
    } else {
        fuzz::Check(count == static_cast<long>(limit), "cut", detail + " is too short");
    }
    return 0;
}
