#include "query/cell_text.h"

#include <cstring>

#include "ado/variant.h"

namespace {

// True when every byte is ASCII and none is zero, as in most cells: such a text is valid, has
// a character per byte and no NUL to show, so fitting it is at most a cut.
bool PlainAscii(const std::string& text) {
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL, kOnes = 0x0101010101010101ULL;
    const char* p = text.data();
    const std::size_t size = text.size();
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t v;
        std::memcpy(&v, p + i, 8);
        // A high bit set, or a zero byte (the classic test: exact once no high bit is set).
        if ((v & kHigh) != 0 || ((v - kOnes) & ~v & kHigh) != 0) return false;
    }
    for (; i < size; ++i) {
        const auto c = static_cast<unsigned char>(p[i]);
        if (c == 0 || c >= 0x80) return false;
    }
    return true;
}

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
    if (PlainAscii(text)) {
        if (text.size() > limit) text.resize(limit);
        return;
    }
    if (!Fit(text, limit, true)) {
        std::string repaired;
        repaired.reserve(text.size() + 8);
        ado::AppendUtf8(repaired, text);
        text.swap(repaired);
        Fit(text, limit, false);
    }
    ShowNulBytes(text);
}

std::string_view ListShownPart(std::string_view text, bool& cut) {
    cut = false;
    if (text.size() <= kListTextLimit) return text;  // at most one byte a character
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A character starts at every byte that does not continue a UTF-8 sequence.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (characters == kListTextLimit) {
            cut = true;
            return text.substr(0, i);
        }
        ++characters;
    }
    return text;
}

std::string ListShownText(std::string_view text) {
    bool cut = false;
    std::string shown(ListShownPart(text, cut));
    if (cut) shown += kEllipsis;
    return shown;
}

void RepairCellText(std::string& text) {
    if (PlainAscii(text) || Fit(text, UINT32_MAX, true)) return;
    std::string repaired;
    repaired.reserve(text.size() + 8);
    ado::AppendUtf8(repaired, text);
    text.swap(repaired);
}
