/*
 * Turns the text before the caret into a list of names that may replace the word there. OfferAt
 * drives it: FindCompletionWord splits the text into tokens and walks back over dotted names, then
 * the qualifier decides where candidates come from: the whole catalog without a dot, a table's
 * columns, or a schema's tables. NameForSql writes each candidate as SQL would read it, and
 * CompletesTyped filters those written forms, not the raw names. SetCatalog has to come first,
 * since without entries there is nothing to match; it also drops the column lists kept from
 * earlier offers.
 */
#include "session/completion.h"

#include <algorithm>

#include "ado/providers/providers.h"
#include "ado/table_name.h"
#include "platform/text_compare.h"

namespace {

// Bytes from 0x80 up count as well, so a multibyte UTF-8 letter stays within one token.
bool IsNameByte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$' || c >= 0x80;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string AsciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool StartsNoCase(std::string_view text, std::string_view start) {
    return text.size() >= start.size() &&
           platform::EqualsNoCase(text.substr(0, start.size()), start);
}

// `start` and `end` are byte offsets with `end` exclusive, so two tokens touch when the `end` of
// one equals the `start` of the next.
struct Token {
    enum Kind { Name, Dot, Other } kind;
    std::size_t start;
    std::size_t end;
    NamePart part;      // for Name
    bool open = false;  // a quoted name whose closing quote is not typed yet
};

// The tokens of `text` up to `caret`, as far as completion needs them; nothing when the caret
// stands inside a string literal or a comment.
std::optional<std::vector<Token>> TokensBefore(std::string_view text, std::size_t caret) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < caret) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
            ++i;
        } else if (c == '\'') {
            std::size_t j = i + 1;
            // A doubled quote belongs to the literal: in 'it''s' the scan steps over the inner
            // pair and ends at the last quote. Reaching the caret first means that it stands
            // inside the literal.
            for (;; ++j) {
                if (j >= caret) return std::nullopt;
                if (text[j] != '\'') continue;
                if (j + 1 < caret && text[j + 1] == '\'') {
                    ++j;
                    continue;
                }
                break;
            }
            tokens.push_back({Token::Other, i, j + 1, {}});
            i = j + 1;
        } else if (c == '-' && i + 1 < caret && text[i + 1] == '-') {
            const std::size_t end = text.find('\n', i);
            if (end == std::string_view::npos || end >= caret) return std::nullopt;
            i = end + 1;
        } else if (c == '/' && i + 1 < caret && text[i + 1] == '*') {
            const std::size_t end = text.find("*/", i + 2);
            if (end == std::string_view::npos || end + 2 > caret) return std::nullopt;
            i = end + 2;
        } else if (c == '"') {
            // Starts as an unclosed name reaching to the caret; only a closing quote found in the
            // loop changes that. `"a""b"` yields the text a"b.
            Token token{Token::Name, i, caret, {std::string(), true}};
            token.open = true;
            std::size_t j = i + 1;
            while (j < caret) {
                if (text[j] != '"') {
                    token.part.text += text[j++];
                } else if (j + 1 < caret && text[j + 1] == '"') {
                    token.part.text += '"';
                    j += 2;
                } else {
                    token.open = false;
                    token.end = j + 1;
                    break;
                }
            }
            i = token.end;
            tokens.push_back(std::move(token));
        } else if (IsNameByte(static_cast<unsigned char>(c))) {
            std::size_t j = i;
            while (j < caret && IsNameByte(static_cast<unsigned char>(text[j]))) ++j;
            tokens.push_back({Token::Name, i, j, {std::string(text.substr(i, j - i)), false}});
            i = j;
        } else if (c == '.') {
            tokens.push_back({Token::Dot, i, i + 1, {}});
            ++i;
        } else {
            tokens.push_back({Token::Other, i, i + 1, {}});
            ++i;
        }
    }
    return tokens;
}

// A complete name that can stand before a dot.
bool IsQualifierPart(const Token& token) {
    // A leading digit is refused so that the 1 of `1.5` is not taken for a table name; a quoted
    // name may begin with one.
    if (token.kind != Token::Name || token.open || token.part.text.empty()) return false;
    return token.part.quoted || !IsDigit(token.part.text[0]);
}

}  // namespace

