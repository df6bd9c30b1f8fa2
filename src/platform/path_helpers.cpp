#include "platform/path_helpers.h"

#include <vector>

#include "platform/text_compare.h"

namespace {

bool IsKeyword(std::string_view piece, std::string_view keyword) {
    auto equals = piece.find('=');
    std::string_view key = piece.substr(0, equals);
    while (!key.empty() && key.front() == ' ') key.remove_prefix(1);
    while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
    return platform::EqualsNoCase(key, keyword);
}

}  // namespace

std::size_t GetStringLength(std::string_view text) {
    std::size_t count = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80) ++count;
    }
    return count;
}

std::string GetFileNameOfPath(std::string_view path) {
    auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string GetBaseNameOfPath(std::string_view path) {
    std::string name = GetFileNameOfPath(path);
    auto dot = name.find('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string GetExtensionOfPath(std::string_view path) {
    auto dot = path.rfind('.');
    return std::string(dot == std::string_view::npos ? path : path.substr(dot + 1));
}

std::string GetDirectoryOfPath(std::string_view path) {
    auto slash = path.rfind('/');
    if (slash == std::string_view::npos || slash == 0) return {};
    return std::string(path.substr(0, slash));
}

std::string WithDefaultExtension(const std::string& path, const std::string& extension) {
    std::string name = GetFileNameOfPath(path);
    if (name.empty() || name.find('.') != std::string::npos) return path;
    return path + "." + extension;
}

std::string StripPasswordPair(std::string_view connectionString) {
    std::string out;
    bool first = true;
    std::size_t start = 0;
    while (true) {
        auto end = connectionString.find(';', start);
        std::string_view piece = connectionString.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!IsKeyword(piece, "PWD") && !IsKeyword(piece, "Password")) {
            if (!first) out += ';';
            out += piece;
            first = false;
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return out;
}
