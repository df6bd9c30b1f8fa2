// Completion in the SQL editor: the word at the caret, which names complete it, how each name
// is written, and when the columns of a table are read and dropped.
#include "session/completion.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

TEST(CompletionWord, WordQualifierAndWhereItStarts) {
    struct Case {
        const char* text;  // the caret stands at its end
        bool found;
        std::size_t start;
        const char* typed;
        std::vector<NamePart> qualifier;
        bool afterDot;
    };
    const Case cases[] = {
        {"", true, 0, "", {}, false},
        {"select ", true, 7, "", {}, false},
        {"select it", true, 7, "it", {}, false},
        {"select Ite", true, 7, "Ite", {}, false},
        {"select t.", true, 9, "", {{"t", false}}, true},
        {"select t.na", true, 9, "na", {{"t", false}}, true},
        {"select T.Na", true, 9, "Na", {{"T", false}}, true},
        {"select s.t.", true, 11, "", {{"s", false}, {"t", false}}, true},
        {"select \"Sales\".", true, 15, "", {{"Sales", true}}, true},
        {"select \"Sales\".\"Or", true, 15, "\"Or", {{"Sales", true}}, true},
        {"select \"My \"\"odd\"\" t\".x", true, 22, "x", {{"My \"odd\" t", true}}, true},
        {"select \"Sales\".items.", true, 21, "", {{"Sales", true}, {"items", false}}, true},
        {"select \"Order L", true, 7, "\"Order L", {}, false},
        {"select a,b.c", true, 11, "c", {{"b", false}}, true},
        {"x(t.", true, 4, "", {{"t", false}}, true},
        {"t .", false, 0, "", {}, false},         // a dot behind a blank follows no name
        {"3.", false, 0, "", {}, false},          // a number
        {"select 1.5", false, 0, "", {}, false},  // the digits after a number's dot
        {"f(.", false, 0, "", {}, false},
        {"select 'it", false, 0, "", {}, false},  // in a string literal
        {"select 'a''b", false, 0, "", {}, false},
        {"select 'a''b' it", true, 14, "it", {}, false},
        {"select 1 -- t.", false, 0, "", {}, false},  // in a comment
        {"select /* t. */ t.", true, 18, "", {{"t", false}}, true},
        {"select /* t.", false, 0, "", {}, false},
        {"select ün", true, 7, "\xc3\xbcn", {}, false},
        {"select (", true, 8, "", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = c.text;
        const auto word = FindCompletionWord(text, text.size());
        ASSERT_EQ(word.has_value(), c.found);
        if (!word) continue;
        EXPECT_EQ(word->start, c.start);
        EXPECT_EQ(word->typed, c.typed);
        EXPECT_EQ(word->qualifier, c.qualifier);
        EXPECT_EQ(word->afterDot, c.afterDot);
    }
    // Only the text before the caret counts.
    const auto word = FindCompletionWord("select it from x", 9);
    ASSERT_TRUE(word);
    EXPECT_EQ(word->typed, "it");
}

TEST(CompletionWord, NamesWrittenAsSqlReadsThem) {
    struct Case {
        const char* name;
        NameRules rules;
        const char* written;
    };
    const Case cases[] = {
        {"items", NameRules::PostgreSql, "items"},
        {"Items", NameRules::PostgreSql, "\"Items\""},  // unquoted it would fold to items
        {"Items", NameRules::Other, "Items"},
        {"order lines", NameRules::PostgreSql, "\"order lines\""},
        {"order lines", NameRules::Other, "\"order lines\""},
        {"select", NameRules::PostgreSql, "\"select\""},
        {"Select", NameRules::Other, "\"Select\""},
        {"a\"b", NameRules::Other, "\"a\"\"b\""},
        {"1st", NameRules::Other, "\"1st\""},
        {"a.b", NameRules::Other, "\"a.b\""},
        {"t_2", NameRules::Other, "t_2"},
        {"\xc3\xbc", NameRules::Other, "\"\xc3\xbc\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NameForSql(c.name, c.rules), c.written) << c.name;
    }
}

TEST(CompletionWord, WhatTypedTextAWrittenNameCompletes) {
    struct Case {
        const char* typed;
        const char* written;
        bool completes;
    };
    const Case cases[] = {
        {"", "items", true},
        {"it", "items", true},
        {"IT", "items", true},
        {"it", "\"Items\"", true},    // inside the quotes, in any case
        {"\"It", "\"Items\"", true},  // quoted: exactly
        {"\"it", "\"Items\"", false},
        {"\"it", "items", true},  // a plain name the user began to quote
        {"\"It", "items", false},
        {"or", "\"order lines\"", true},
        {"sales", "\"Sales\".items", true},
        {"b.", "b.items", true},
        {"x", "items", false},
        {"items2", "items", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompletesTyped(c.typed, c.written), c.completes) << c.typed << " " << c.written;
    }
}

CatalogEntry Entry(std::string schema, std::string name, bool reached, bool view = false) {
    CatalogEntry entry;
    entry.schema = std::move(schema);
    entry.name = std::move(name);
    entry.reached = reached;
    entry.view = view;
    entry.text = entry.schema.empty() ? entry.name : entry.schema + "." + entry.name;
    if (reached) entry.text = entry.name;
    return entry;
}

// A reader that hands out fixed columns and counts how often it is asked; the db tests read
// real ones.
struct Reader {
    std::map<std::string, Names> tables;
    std::vector<std::string> asked;
    bool busy = false;
    std::optional<TableColumns> operator()(const std::string& table) {
        asked.push_back(table);
        if (busy) return std::nullopt;
        TableColumns read;
        auto found = tables.find(table);
        if (found == tables.end()) {
            read.failure = "no such table";
            return read;
        }
        read.ok = read.counted = true;
        for (const std::string& name : found->second) read.columns.push_back({name, "", ""});
        return read;
    }
};

TEST(NameCompletion, OffersForAPrefixTheSchemaAndTheColumns) {
    CNameCompletion completion;
    // Two schemas with an `items` each, one of them on the search path, a quoted mixed-case
    // schema, a view and a table whose name needs quotes.
    completion.SetCatalog(
        {Entry("public", "items", true), Entry("b", "items", false),
         Entry("Sales", "Orders", false), Entry("public", "item view", true, true),
         Entry("public", "Invoices", true), Entry("public", "t", true)},
        NameRules::PostgreSql);
    Reader reader;
    reader.tables = {{"items", {"id", "Name", "price"}},
                     {"b.items", {"b_id"}},
                     {"Sales.Orders", {"total", "when"}},
                     {"t", {"a", "b"}}};
    auto offer = [&](const std::string& text, CompletionAsk ask = CompletionAsk::Asked) {
        return completion
            .OfferAt(text, text.size(), ask, [&](const std::string& t) { return reader(t); })
            .names;
    };
    struct Case {
        const char* text;
        Names names;
    };
    const Case cases[] = {
        {"select * from ",
         {"b.items", "\"Invoices\"", "\"item view\"", "items", "\"Sales\".\"Orders\"", "t"}},
        {"select * from it", {"\"item view\"", "items"}},
        {"select * from IT", {"\"item view\"", "items"}},
        {"select * from inv", {"\"Invoices\""}},
        {"select * from \"I", {"\"Invoices\""}},
        {"select * from \"i", {"\"item view\"", "items"}},
        {"select * from sa", {"\"Sales\".\"Orders\""}},
        {"select * from b.", {"items"}},  // a schema's tables
        {"select * from public.", {"\"Invoices\"", "\"item view\"", "items", "t"}},
        {"select * from \"Sales\".", {"\"Orders\""}},
        {"select * from sales.", {}},  // folds to sales: no such schema
        {"select items.", {"id", "\"Name\"", "price"}},
        {"select items.pr", {"price"}},
        {"select items.n", {"\"Name\""}},
        {"select ITEMS.", {"id", "\"Name\"", "price"}},  // folds to items
        {"select \"ITEMS\".", {}},
        {"select b.items.", {"b_id"}},
        {"select public.items.", {"id", "\"Name\"", "price"}},
        {"select \"Sales\".\"Orders\".", {"total", "\"when\""}},
        {"select t.", {"a", "b"}},
        {"select x.", {}},
        {"select 'items.", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(offer(c.text), c.names) << c.text;
    }
    // The offer replaces the typed part of the word.
    const std::string text = "select items.pr";
    EXPECT_EQ(completion.OfferAt(text, text.size(), CompletionAsk::Asked, {}).start, 13u);

    // A dot offers only behind a name; a typed character keeps the list while a word is typed.
    EXPECT_EQ(offer("select t.", CompletionAsk::Dot), (Names{"a", "b"}));
    EXPECT_EQ(offer("select ", CompletionAsk::Dot), Names{});
    EXPECT_EQ(offer("select it", CompletionAsk::Typing), (Names{"\"item view\"", "items"}));
    EXPECT_EQ(offer("select it ", CompletionAsk::Typing), Names{});
    EXPECT_EQ(offer("select t.a", CompletionAsk::Typing), Names{"a"});
}

TEST(NameCompletion, ColumnsAreReadOncePerTableUntilTheCatalogIsReadAgain) {
    CNameCompletion completion;
    const std::vector<CatalogEntry> catalog{Entry("", "t", true), Entry("", "Other", true),
                                            Entry("", "gone", true)};
    completion.SetCatalog(catalog, NameRules::Other);
    Reader reader;
    reader.tables = {{"t", {"a", "Select"}}, {"Other", {"x"}}};
    auto offer = [&](const std::string& text) {
        return completion
            .OfferAt(text, text.size(), CompletionAsk::Dot,
                     [&](const std::string& t) { return reader(t); })
            .names;
    };
    EXPECT_EQ(offer("t."), (Names{"a", "\"Select\""}));
    EXPECT_EQ(offer("T."), (Names{"a", "\"Select\""}));  // letters match in any case here
    EXPECT_EQ(offer("other."), Names{"x"});
    EXPECT_EQ(reader.asked, (Names{"t", "Other"}));
    EXPECT_EQ(completion.KeptColumnLists(), 2u);

    // A failed read offers nothing and is not kept; nor is a read refused while the connection
    // is in use.
    EXPECT_EQ(offer("gone."), Names{});
    EXPECT_EQ(offer("gone."), Names{});
    EXPECT_EQ(completion.KeptColumnLists(), 2u);
    completion.SetCatalog(catalog, NameRules::Other);
    reader.asked.clear();
    reader.busy = true;
    EXPECT_EQ(offer("t."), Names{});
    reader.busy = false;
    EXPECT_EQ(offer("t."), (Names{"a", "\"Select\""}));
    EXPECT_EQ(reader.asked, (Names{"t", "t"}));

    // The catalog read again drops the kept columns; no source offers nothing.
    reader.tables["t"] = {"a", "added"};
    completion.SetCatalog(catalog, NameRules::Other);
    EXPECT_EQ(completion.KeptColumnLists(), 0u);
    EXPECT_EQ(offer("t."), (Names{"a", "added"}));
    completion.Clear();
    EXPECT_EQ(offer("t."), Names{});
    const std::string all = "select ";
    EXPECT_TRUE(completion.OfferAt(all, all.size(), CompletionAsk::Asked, {}).names.empty());
}

TEST(NameCompletion, TheEditorsListLeavesOutANameHoldingTheSeparator) {
    CompletionOffer offer;
    offer.names = {"a b", "c\nd", "e?f"};
    EXPECT_EQ(CompletionListText(offer, '\n'), "a b\ne?f");
    EXPECT_EQ(CompletionListText(CompletionOffer{}, '\n'), "");
}

}  // namespace
