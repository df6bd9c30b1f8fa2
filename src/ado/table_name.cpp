/*
 * Turns a schema and a table name into one text and reads such a text back. ReadPart takes one
 * part and moves the shared position `at` past it; ParseTableName calls it once or twice and
 * accepts the parts only when they use up the whole text. TableNameText goes the other way and
 * tests a bare name by parsing it, so a change to what ParseTableName accepts also changes which
 * names get quoted.
 */
#include "ado/table_name.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string_view>

#include "ado/providers/providers.h"

namespace ado {

namespace {

// The words PostgreSQL does not take as a name where a schema or table name stands (every
// keyword but the unreserved ones), in byte order.
constexpr std::string_view kKeywords[] = {
    "all",
    "analyse",
    "analyze",
    "and",
    "any",
    "array",
    "as",
    "asc",
    "asymmetric",
    "authorization",
    "between",
    "bigint",
    "binary",
    "bit",
    "boolean",
    "both",
    "case",
    "cast",
    "char",
    "character",
    "check",
    "coalesce",
    "collate",
    "collation",
    "column",
    "concurrently",
    "constraint",
    "create",
    "cross",
    "current_catalog",
    "current_date",
    "current_role",
    "current_schema",
    "current_time",
    "current_timestamp",
    "current_user",
    "dec",
    "decimal",
    "default",
    "deferrable",
    "desc",
    "distinct",
    "do",
    "else",
    "end",
    "except",
    "exists",
    "extract",
    "false",
    "fetch",
    "float",
    "for",
    "foreign",
    "freeze",
    "from",
    "full",
    "grant",
    "greatest",
    "group",
    "grouping",
    "having",
    "ilike",
    "in",
    "initially",
    "inner",
    "inout",
    "int",
    "integer",
    "intersect",
    "interval",
    "into",
    "is",
    "isnull",
    "join",
    "lateral",
    "leading",
    "least",
    "left",
    "like",
    "limit",
    "localtime",
    "localtimestamp",
    "national",
    "natural",
    "nchar",
    "none",
    "normalize",
    "not",
    "notnull",
    "null",
    "nullif",
    "numeric",
    "offset",
    "on",
    "only",
    "or",
    "order",
    "out",
    "outer",
    "overlaps",
    "overlay",
    "placing",
    "position",
    "precision",
    "primary",
    "real",
    "references",
    "returning",
    "right",
    "row",
    "select",
    "session_user",
    "setof",
    "similar",
    "smallint",
    "some",
    "substring",
    "symmetric",
    "table",
    "tablesample",
    "then",
    "time",
    "timestamp",
    "to",
    "trailing",
    "treat",
    "trim",
    "true",
    "union",
    "unique",
    "user",
    "using",
    "values",
    "varchar",
    "variadic",
    "verbose",
    "when",
    "where",
    "window",
    "with",
    "xmlattributes",
    "xmlconcat",
    "xmlelement",
    "xmlexists",
    "xmlforest",
    "xmlnamespaces",
    "xmlparse",
    "xmlpi",
    "xmlroot",
    "xmlserialize",
    "xmltable",
};
// The binary search in IdentifierText needs this order; a word added out of place stops the build
// instead of being missed.
static_assert(std::is_sorted(std::begin(kKeywords), std::end(kKeywords)));

// Capitals are left out because PostgreSQL folds an unquoted name to lower case: Sales without
// quotes would be read as sales.
bool IsPlainStart(char c) { return (c >= 'a' && c <= 'z') || c == '_'; }
bool IsPlainPart(char c) { return IsPlainStart(c) || (c >= '0' && c <= '9') || c == '$'; }

// Reads one part at `at`: a plain identifier, or a quoted one with its quotes doubled.
std::optional<std::string> ReadPart(std::string_view text, std::size_t& at) {
    // Also reached when the second part is read from a text that ends in its dot, such as `a.`.
    if (at >= text.size()) return std::nullopt;
    if (text[at] == '"') {
        std::string part;
        for (std::size_t i = at + 1; i < text.size(); ++i) {
            if (text[i] != '"') {
                part += text[i];
                continue;
            }
            // Asked before the quote counts as the closing one: `"a""b"` gives a"b, and the extra
            // step of `i` keeps the second quote from being read again.
            if (i + 1 < text.size() && text[i + 1] == '"') {
                part += '"';
                ++i;
                continue;
            }
            // The closing quote; an empty quoted identifier is none.
            if (part.empty()) return std::nullopt;
            at = i + 1;
            return part;
        }
        return std::nullopt;
    }
    if (!IsPlainStart(text[at])) return std::nullopt;
    std::size_t end = at + 1;
    while (end < text.size() && IsPlainPart(text[end])) ++end;
    std::string part(text.substr(at, end - at));
    // Moved only on success. For `a b` it is left at the blank, which ParseTableName then turns
    // down.
    at = end;
    return part;
}

}  // namespace

std::string IdentifierText(const std::string& part) {
    // order passes the character tests yet is a keyword, so it is quoted; order_1 is not in the
    // list and stands. An empty part is quoted too.
    const bool plain = !part.empty() && IsPlainStart(part[0]) &&
                       std::all_of(part.begin(), part.end(), IsPlainPart) &&
                       !std::binary_search(std::begin(kKeywords), std::end(kKeywords), part);
    return plain ? part : detail::QuoteIdentifier(part, '"');
}

TableName ParseTableName(const std::string& text) {
    std::size_t at = 0;
    if (std::optional<std::string> first = ReadPart(text, at)) {
        if (at == text.size() && text[0] == '"') return {std::string(), *first};
        if (at < text.size() && text[at] == '.') {
            ++at;
            std::optional<std::string> second = ReadPart(text, at);
            // a.b.c stops at its second dot, short of the end, so the whole text becomes a name
            // without a schema.
            if (second && at == text.size()) return {*first, *second};
        }
    }
    return {std::string(), text};
}

std::string TableNameText(const std::string& schema, const std::string& name, bool reachedByName) {
    if (!reachedByName && !schema.empty())
        return IdentifierText(schema) + "." + IdentifierText(name);
    // a.b would come back as schema a and name b, so it is quoted whole; items comes back
    // unchanged and is returned bare.
    const TableName read = ParseTableName(name);
    if (read.schema.empty() && read.name == name) return name;
    return detail::QuoteIdentifier(name, '"');
}

}  // namespace ado
