#include "files/connection_file.h"

#include <fstream>
#include <iterator>

#include "files/quick_dsn.h"
#include "platform/path_helpers.h"

std::string ConnectionFileText(const std::string& connectionString) {
    return StripPasswordPair(connectionString);
}

bool WriteConnectionFile(const std::string& path, const std::string& connectionString) {
    return WriteConnectionFileText(path, ConnectionFileText(connectionString));
}

bool ReadConnectionFile(const std::string& path, std::string& connectionString) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return false;
    connectionString = std::move(text);
    return true;
}
