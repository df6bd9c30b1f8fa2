// Connection files: what Save > Connection writes and what reopening reads.
//
// Properties:
//   no-password  the file text is the connection string without its secrets
//                (ado::StripPasswordPair, fuzzed on its own by strip_password_fuzz), and where
//                it reads as pairs none of them has a secret keyword
//   written      the file holds exactly that text, and reading it gives it back
//   read         any file's bytes without a zero byte are read back whole and unchanged; a
//                file with one is refused, naming the line of the first
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "ado/connection_secrets.h"
#include "ado/connection_string.h"
#include "ado/data_access_error.h"
#include "files/connection_file.h"
#include "fuzz_check.h"

namespace {

bool HasPasswordPiece(const std::string& text) {
    try {
        const ado::ConnectionString pairs = ado::ConnectionString::Parse(text);
        for (const auto& [key, value] : pairs.Pairs()) {
            if (ado::IsSecretKeyword(key)) return true;
        }
    } catch (const ado::DataAccessError&) {
    }
    return false;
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
    fuzz::Check(text == ado::StripPasswordPair(bytes) && !HasPasswordPiece(text), "no-password",
                bytes + " -> " + text);
    fuzz::Check(WriteConnectionFile(path, bytes), "written", "cannot write " + path);
    fuzz::Check(Slurp(path) == text, "written", bytes + " -> file " + Slurp(path));
    std::string read;
    const bool zero = text.find('\0') != std::string::npos;
    fuzz::Check(zero || (ReadConnectionFile(path, read) && read == text), "written",
                bytes + " read " + read);

    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    read.clear();
    std::string why;
    if (bytes.find('\0') == std::string::npos) {
        fuzz::Check(ReadConnectionFile(path, read, &why) && read == bytes, "read",
                    bytes + " read " + read + " " + why);
    } else {
        const std::size_t line = 1 + static_cast<std::size_t>(std::count(
                                         bytes.begin(), bytes.begin() + bytes.find('\0'), '\n'));
        fuzz::Check(!ReadConnectionFile(path, read, &why) &&
                        why.ends_with("line " + std::to_string(line) + " holds a zero byte"),
                    "read", bytes + ": " + why);
    }
    std::remove(path.c_str());
    return 0;
}
