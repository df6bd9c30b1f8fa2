// Connection files: what Save > Connection writes and what reopening reads.
//
// Properties:
//   no-password  the file text holds no PWD or Password piece
//   written      the file holds exactly that text, and reading it gives it back
//   read         any file's bytes are read back whole and unchanged
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "files/connection_file.h"
#include "fuzz_check.h"
#include "platform/path_helpers.h"

namespace {

bool HasPasswordPiece(std::string_view text) {
    std::size_t start = 0;
    while (true) {
        auto end = text.find(';', start);
        std::string_view piece =
            text.substr(start, end == std::string_view::npos ? end : end - start);
        std::string_view key = piece.substr(0, piece.find('='));
        while (!key.empty() && key.front() == ' ') key.remove_prefix(1);
        while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
        std::string lower(key);
        for (char& c : lower) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        if (lower == "pwd" || lower == "password") return true;
        if (end == std::string_view::npos) return false;
        start = end + 1;
    }
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path =
        "/tmp/tarvolent-fuzz-connection-" + std::to_string(::getpid()) + ".CNN";
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    const std::string text = ConnectionFileText(bytes);
    fuzz::Check(!HasPasswordPiece(text), "no-password", bytes + " -> " + text);
    fuzz::Check(WriteConnectionFile(path, bytes), "written", "cannot write " + path);
    fuzz::Check(Slurp(path) == text, "written", bytes + " -> file " + Slurp(path));
    std::string read;
    fuzz::Check(ReadConnectionFile(path, read) && read == text, "written", bytes + " read " + read);

    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    read.clear();
    fuzz::Check(ReadConnectionFile(path, read) && read == bytes, "read", bytes + " read " + read);
    std::remove(path.c_str());
    return 0;
}