std::optional<CompletionWord> FindCompletionWord(std::string_view text, std::size_t caret) {
    caret = std::min(caret, text.size());
    const std::optional<std::vector<Token>> read = TokensBefore(text, caret);
    if (!read) return std::nullopt;
    const std::vector<Token>& tokens = *read;
    CompletionWord word;
    word.start = caret;
    // The index of the token before the typed part of the word.
    std::size_t before = tokens.size();
    if (!tokens.empty() && tokens.back().end == caret) {
        const Token& last = tokens.back();
        if (last.kind == Token::Name) {
            word.start = last.start;
            // Taken from the raw text to keep the opening quote, which the token's own text lacks
            // and CompletesTyped looks for.
            word.typed = std::string(text.substr(last.start, caret - last.start));
            before = tokens.size() - 1;
        } else if (last.kind != Token::Dot) {
            return word;
        }
    }
    if (before == 0 || tokens.empty()) return word;
    // For `s.t.co` the walk starts at the second dot, puts t in `qualifier`, moves `next` to
    // offset 2, then puts s in front of it, giving s, t.
    std::size_t at = before;
    std::size_t next = word.start;
    // Back over `name.` pairs, each touching the next.
    while (at > 0 && tokens[at - 1].kind == Token::Dot && tokens[at - 1].end == next) {
        const Token& dot = tokens[at - 1];
        if (at < 2 || !IsQualifierPart(tokens[at - 2]) || tokens[at - 2].end != dot.start) {
            // A dot with no usable name before it ends the search when nothing was collected, as
            // in `1.5`; in `1.a.b` the part a is already held and is kept.
            if (word.qualifier.empty()) return std::nullopt;
            break;
        }
        word.afterDot = true;
        word.qualifier.insert(word.qualifier.begin(), tokens[at - 2].part);
        next = tokens[at - 2].start;
        at -= 2;
    }
    return word;
}

std::string NameForSql(const std::string& name, NameRules rules) {
    if (rules == NameRules::PostgreSql) return ado::IdentifierText(name);
    // Letters keep their case here; only the keywords and the other characters need quotes.
    const std::string lower = AsciiLower(name);
    const bool plain =
        !name.empty() && !IsDigit(name[0]) && std::all_of(name.begin(), name.end(), [](char c) {
            return IsNameByte(static_cast<unsigned char>(c)) && c != '$' &&
                   static_cast<unsigned char>(c) < 0x80;
        });
    // IdentifierText serves as the keyword test on the lower-case form; if that comes back
    // unchanged, the name is returned with its own letters.
    if (plain && ado::IdentifierText(lower) == lower) return name;
    return ado::detail::QuoteIdentifier(name, '"');
}

bool CompletesTyped(std::string_view typed, std::string_view written) {
    if (typed.empty()) return true;
    if (typed[0] == '"') {
        if (written.substr(0, typed.size()) == typed) return true;
        // A plain name that the user began to quote.
        if (written.empty() || written[0] == '"') return false;
        // Typed `"ord` fits the plain name orders: the first three letters are compared without
        // the quote, exact in case.
        return written.substr(0, typed.size() - 1) == typed.substr(1);
    }
    if (StartsNoCase(written, typed)) return true;
    // Lets ord find "Order Items" by skipping the opening quote.
    return !written.empty() && written[0] == '"' && StartsNoCase(written.substr(1), typed);
}

void CNameCompletion::SetCatalog(const std::vector<CatalogEntry>& entries, NameRules rules) {
    entries_ = entries;
    rules_ = rules;
    // The lists are keyed by the table's text, which may stand for a different or changed table in
    // the new catalog.
    columns_.clear();
}

void CNameCompletion::Clear() {
    entries_.clear();
    columns_.clear();
}

// Under PostgreSql only the typed part is folded, so unquoted Orders finds the table orders but
// not one stored as Orders.
bool CNameCompletion::Matches(const NamePart& part, const std::string& name) const {
    if (part.quoted) return part.text == name;
    if (rules_ == NameRules::PostgreSql) return AsciiLower(part.text) == name;
    return platform::EqualsNoCase(part.text, name);
}

