// Text across the driver boundary: the wide calls pass UTF-16, the program keeps UTF-8.
#include <cstring>

#include "ado/providers/odbc_internal.h"

namespace ado::detail::odbc {

namespace {

void AppendCodePoint(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

// UTF-16 code units (native order, as the driver manager passes them) to UTF-8; a lone
// surrogate becomes U+FFFD.
void AppendUtf16(std::string& out, const unsigned char* bytes, std::size_t units) {
    auto unit = [bytes](std::size_t i) {
        std::uint16_t u;
        std::memcpy(&u, bytes + 2 * i, 2);
        return u;
    };
    for (std::size_t i = 0; i < units; ++i) {
        char32_t c = unit(i);
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units) {
            char32_t low = unit(i + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            } else {
                c = 0xFFFD;
            }
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        AppendCodePoint(out, c);
    }
}

std::string Narrow(const SQLWCHAR* text, std::size_t units) {
    std::string out;
    out.reserve(units);
    AppendUtf16(out, reinterpret_cast<const unsigned char*>(text), units);
    return out;
}

// UTF-8 to zero-terminated UTF-16; an invalid sequence becomes U+FFFD.
WideText Widen(std::string_view text) {
    std::string valid;
    AppendUtf8(valid, text);
    WideText out;
    out.reserve(valid.size() + 1);
    for (std::size_t i = 0; i < valid.size();) {
        auto b = static_cast<unsigned char>(valid[i]);
        char32_t c;
        int length;
        if (b < 0x80) {
            c = b, length = 1;
        } else if (b < 0xE0) {
            c = b & 0x1F, length = 2;
        } else if (b < 0xF0) {
            c = b & 0x0F, length = 3;
        } else {
            c = b & 0x07, length = 4;
        }
        for (int k = 1; k < length && i + k < valid.size(); ++k) {
            c = (c << 6) | (static_cast<unsigned char>(valid[i + k]) & 0x3F);
        }
        i += length;
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(static_cast<SQLWCHAR>(0xD800 + (c >> 10)));
            out.push_back(static_cast<SQLWCHAR>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<SQLWCHAR>(c));
        }
    }
    out.push_back(0);
    return out;
}

std::string NarrowMessage(std::string_view text) {
    if (IsAscii(text)) return std::string(text);
    std::string valid;
    AppendUtf8(valid, text);
    // The bytes the characters stand for, if every character is one of U+0000..U+00FF.
    std::string bytes;
    bytes.reserve(valid.size());
    for (std::size_t i = 0; i < valid.size(); ++i) {
        const auto b = static_cast<unsigned char>(valid[i]);
        if (b < 0x80) {
            bytes += static_cast<char>(b);
        } else if ((b == 0xC2 || b == 0xC3) && i + 1 < valid.size()) {
            bytes += static_cast<char>(((b & 0x03) << 6) |
                                       (static_cast<unsigned char>(valid[++i]) & 0x3F));
        } else {
            return valid;  // a character beyond U+00FF: not widened bytes
        }
    }
    std::string again;
    AppendUtf8(again, bytes);
    // Bytes that are no UTF-8 (a Latin-1 text, or UTF-8 the conversion passed through as it
    // was) leave the message as it came.
    return again == bytes ? bytes : valid;
}

}  // namespace ado::detail::odbc
