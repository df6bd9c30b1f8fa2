#include "ado/connection_secrets.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "ado/connection_string.h"
#include "ado/libpq_library.h"
#include "platform/text_compare.h"

namespace ado {

namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// A word that may name a password, for texts that no parser reads.
bool MentionsSecret(std::string_view text) {
    const std::string lower = Lower(text);
    return lower.find("pwd") != std::string::npos || lower.find("pass") != std::string::npos;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool StartsWithUri(std::string_view text) {
    text = TrimBlanks(text);
    return text.starts_with("postgresql://") || text.starts_with("postgres://");
}

// A value of a rebuilt conninfo, quoted as libpq reads it back.
std::string ConninfoValue(const char* value) {
    std::string_view text(value);
    if (!text.empty() && text.find_first_of(" \t\r\n\v\f'\\") == std::string_view::npos) {
        return std::string(text);
    }
    std::string out = "'";
    for (char c : text) {
        if (c == '\'' || c == '\\') out += '\\';
        out += c;
    }
    return out + "'";
}

// One piece of a driver string, between two ";" outside braces.
struct Piece {
    std::string_view text;
    bool hasEquals = false;
    std::string keyword;  // trimmed
    std::string value;    // as Parse reads it
    // Where the value's text lies in `text` (braces included).
    std::size_t valueBegin = 0;
    std::size_t valueEnd = 0;
};

// The pieces by the grammar of ConnectionString::Parse; false where it refuses the text.
bool StrictPieces(std::string_view text, std::vector<Piece>& pieces) {
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (true) {
        const std::size_t start = i;
        Piece piece;
        while (i < n && text[i] != '=' && text[i] != ';') ++i;
        piece.keyword = std::string(TrimBlanks(text.substr(start, i - start)));
        if (i < n && text[i] == '=') {
            if (piece.keyword.empty()) return false;
            piece.hasEquals = true;
            ++i;
            while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
            piece.valueBegin = i - start;
            if (i < n && text[i] == '{') {
                ++i;
                bool closed = false;
                while (i < n) {
                    if (text[i] == '}') {
                        if (i + 1 < n && text[i + 1] == '}') {
                            piece.value += '}';
                            i += 2;
                            continue;
                        }
                        closed = true;
                        ++i;
                        break;
                    }
                    piece.value += text[i++];
                }
                if (!closed) return false;
                piece.valueEnd = i - start;
                while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
                if (i < n && text[i] != ';') return false;
            } else {
                const std::size_t valueStart = i;
                while (i < n && text[i] != ';') ++i;
                const std::string_view raw = text.substr(valueStart, i - valueStart);
                if (raw.find_first_of("{}") != std::string_view::npos) return false;
                piece.value = std::string(TrimBlanks(raw));
                piece.valueEnd = i - start;
            }
        } else if (!piece.keyword.empty()) {
            return false;  // a piece without "="
        }
        piece.text = text.substr(start, i - start);
        pieces.push_back(std::move(piece));
        if (i >= n) return true;
        ++i;  // past ";": a piece follows, empty when the text ends here
    }
}

// The pieces split at every ";", for a text the grammar refuses.
std::vector<Piece> LoosePieces(std::string_view text) {
    std::vector<Piece> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = std::min(text.find(';', start), text.size());
        Piece piece;
        piece.text = text.substr(start, end - start);
        const std::size_t eq = piece.text.find('=');
        piece.keyword = std::string(TrimBlanks(piece.text.substr(0, eq)));
        if (eq != std::string_view::npos) {
            piece.hasEquals = true;
            std::size_t v = eq + 1;
            while (v < piece.text.size() && IsBlank(piece.text[v])) ++v;
            piece.valueBegin = v;
            piece.valueEnd = piece.text.size();
            piece.value = std::string(TrimBlanks(piece.text.substr(v)));
        }
        pieces.push_back(std::move(piece));
        if (end >= text.size()) return pieces;
        start = end + 1;
    }
}

enum class DataSourceForm { None, Libpq, DriverString };

// How the provider of the string reads its data source.
DataSourceForm FormOfDataSource(const std::vector<Piece>& pieces) {
    for (const Piece& piece : pieces) {
        if (!piece.hasEquals || !platform::EqualsNoCase(piece.keyword, "Provider")) continue;
        const std::string_view name = TrimBlanks(piece.value);
        if (platform::EqualsNoCase(name, "PostgreSQL")) return DataSourceForm::Libpq;
        if (platform::EqualsNoCase(name, "SQLite")) return DataSourceForm::None;
        return DataSourceForm::DriverString;  // ODBC, MSDASQL, and any other that takes pairs
    }
    return DataSourceForm::None;  // a driver string itself: its Data Source is no nested form
}

// A conninfo or URI without its secrets. One that libpq refuses is given up whole when it may
// hold a password: a URI (its password has no name), a conninfo that names one.
std::string LibpqValueWithoutSecrets(const std::string& value) {
    const bool uri = StartsWithUri(value);
    if (!uri && value.find('=') == std::string::npos) return value;  // a database name
    if (auto rest = LibpqTextWithoutSecrets(value)) return *rest;
    return uri || MentionsSecret(value) ? std::string() : value;
}

std::string Strip(std::string_view text);

// The piece without a secret nested in its value: the data source of the provider form, the
// libpq options of the PostgreSQL driver.
std::string PieceWithoutNestedSecrets(const Piece& piece, DataSourceForm form,
                                      bool& dataSourceSeen) {
    std::string value = piece.value;
    if (platform::EqualsNoCase(piece.keyword, "pqopt")) {
        value = LibpqValueWithoutSecrets(piece.value);
    } else if (platform::EqualsNoCase(piece.keyword, "Data Source") &&
               (form != DataSourceForm::None || dataSourceSeen)) {
        // The provider reads its first data source in its own form; a second one of a string
        // written elsewhere may be in any, so secrets of both forms are taken out of it.
        const bool uri = StartsWithUri(value);
        if ((form == DataSourceForm::Libpq && !dataSourceSeen) || uri) {
            value = LibpqValueWithoutSecrets(value);
        } else if (auto rest = LibpqTextWithoutSecrets(value)) {
            value = *rest;
        }
        if (!uri && value.find('=') != std::string::npos) value = Strip(value);
    }
    if (platform::EqualsNoCase(piece.keyword, "Data Source") && piece.hasEquals)
        dataSourceSeen = true;
    if (value == piece.value) return std::string(piece.text);
    return std::string(piece.text.substr(0, piece.valueBegin)) + BracedValue(value) +
           std::string(piece.text.substr(piece.valueEnd));
}

std::string Strip(std::string_view text) {
    std::vector<Piece> pieces;
    const bool strict = StrictPieces(text, pieces);
    if (!strict) pieces = LoosePieces(text);
    const DataSourceForm form = FormOfDataSource(pieces);
    std::string out;
    bool first = true;
    bool untilBrace = false;
    bool afterSecret = false;
    bool dataSourceSeen = false;
    for (const Piece& piece : pieces) {
        if (untilBrace) {
            // The rest of a braced secret that the ";" split.
            if (piece.text.find('}') != std::string_view::npos) untilBrace = false;
            continue;
        }
        if (piece.hasEquals && IsSecretKeyword(piece.keyword)) {
            if (!strict) {
                const std::string_view value = piece.text.substr(piece.valueBegin);
                untilBrace = value.starts_with('{') && value.find('}') == std::string_view::npos;
            }
            afterSecret = true;
            continue;
        }
        // A piece without "=" after a secret, in a text the grammar refuses, is the rest of a
        // secret that held a ";".
        if (!strict && afterSecret && !piece.hasEquals) continue;
        afterSecret = false;
        if (!first) out += ';';
        first = false;
        out += PieceWithoutNestedSecrets(piece, form, dataSourceSeen);
    }
    return out;
}

}  // namespace

