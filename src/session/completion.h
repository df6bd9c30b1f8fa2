// Completion of names in the SQL editor: which word the caret stands in, which table, view and
// column names it may become, and how each is written so that SQL reads it back as that name.
// The tables and views are those the table tree read; the columns of a table are read once,
// when first asked for, and kept until the tree is read again.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "session/catalog.h"

// How the source reads names. PostgreSql: a name unquoted is folded to lower case, so any
// other letter case needs quotes, and tables may be named with their schema. Other (SQLite,
// ODBC): unquoted names keep their letters and match in any case.
enum class NameRules { PostgreSql, Other };

// One part of a dotted name as typed: its text without quotes, and whether it was quoted.
struct NamePart {
    std::string text;
    bool quoted = false;
    bool operator==(const NamePart&) const = default;
};

// The word the caret completes: it starts at `start` (a byte offset into the text) and the user
// has typed `typed` of it so far (with its opening quote, if any); `qualifier` holds the parts
// before its dot (`s.t.` gives s and t), `afterDot` whether a dot stands right before it.
struct CompletionWord {
    std::size_t start = 0;
    std::string typed;
    std::vector<NamePart> qualifier;
    bool afterDot = false;
};

// The word at `caret` in `text`, which the caller may cut to begin at the caret's line. Nothing
// inside a string literal or a comment, and after a dot that follows no name.
std::optional<CompletionWord> FindCompletionWord(std::string_view text, std::size_t caret);

// `name` as it is written in a statement: as it stands where SQL reads it so, else in double
// quotes with its quotes doubled.
std::string NameForSql(const std::string& name, NameRules rules);

// Whether a name written as `written` (NameForSql) completes what was typed: an unquoted start
// in any letter case, also inside the quotes; a quoted start exactly.
bool CompletesTyped(std::string_view typed, std::string_view written);

// Why the editor asks: the user asked (Ctrl+Space); a dot was typed; or a character was typed
// while the list shows. A dot offers only behind a name it completes; a typed character keeps
// the list only while a word is being typed.
enum class CompletionAsk { Asked, Dot, Typing };

// What the editor offers: the names, as they are written, that replace the text from `start`
// to the caret. Empty: nothing to offer.
struct CompletionOffer {
    std::size_t start = 0;
    std::vector<std::string> names;
};

// The names of `offer` as one list for the editor, between `separator`s; a name that holds the
// separator is left out.
std::string CompletionListText(const CompletionOffer& offer, char separator);

class CNameCompletion {
  public:
    // Reads the columns of the table the tree names `table`. Nothing when the columns could not
    // be asked for (the connection is in use); a failed read comes back with ok false.
    using ColumnReader = std::function<std::optional<TableColumns>(const std::string& table)>;

    // The catalog the tree has just read: the columns read before are dropped.
    void SetCatalog(const std::vector<CatalogEntry>& entries, NameRules rules);
    // No source: nothing to offer.
    void Clear();

    // What completes the word at `caret`: without a dot, the tables and views; behind a table's
    // name and a dot, its columns (read through `read` the first time); on PostgreSQL, behind a
    // schema's name and a dot, that schema's tables and views. Sorted without regard to case.
    CompletionOffer OfferAt(std::string_view text, std::size_t caret, CompletionAsk ask,
                            const ColumnReader& read);

    // The tables whose columns are kept.
    std::size_t KeptColumnLists() const { return columns_.size(); }

  private:
    const CatalogEntry* FindTable(const std::vector<NamePart>& qualifier) const;
    bool Matches(const NamePart& part, const std::string& name) const;

    std::vector<CatalogEntry> entries_;
    NameRules rules_ = NameRules::Other;
    // By the tree's text of the table: its column names, as the source gives them.
    std::map<std::string, std::vector<std::string>> columns_;
};
