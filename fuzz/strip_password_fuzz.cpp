// StripPasswordPair (ado/connection_secrets.*): what the connection files, the list map and the
// title keep of a connection string, in every form of connection text.
//
// Strings are put together from pieces whose secret values are made of capital letters and
// punctuation while nothing else holds a capital letter (keywords and provider names are
// written in lower case, as they may be), so a capital letter in what is kept is a piece of a
// secret.
//
// Properties:
//   no-secret    nothing kept holds a capital letter: no secret pair of a driver string (PWD,
//                Password, SSLPassword, ..., braced or not, holding ";" and "}}"), no secret
//                option of a conninfo or URI data source, no secret of a nested driver string
//   pieces       every piece that is no secret stays, as it was written and in its order
//   idempotent   taking the secrets out once more changes nothing
//   raw          for any text: idempotent, and where the parser reads the text kept, no pair
//                of it has a secret keyword
#include <algorithm>
#include <array>
#include <vector>

#include "ado/connection_secrets.h"
#include "ado/connection_string.h"
#include "ado/data_access_error.h"
#include "fuzz_check.h"

namespace {

constexpr std::array<std::string_view, 6> kSecretKeys{"PWD",         "Password",  " pwd ",
                                                      "SSLPassword", "TLSKeyPwd", "Password2"};
constexpr std::array<std::string_view, 6> kPlainKeys{"dsn",  "uid",  "server",
                                                     "port", "pwdx", "database"};
constexpr std::string_view kPunctuation = " ;{}=';\\\"%";

bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }
bool HasCapital(std::string_view text) { return std::any_of(text.begin(), text.end(), IsCapital); }

std::string Value(fuzz::Input& input, bool secret) {
    std::string out;
    for (int n = 1 + input.Byte() % 8; n > 0; --n) {
        const std::uint8_t b = input.Byte();
        if (b % 3 == 0) {
            out += kPunctuation[b / 3 % kPunctuation.size()];
        } else {
            out += static_cast<char>(secret ? 'A' + b % 26 : 'a' + b % 26);
        }
    }
    if (secret && !HasCapital(out)) out += 'Q';
    return out;
}

// A libpq conninfo whose password and sslpassword are capitals, quoted as libpq reads them.
std::string Conninfo(fuzz::Input& input) {
    std::string out;
    for (int n = 1 + input.Byte() % 4; n > 0; --n) {
        static constexpr std::array<std::string_view, 5> kOptions{"host", "dbname", "password",
                                                                  "sslpassword", "sslmode"};
        const std::string_view option = kOptions[input.Byte() % kOptions.size()];
        const bool secret = option.find("password") != std::string_view::npos;
        std::string value = "'";
        for (char c : Value(input, secret)) {
            if (c == '\'' || c == '\\') value += '\\';
            value += c;
        }
        if (!out.empty()) out += ' ';
        out += std::string(option) + "=" + value + "'";
    }
    return out;
}

struct Built {
    std::string text;
    std::vector<std::string> kept;  // the pieces that must stay, as written
};

// A driver string of plain and secret pairs, values braced as the writer does.
Built DriverString(fuzz::Input& input, int depth) {
    Built built;
    for (int n = 1 + input.Byte() % 5; n > 0; --n) {
        const std::uint8_t kind = input.Byte() % 5;
        std::string piece;
        if (kind == 0) {
            piece = std::string(kSecretKeys[input.Byte() % kSecretKeys.size()]) + "=" +
                    ado::BracedValue(Value(input, true));
        } else if (kind == 1 && depth == 0) {
            // The provider forms, their data source holding secrets of its own form.
            if (input.Byte() & 1) {
                piece = "provider=postgresql;data source=" + ado::BracedValue(Conninfo(input));
            } else {
                piece = "provider=odbc;data source=" +
                        ado::BracedValue(DriverString(input, depth + 1).text);
            }
        } else if (kind == 2) {
            piece = "pqopt=" + ado::BracedValue(Conninfo(input));
        } else {
            piece = std::string(kPlainKeys[input.Byte() % kPlainKeys.size()]) + "=" +
                    ado::BracedValue(Value(input, false));
            built.kept.push_back(piece);
        }
        if (!built.text.empty()) built.text += ';';
        built.text += piece;
    }
    return built;
}

void Structured(fuzz::Input& input) {
    const Built built = DriverString(input, 0);
    const std::string kept = ado::StripPasswordPair(built.text);
    fuzz::Check(!HasCapital(kept), "no-secret", built.text + " -> " + kept);
    std::size_t at = 0;
    for (const std::string& piece : built.kept) {
        const std::size_t found = kept.find(piece, at);
        fuzz::Check(found != std::string::npos, "pieces",
                    built.text + " -> " + kept + ": " + piece);
        if (found != std::string::npos) at = found + piece.size();
    }
    fuzz::Check(ado::StripPasswordPair(kept) == kept, "idempotent", built.text + " -> " + kept);
}

void Raw(const std::string& text) {
    const std::string kept = ado::StripPasswordPair(text);
    fuzz::Check(ado::StripPasswordPair(kept) == kept, "raw", "idempotent: " + text + " -> " + kept);
    try {
        const ado::ConnectionString pairs = ado::ConnectionString::Parse(kept);
        for (const auto& [key, value] : pairs.Pairs())
            fuzz::Check(!ado::IsSecretKeyword(key), "raw", text + " -> " + kept + ": " + key);
    } catch (const ado::DataAccessError&) {
        // Not pairs: nothing more to say of it.
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    if (input.Byte() % 2 == 0) {
        Structured(input);
    } else {
        Raw(input.Rest());
    }
    return 0;
}
