// Query list files, the .SQL rule and the list map.
#include "files/query_list.h"

#include <gtest/gtest.h>

#include <fstream>

#include "files/ini_profile.h"
#include "support/test_support.h"

namespace {

using Entries = std::vector<std::string>;

// Follows query lists from entries to file bytes and back, then the rules around them: sorting,
// the swap of .SQL for .LST, and the INI section that maps a connection string to its list file.
// The file format is plain lines with no count or quoting, so the exact place of each line break
// decides how many entries come back. The map tests go through a real INI file, because the key
// must survive being written and looked up there.
TEST(QueryListFile, RoundTripKeepsEveryEntryWhole) {
    test_support::TempDir dir;
    const std::string path = dir.File("list.lst");
    const Entries five = {"select 1", "select 2", "", "select 2", "update t set a = 1"};
    ASSERT_TRUE(WriteQueryListFile(path, five));
    const std::string bytes = test_support::ReadFile(path);
    // Line breaks stand between entries, not after the last: five entries give four breaks, and
    // the empty one shows as two breaks in a row.
    EXPECT_EQ(bytes, "select 1\r\nselect 2\r\n\r\nselect 2\r\nupdate t set a = 1");
    Entries back;
    ASSERT_TRUE(ReadQueryListFile(path, back));
    EXPECT_EQ(back, five);  // duplicates and the empty entry kept

    const std::string longEntry(2500, 'x');
    ASSERT_TRUE(WriteQueryListFile(path, {"a", longEntry}));
    ASSERT_TRUE(ReadQueryListFile(path, back));
    EXPECT_EQ(back, (Entries{"a", longEntry}));

    // An empty list does not survive the round trip: it becomes an empty file, which is read as
    // one empty entry.
    ASSERT_TRUE(WriteQueryListFile(path, {}));
    EXPECT_EQ(test_support::ReadFile(path), "");
}

TEST(QueryListFile, LinesAsTheReaderTakesThem) {
    struct Case {
        const char* name;
        std::string text;
        Entries entries;
    };
    // The text is split at each CRLF or LF, so n breaks give n + 1 entries; "a\r\nb\r\n" has two
    // and yields "a", "b" and "".
    const Case cases[] = {
        {"empty file", "", {""}},
        {"final line break", "a\r\nb\r\n", {"a", "b", ""}},
        {"LF line ends", "a\nb", {"a", "b"}},
        {"lone CR kept", "a\rb", {"a\rb"}},
        {"binary bytes",
         std::string("\x00\xff\x01\r\n\x7f", 6),
         {std::string("\x00\xff\x01", 3), "\x7f"}},
    };
    for (const Case& c : cases) EXPECT_EQ(QueryListEntries(c.text), c.entries) << c.name;

    test_support::TempDir dir;
    // A failed read must leave the caller's entries as they were.
    Entries untouched = {"kept"};
    EXPECT_FALSE(ReadQueryListFile(dir.File("missing.lst"), untouched));
    EXPECT_EQ(untouched, Entries{"kept"});
    EXPECT_FALSE(WriteQueryListFile(dir.File("no/dir/x.lst"), {"a"}));
}

TEST(QueryListFile, HundredThousandLines) {
    Entries many;
    // The numbers run downwards, from 99999 to 0, so a reader that sorted the lines would be
    // caught.
    for (int i = 0; i < 100000; ++i) many.push_back("select " + std::to_string(99999 - i));
    const Entries back = QueryListEntries(QueryListText(many));
    EXPECT_EQ(back, many);
}

TEST(QueryListFile, SortedOnLoadWithoutRegardToCase) {
    // Entries equal but for case keep the order they came in: "b", "B", "b" stay in that sequence,
    // and "a" stays before "A".
    Entries e = {"b", "B", "a", "", "A", "b"};
    SortHistoryEntries(e);
    EXPECT_EQ(e, (Entries{"", "a", "A", "b", "B", "b"}));
}

TEST(QueryListSqlRule, WhichPathsAndWhere) {
    struct Case {
        const char* path;
        bool sql;
        const char* listPath;
    };
    const Case cases[] = {
        {"/q/list.sql", true, "/q/list.LST"},
        {"/q/my.list.Sql", true, "/q/my.LST"},
        {"/q/x.SQL", true, "/q/x.LST"},
        {"/my.sql/name", false, nullptr},  // the last dot lies in a directory name
        {"/q/list", false, nullptr},
        {"/q/list.lst", false, nullptr},
        {"list.sql", true, "list.LST"},
        {"/top.sql", true, "/top.LST"},
        {"SQL", false, nullptr},  // no dot: no extension
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSqlPath(c.path), c.sql) << c.path;
        // Only rows with an .SQL extension carry a list path; the others hold a null pointer,
        // which must not reach the comparison.
        if (c.listPath) {
            EXPECT_EQ(ListPathOfSqlPath(c.path), c.listPath) << c.path;
        }
    }
    EXPECT_EQ(SqlListSavedAsLstText("/q/list.sql"),
              "Only .LST and TXT files can be used for saving session query lists !\nTherefore "
              "the file : /q/list.sql was not saved as an .SQL file. Instead it has been saved "
              "with .LST extension.");
    EXPECT_EQ(SqlListNotLoadedText("/q/a.sql"),
              "file : /q/a.sql was not loaded as only .LST files can be loaded as query lists.\n");
}

