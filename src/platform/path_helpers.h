// Path helpers on UTF-8 path texts with "/" as separator.
#pragma once

#include <string>
#include <string_view>

// Number of characters (Unicode code points) of the text.
std::size_t GetStringLength(std::string_view text);
// The text after the last "/"; the whole path without one.
std::string GetFileNameOfPath(std::string_view path);
// The file name up to, not including, its first dot.
std::string GetBaseNameOfPath(std::string_view path);
// The text after the last dot of the whole path; the whole path without a dot.
std::string GetExtensionOfPath(std::string_view path);
// The text before the last "/"; empty without one or when the only one comes first.
std::string GetDirectoryOfPath(std::string_view path);
// `path` with "." + extension appended when its file name has no extension: what a save-as
// dialog does with a name typed without one.
std::string WithDefaultExtension(const std::string& path, const std::string& extension);
