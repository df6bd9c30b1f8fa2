/*
 * Takes path texts apart by searching for slashes and dots, without asking the file system.
 */
#include "platform/path_helpers.h"

std::size_t GetStringLength(std::string_view text) {
    std::size_t count = 0;
    for (unsigned char c : text) {
        // Continuation bytes in UTF-8 have the form 10xxxxxx and are skipped, so a two-byte
        // character such as C3 A9 counts once.
        if ((c & 0xC0) != 0x80) ++count;
    }
    return count;
}

std::string GetFileNameOfPath(std::string_view path) {
    auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string GetBaseNameOfPath(std::string_view path) {
    // Folders are cut off first, so their dots do not count: "/a.b/c.tar.gz" gives "c".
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
    // A path ending in "/" has no name to extend. Any dot counts as an extension, so "list." and
    // ".list" stay unchanged.
    if (name.empty() || name.find('.') != std::string::npos) return path;
    return path + "." + extension;
}