// Returns a pointer into `entries_`, valid until the catalog is replaced or cleared. One part
// finds only tables their plain name reaches; two parts are matched under PostgreSql alone; more
// parts find nothing.
const CatalogEntry* CNameCompletion::FindTable(const std::vector<NamePart>& qualifier) const {
    const CatalogEntry* found = nullptr;
    for (const CatalogEntry& entry : entries_) {
        bool match = false;
        if (qualifier.size() == 1) {
            match = entry.reached && Matches(qualifier[0], entry.name);
        } else if (qualifier.size() == 2 && rules_ == NameRules::PostgreSql) {
            match = Matches(qualifier[0], entry.schema) && Matches(qualifier[1], entry.name);
        }
        if (!match) continue;
        // Where letters match in any case, the name typed exactly comes first.
        if (qualifier.back().text == entry.name) return &entry;
        if (found == nullptr) found = &entry;
    }
    return found;
}

CompletionOffer CNameCompletion::OfferAt(std::string_view text, std::size_t caret,
                                         CompletionAsk ask, const ColumnReader& read) {
    CompletionOffer offer;
    const std::optional<CompletionWord> word = FindCompletionWord(text, caret);
    if (!word) return offer;
    if (ask == CompletionAsk::Dot && (!word->afterDot || !word->typed.empty())) return offer;
    if (ask == CompletionAsk::Typing && word->typed.empty() && !word->afterDot) return offer;
    offer.start = word->start;
    std::vector<std::string> written;
    if (!word->afterDot) {
        for (const CatalogEntry& entry : entries_) {
            written.push_back(entry.reached || entry.schema.empty()
                                  ? NameForSql(entry.name, rules_)
                                  : NameForSql(entry.schema, rules_) + "." +
                                        NameForSql(entry.name, rules_));
        }
    } else if (const CatalogEntry* table = FindTable(word->qualifier)) {
        auto kept = columns_.find(table->text);
        if (kept == columns_.end()) {
            // `read` must leave the catalog as it is, because `table` points into `entries_` and
            // is used again after the call.
            const std::optional<TableColumns> columns = read ? read(table->text) : std::nullopt;
            // A failed read is not kept: the next completion asks again.
            if (!columns || !columns->ok) return offer;
            std::vector<std::string> names;
            for (const ColumnDesc& column : columns->columns) names.push_back(column.name);
            kept = columns_.emplace(table->text, std::move(names)).first;
        }
        for (const std::string& column : kept->second)
            written.push_back(NameForSql(column, rules_));
    } else if (rules_ == NameRules::PostgreSql && word->qualifier.size() == 1) {
        // Reached only when no table matched, so a table takes precedence over a schema of the
        // same name. The schema is already typed, so the bare names are offered.
        for (const CatalogEntry& entry : entries_) {
            if (Matches(word->qualifier[0], entry.schema))
                written.push_back(NameForSql(entry.name, rules_));
        }
    }
    for (const std::string& name : written) {
        if (CompletesTyped(word->typed, name)) offer.names.push_back(name);
    }
    // In the order of the names themselves, quotes or none.
    auto key = [](const std::string& name) {
        std::string out;
        for (char c : name) {
            if (c != '"') out += c;
        }
        return out;
    };
    // Names equal but for case or quotes fall back to a byte comparison, which puts identical
    // strings side by side as std::unique needs.
    std::sort(offer.names.begin(), offer.names.end(),
              [&](const std::string& a, const std::string& b) {
                  const int order = platform::CompareNoCase(key(a), key(b));
                  return order != 0 ? order < 0 : a < b;
              });
    offer.names.erase(std::unique(offer.names.begin(), offer.names.end()), offer.names.end());
    return offer;
}

std::string CompletionListText(const CompletionOffer& offer, char separator) {
    std::string list;
    for (const std::string& name : offer.names) {
        // Inside the joined list such a name would read as two items.
        if (name.find(separator) != std::string::npos) continue;
        if (!list.empty()) list += separator;
        list += name;
    }
    return list;
}
