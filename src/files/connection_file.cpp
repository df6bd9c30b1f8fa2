#include "files/connection_file.h"

#include <cerrno>

#include "ado/connection_secrets.h"
#include "files/quick_dsn.h"
#include "platform/input_file.h"

std::string ConnectionFileText(const std::string& connectionString) {
    return ado::StripPasswordPair(connectionString);
}

bool WriteConnectionFile(const std::string& path, const std::string& connectionString) {
    return WriteConnectionFileText(path, ConnectionFileText(connectionString));
}

std::string ZeroByteReason(std::string_view text) {
    const std::size_t zero = text.find('\0');
    if (zero == std::string_view::npos) return {};
    std::size_t line = 1;
    for (std::size_t i = 0; i < zero; ++i) {
        if (text[i] == '\n') ++line;
    }
    return "line " + std::to_string(line) + " holds a zero byte";
}

bool ReadConnectionFile(const std::string& path, std::string& connectionString, std::string* why) {
    std::string text;
    std::string reason;
    if (!platform::ReadRegularFile(path, platform::kSmallFileCap, text, &reason)) {
        if (why != nullptr) *why = reason;
        return false;
    }
    // Everything after a zero byte would be lost on the way to the provider, which would then
    // open another file or source than the one written.
    if (const std::string zero = ZeroByteReason(text); !zero.empty()) {
        if (why != nullptr) *why = platform::CouldNotReadText(path, zero);
        return false;
    }
    connectionString = std::move(text);
    return true;
}
