#include "query/cell_text.h"

#include "session/ado/variant.h"

namespace {

// Returns false, changing nothing, when `text` holds invalid UTF-8 and `repairAllowed` is set.
bool Fit(std::string& text, std::uint32_t limit, bool repairAllowed) {
    std::size_t i = 0;
    std::uint32_t count = 0;
    const std::size_t size = text.size();
    while (i < size) {
        if (count == limit) {
            text.resize(i);
            return true;
        }
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
        } else if (const std::size_t length = ado::Utf8SequenceLength(text, i); length != 0) {
            i += length;
        } else if (repairAllowed) {
            return false;
        } else {
            ++i;  // cannot happen on repaired text; counted as one character all the same
        }
        ++count;
    }
    return true;
}

// A NUL would end the text in the result boxes and in C-string APIs downstream; it is shown
// as the symbol for null, after the cut, so it counts as one character like any other.
void ShowNulBytes(std::string& text) {
    std::size_t at = text.find('\0');
    if (at == std::string::npos) return;
    std::string out;
    out.reserve(text.size() + 16);
    std::size_t from = 0;
    for (; at != std::string::npos; at = text.find('\0', from)) {
        out.append(text, from, at - from);
        out += kNulSymbol;
        from = at + 1;
    }
    out.append(text, from, std::string::npos);
    text.swap(out);
}

}  // namespace

void FitCellText(std::string& text, std::uint32_t limit) {
    if (!Fit(text, limit, true)) {
        std::string repaired;
        repaired.reserve(text.size() + 8);
        ado::AppendUtf8(repaired, text);
        text.swap(repaired);
        Fit(text, limit, false);
    }
    ShowNulBytes(text);
}
