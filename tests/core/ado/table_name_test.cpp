// The names of the table tree: plain where the plain name reaches the table, schema-qualified
// where it does not, and read back to the one table they name.
#include "ado/table_name.h"

#include <gtest/gtest.h>

namespace {

struct NameCase {
    const char* schema;
    const char* name;
    bool reached;
    const char* text;
};

const NameCase kNameCases[] = {
    // The plain name reaches the table: shown as it is, whatever its letters.
    {"public", "items", true, "items"},
    {"public", "Order Lines", true, "Order Lines"},
    {"public", "Mixed.Case", true, "Mixed.Case"},
    {"public", "we\"ird", true, "we\"ird"},
    {"public", "select", true, "select"},
    // ... unless it would read as a schema-qualified or a quoted name.
    {"public", "a.items", true, "\"a.items\""},
    {"public", "\"q\"", true, "\"\"\"q\"\"\""},
    {"public", "\"a\".b", true, "\"\"\"a\"\".b\""},
    // Not reached by its plain name: schema and name, each quoted where SQL needs it.
    {"a", "items", false, "a.items"},
    {"b", "items", false, "b.items"},
    {"MixedCase", "items", false, "\"MixedCase\".items"},
    {"sales", "Items", false, "sales.\"Items\""},
    {"my schema", "t$1", false, "\"my schema\".t$1"},
    {"user", "order", false, "\"user\".\"order\""},
    {"a", "we\"ird", false, "a.\"we\"\"ird\""},
    {"a", "x.y", false, "a.\"x.y\""},
    {"_s2", "_t", false, "_s2._t"},
    {"2s", "t", false, "\"2s\".t"},
    {"sch\xc3\xa9ma", "t", false, "\"sch\xc3\xa9ma\".t"},
    // A source without schemas: the name alone.
    {"", "items", false, "items"},
};

TEST(TableName, TreeTextAndItsReadingBack) {
    for (const NameCase& c : kNameCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ado::TableNameText(c.schema, c.name, c.reached), c.text);
        const ado::TableName read = ado::ParseTableName(c.text);
        EXPECT_EQ(read.schema, c.reached ? "" : c.schema);
        EXPECT_EQ(read.name, c.name);
    }
}

TEST(TableName, AnyOtherTextIsOneNameAsItStands) {
    for (const char* text :
         {"", "Items", "A.b", "a.b.c", ".a", "a.", "a..b", "\"a", "\"a\"b", "\"\"", "\"\".a",
          "a.\"\"", "a b.c", "a.b c", "x\"; DROP TABLE \"victim\"; --", "victim; DROP TABLE victim",
          "a.\"b", "a.b\"", "\xff.t"}) {
        SCOPED_TRACE(text);
        const ado::TableName read = ado::ParseTableName(text);
        EXPECT_EQ(read.schema, "");
        EXPECT_EQ(read.name, text);
    }
}

TEST(TableName, IdentifiersAreQuotedWhereSqlNeedsIt) {
    struct Case {
        const char* part;
        const char* text;
    };
    for (const Case& c : {Case{"items", "items"}, Case{"a_1$", "a_1$"}, Case{"Items", "\"Items\""},
                          Case{"table", "\"table\""}, Case{"name", "name"},
                          Case{"a\"b", "\"a\"\"b\""}, Case{"", "\"\""}, Case{"a-b", "\"a-b\""}}) {
        EXPECT_EQ(ado::IdentifierText(c.part), c.text) << c.part;
    }
}

}  // namespace
