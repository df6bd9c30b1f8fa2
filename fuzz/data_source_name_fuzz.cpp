// The name a connection is shown by (title, banner, status bar): DataSourceNameOf on
// "Provider=PostgreSQL;Data Source=<conninfo or URI>;", and the text kept of it in connection
// files and the list map (ado::StripPasswordPair).
//
// Secrets are made of capital letters and punctuation and nothing else in the data source
// holds a capital letter, so any capital letter in the name is a piece of a secret. What counts
// as a secret is what libpq itself reads from the data source and marks as one
// (PQconninfoParse, dispchar "*": password, sslpassword).
//
// Properties:
//   no-password  neither the name nor the text kept holds a piece of a secret libpq reads, for
//                conninfos and URIs put together from options with every kind of quoting and
//                escaping, and for raw texts whose capital letters all belong to the secrets
//                libpq reads
#include <libpq-fe.h>

#include <algorithm>
#include <array>
#include <optional>

#include "ado/connection_secrets.h"
#include "fuzz_check.h"
#include "session/brindlex_doc.h"

namespace {

constexpr std::array<std::string_view, 9> kOptions{"host",    "port",     "dbname",
                                                   "user",    "sslmode",  "application_name",
                                                   "options", "password", "sslpassword"};

bool IsSecretOption(std::string_view option) {
    return option == "password" || option == "sslpassword";
}
constexpr std::string_view kSpecials = " '\\=&@:/?%#;{}\"$";

bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }

// A value: lower-case letters and digits for most options, capitals for a password, with
// punctuation for both.
std::string Value(fuzz::Input& input, bool password) {
    std::string out;
    for (int n = 1 + input.Byte() % 10; n > 0; --n) {
        const std::uint8_t b = input.Byte();
        if (b % 3 == 0) {
            out += kSpecials[b / 3 % kSpecials.size()];
        } else if (password) {
            out += static_cast<char>('A' + b % 26);
        } else {
            out += static_cast<char>(b & 1 ? 'a' + b % 26 : '0' + b % 10);
        }
    }
    if (password && std::none_of(out.begin(), out.end(), IsCapital)) out += 'Q';
    return out;
}

std::string Quoted(const std::string& value) {
    std::string out = "'";
    for (char c : value) {
        if (c == '\'' || c == '\\') out += '\\';
        out += c;
    }
    return out + "'";
}

std::string Escaped(const std::string& value) {
    std::string out;
    for (char c : value) {
        if (c == '\'' || c == '\\' || c == ' ') out += '\\';
        out += c;
    }
    return out;
}

std::string PercentEncoded(const std::string& value) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (char c : value) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            out += c;
        } else {
            out += '%';
            out += kHex[static_cast<unsigned char>(c) >> 4];
            out += kHex[static_cast<unsigned char>(c) & 15];
        }
    }
    return out;
}

std::string KeywordValueForm(fuzz::Input& input) {
    std::string out;
    for (int n = 1 + input.Byte() % 6; n > 0; --n) {
        std::string_view option = kOptions[input.Byte() % kOptions.size()];
        const std::string value = Value(input, IsSecretOption(option));
        if (!out.empty()) out += input.Byte() & 1 ? " " : "\t ";
        out += option;
        out += input.Byte() & 1 ? "=" : " = ";
        out += input.Byte() & 1 ? Quoted(value) : Escaped(value);
    }
    return out;
}

std::string UriForm(fuzz::Input& input) {
    std::string out = input.Byte() & 1 ? "postgresql://" : "postgres://";
    const std::uint8_t parts = input.Byte();
    if (parts & 1) {
        out += PercentEncoded(Value(input, false));
        if (parts & 2) out += ":" + PercentEncoded(Value(input, true));
        out += "@";
    }
    if (parts & 4) out += PercentEncoded(Value(input, false));
    if (parts & 8) out += ":5432";
    if (parts & 16) out += "/" + PercentEncoded(Value(input, false));
    if (parts & 32) {
        char separator = '?';
        for (int n = 1 + input.Byte() % 3; n > 0; --n) {
            std::string_view option = kOptions[input.Byte() % kOptions.size()];
            out += separator;
            out += option;
            out += "=" + PercentEncoded(Value(input, IsSecretOption(option)));
            separator = '&';
        }
    }
    return out;
}

// The secrets libpq reads from a conninfo or URI, joined; nothing when it reads none or refuses
// the text.
std::optional<std::string> LibpqPassword(const std::string& conninfo) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &error);
    if (error) PQfreemem(error);
    if (!options) return std::nullopt;
    std::optional<std::string> password;
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        if (std::string_view(o->dispchar) == "*" && o->val && *o->val)
            password = password.value_or("") + o->val;
    }
    PQconninfoFree(options);
    return password;
}

void CheckName(const std::string& conninfo) {
    const std::string connection = ProviderConnectionString("PostgreSQL", conninfo);
    const std::string name = DataSourceNameOf(connection);
    // Nothing left of the data source but its secrets: the provider names the connection.
    fuzz::Check(name == "PostgreSQL" || std::none_of(name.begin(), name.end(), IsCapital),
                "no-password", conninfo + " is shown as " + name);
    // The provider's own pairs are written with capitals; its data source must hold none.
    const std::string kept = ado::StripPasswordPair(connection);
    constexpr std::string_view kPrefix = "Provider=PostgreSQL;Data Source=";
    fuzz::Check(kept.starts_with(kPrefix) &&
                    std::none_of(kept.begin() + kPrefix.size(), kept.end(), IsCapital),
                "no-password", conninfo + " is kept as " + kept);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    const std::uint8_t mode = input.Byte() % 3;
    if (mode == 2) {
        // Raw text: judged only when every capital letter in it is one of the password's.
        const std::string conninfo = input.Rest();
        if (conninfo.find('%') != std::string::npos || conninfo.find('\0') != std::string::npos)
            return 0;
        auto password = LibpqPassword(conninfo);
        if (!password) return 0;
        const auto capitals = [](const std::string& t) {
            return std::count_if(t.begin(), t.end(), IsCapital);
        };
        if (capitals(*password) == 0 || capitals(*password) != capitals(conninfo)) return 0;
        CheckName(conninfo);
        return 0;
    }
    const std::string conninfo = mode == 0 ? KeywordValueForm(input) : UriForm(input);
    // Only what libpq reads as a conninfo with a password is judged.
    if (!LibpqPassword(conninfo)) return 0;
    CheckName(conninfo);
    return 0;
}
