// What the fuzz targets share: a property check that stops the run on a failure, so that
// libFuzzer keeps the input, and a reader that cuts the input into the values a target needs.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <string_view>

namespace fuzz {

// True when `property` is listed in TARVOLENT_FUZZ_KNOWN_FAULTS (comma-separated): a fault
// that is known and being mended elsewhere, which a run reports but survives.
inline bool IsKnownFault(std::string_view property) {
    const char* known = std::getenv("TARVOLENT_FUZZ_KNOWN_FAULTS");
    if (!known) return false;
    std::string_view list(known);
    while (!list.empty()) {
        auto comma = list.find(',');
        if (list.substr(0, comma) == property) return true;
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return false;
}

inline std::string Printable(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\x%02x", c);
            out += buffer;
        }
    }
    return out;
}

// Stops the run when `ok` is false, unless the property is a known fault: then it says so
// once per property ("KNOWN FAULT <property>") and goes on.
inline void Check(bool ok, const char* property, const std::string& detail) {
    if (ok) return;
    if (IsKnownFault(property)) {
        static std::set<std::string> reported;
        if (reported.insert(property).second) {
            std::fprintf(stderr, "KNOWN FAULT %s: %s\n", property, Printable(detail).c_str());
        }
        return;
    }
    std::fprintf(stderr, "PROPERTY FAILED %s: %s\n", property, Printable(detail).c_str());
    std::abort();
}

// Takes values off the front of the fuzzer's input.
class Input {
  public:
    Input(const std::uint8_t* data, std::size_t size)
        : data_(reinterpret_cast<const char*>(data)), size_(size) {}

    bool Empty() const { return size_ == 0; }
    std::uint8_t Byte() {
        if (size_ == 0) return 0;
        --size_;
        return static_cast<std::uint8_t>(*data_++);
    }
    std::uint32_t Number(std::uint32_t limit) {
        std::uint32_t value = Byte();
        value = value << 8 | Byte();
        return limit == 0 ? 0 : value % limit;
    }
    // Up to `max` bytes, ended early by a 0 byte (which is dropped).
    std::string Text(std::size_t max) {
        std::string out;
        while (size_ > 0 && out.size() < max) {
            char c = *data_++;
            --size_;
            if (c == 0) break;
            out += c;
        }
        return out;
    }
    std::string Rest() {
        std::string out(data_, size_);
        data_ += size_;
        size_ = 0;
        return out;
    }

  private:
    const char* data_;
    std::size_t size_;
};

// An independent UTF-8 check (RFC 3629): the length of the sequence at text[i], 0 when it is
// invalid.
inline std::size_t Utf8Length(std::string_view text, std::size_t i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = b(i);
    std::size_t length;
    std::uint32_t cp;
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2, cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3, cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4, cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        cp = cp << 6 | (b(i + k) & 0x3F);
    }
    if ((length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
        return 0;
    }
    return length;
}

// Number of code points of valid UTF-8, or -1 when the text is not valid.
inline long CodePoints(std::string_view text) {
    long count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) {
        std::size_t length = Utf8Length(text, i);
        if (length == 0) return -1;
        i += length;
    }
    return count;
}

}  // namespace fuzz
