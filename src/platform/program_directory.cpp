#include "platform/program_directory.h"

#include <unistd.h>

#include <vector>

#include "platform/path_helpers.h"

std::string ExecutableDirectory() {
    std::vector<char> buffer(4096);
    while (true) {
        ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return ".";
        if (static_cast<std::size_t>(n) < buffer.size()) {
            return GetDirectoryOfPath(std::string(buffer.data(), static_cast<std::size_t>(n)));
        }
        buffer.resize(buffer.size() * 2);
    }
}
