// Connection files: the whole content is one connection string, written without its password
// pair and without a line end, and read back unchanged, whatever it holds.
#pragma once

#include <string>
#include <string_view>

inline constexpr char kSaveConnectionFilter[] =
    "Connection (*.cnn)|*.cnn|SQL command files (*.sql)|*.sql|Text files (*.txt)|*.txt|All "
    "Files (*.*)|*.*||";
inline constexpr char kSaveConnectionDefaultName[] = "New Connection";

// The bytes Save > Connection writes for the session's connection string: the string without
// any secret, in whatever form it holds one (ado::StripPasswordPair).
std::string ConnectionFileText(const std::string& connectionString);
// Creates or replaces the file with ConnectionFileText; false when it cannot.
bool WriteConnectionFile(const std::string& path, const std::string& connectionString);
// The whole content of the file. False, with `why` ("could not read <path>: <reason>"), for a
// file that is missing, no regular file, over 1 MiB, or one that holds a zero byte: the
// provider would read the text only up to it, and so open a source other than the one written.
bool ReadConnectionFile(const std::string& path, std::string& connectionString,
                        std::string* why = nullptr);
// "line N holds a zero byte" for the first zero byte of the text; empty when it holds none.
std::string ZeroByteReason(std::string_view text);
