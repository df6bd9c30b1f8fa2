// Connection files: the whole content is one connection string, written without its password
// pair and without a line end, and read back unchanged, whatever it holds.
#pragma once

#include <string>

inline constexpr char kSaveConnectionFilter[] =
    "Connection (*.cnn)|*.cnn|SQL command files (*.sql)|*.sql|Text files (*.txt)|*.txt|All "
    "Files (*.*)|*.*||";
inline constexpr char kSaveConnectionDefaultName[] = "New Connection";

// The bytes Save > Connection writes for the session's connection string.
std::string ConnectionFileText(const std::string& connectionString);
// Creates or replaces the file with ConnectionFileText; false when it cannot.
bool WriteConnectionFile(const std::string& path, const std::string& connectionString);
// The whole content of the file; false when it cannot be opened.
bool ReadConnectionFile(const std::string& path, std::string& connectionString);
