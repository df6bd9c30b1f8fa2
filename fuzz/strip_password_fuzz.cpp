// StripPasswordPair: what the connection files and the query-list map keep of a connection
// string.
//
// Properties:
//   no-password  no piece whose keyword is PWD or Password (any case, blanks around) is left
//   pieces       the other pieces stay, whole and in their order
//   idempotent   stripping again changes nothing
#include <vector>

#include "fuzz_check.h"
#include "platform/path_helpers.h"

namespace {

std::vector<std::string> Pieces(std::string_view text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        auto end = text.find(';', start);
        pieces.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return pieces;
        start = end + 1;
    }
}

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool IsPasswordPiece(std::string_view piece) {
    std::string_view key = piece.substr(0, piece.find('='));
    while (!key.empty() && key.front() == ' ') key.remove_prefix(1);
    while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
    const std::string lower = Lower(key);
    return lower == "pwd" || lower == "password";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string stripped = StripPasswordPair(text);

    std::vector<std::string> expected;
    for (const auto& piece : Pieces(text)) {
        if (!IsPasswordPiece(piece)) expected.push_back(piece);
    }
    const auto kept = Pieces(stripped);
    for (const auto& piece : kept) {
        fuzz::Check(!IsPasswordPiece(piece), "no-password", text + " -> " + stripped);
    }
    // An input of nothing but password pieces leaves one empty piece.
    if (expected.empty()) expected.emplace_back();
    fuzz::Check(kept == expected, "pieces", text + " -> " + stripped);
    fuzz::Check(StripPasswordPair(stripped) == stripped, "idempotent", text + " -> " + stripped);
    return 0;
}