bool IsSecretKeyword(std::string_view keyword) {
    std::string lower = Lower(TrimBlanks(keyword));
    // PWD2, Password3: the further factors of a login.
    while (!lower.empty() && lower.back() >= '0' && lower.back() <= '9') lower.pop_back();
    for (std::string_view word : {"pwd", "passwd", "password", "passphrase"}) {
        if (lower.ends_with(word)) return true;
    }
    return false;
}

std::optional<std::string> LibpqTextWithoutSecrets(const std::string& text) {
    // Without the library nothing is parsed: the caller then gives up a text that may hold a
    // password.
    const libpq::Functions* pq = libpq::TryLoad();
    if (pq == nullptr) return std::nullopt;
    char* error = nullptr;
    PQconninfoOption* options = pq->PQconninfoParse(text.c_str(), &error);
    if (error != nullptr) pq->PQfreemem(error);
    if (options == nullptr) return std::nullopt;
    bool secret = false;
    std::string rebuilt;
    for (const PQconninfoOption* o = options; o->keyword != nullptr; ++o) {
        if (o->val == nullptr) continue;
        // libpq's own mark of an option it never shows: password, sslpassword.
        if (o->dispchar != nullptr && std::string_view(o->dispchar) == "*") {
            secret = true;
            continue;
        }
        if (!rebuilt.empty()) rebuilt += ' ';
        rebuilt += o->keyword;
        rebuilt += '=';
        rebuilt += ConninfoValue(o->val);
    }
    pq->PQconninfoFree(options);
    return secret ? rebuilt : text;
}

std::string StripPasswordPair(std::string_view connectionString) { return Strip(connectionString); }

bool HoldsSecret(std::string_view connectionString) {
    return StripPasswordPair(connectionString) != connectionString;
}

}  // namespace ado