TEST(QueryListMap, KeysAndLookups) {
    EXPECT_EQ(MakeListMapKey("DSN=Sales"), "DSN$Sales");
    EXPECT_EQ(MakeListMapKey("DSN=Sales;UID=scott;PWD=tiger"), "DSN$Sales;UID$scott");
    // Equals signs inside a value are replaced too, since in the INI file an equals sign parts the
    // key from its value.
    EXPECT_EQ(MakeListMapKey("Provider=SQLite;Data Source=/d/a=b.db;"),
              "Provider$SQLite;Data Source$/d/a$b.db;");
    EXPECT_EQ(MakeListMapKey(""), "");
    EXPECT_TRUE(IsNoListFile("null"));
    EXPECT_FALSE(IsNoListFile("/q/null.lst"));

    test_support::TempDir dir;
    IniProfile ini(dir.File("TARVOLENT.INI"));
    // With no entry the lookup returns the text "NULL", which callers test with IsNoListFile.
    EXPECT_EQ(LookUpMappedListFile(ini, "DSN=Sales"), "NULL");
    ASSERT_TRUE(MapListFile(ini, "DSN=Sales;PWD=secret", "/q/sales.LST"));
    EXPECT_EQ(test_support::ReadFile(dir.File("TARVOLENT.INI")),
              "[CONNECTION_LIST_MAP]\r\nDSN$Sales=/q/sales.LST\r\n");
    // The same key with or without the password pair.
    EXPECT_EQ(LookUpMappedListFile(ini, "DSN=Sales"), "/q/sales.LST");
    // The password pair is recognised whatever its case, so "Pwd=other" leads to the same key,
    // DSN$Sales.
    EXPECT_EQ(LookUpMappedListFile(ini, "DSN=Sales;Pwd=other"), "/q/sales.LST");
    // A key made from the whole string, password included, is still found for that string.
    std::ofstream(dir.File("TARVOLENT.INI"), std::ios::binary)
        << "[CONNECTION_LIST_MAP]\r\nDSN$Old;PWD$x=/q/old.LST\r\nDSN$None=null\r\n";
    EXPECT_EQ(LookUpMappedListFile(ini, "DSN=Old;PWD=x"), "/q/old.LST");
    // Without its password the string gives only DSN$Old, which is not the stored key, so nothing
    // is found.
    EXPECT_EQ(LookUpMappedListFile(ini, "DSN=Old"), "NULL");
    EXPECT_TRUE(IsNoListFile(LookUpMappedListFile(ini, "DSN=None")));
}

}  // namespace
