#include "query/cell_text.h"

#include <string_view>

#include "session/variant.h"

namespace {

// Length of the valid UTF-8 sequence that starts at text[i] (a byte of 0x80 or above), or 0
// when it is invalid.
std::size_t SequenceLength(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (text.size() - i < length) return 0;
    const auto second = static_cast<unsigned char>(text[i + 1]);
    if (second < low || second > high) return 0;
    for (std::size_t k = 2; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if (next < 0x80 || next > 0xBF) return 0;
    }
    return length;
}

}  // namespace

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
        } else if (const std::size_t length = SequenceLength(text, i); length != 0) {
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

}  // namespace

void FitCellText(std::string& text, std::uint32_t limit) {
    if (Fit(text, limit, true)) return;
    std::string repaired;
    repaired.reserve(text.size() + 8);
    ado::AppendUtf8(repaired, text);
    text.swap(repaired);
    Fit(text, limit, false);
}
