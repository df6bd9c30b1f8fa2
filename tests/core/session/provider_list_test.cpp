// The provider list of the Connect dialog.
#include "session/provider_list.h"

#include <gtest/gtest.h>

namespace {

// The names keep the order of the list, so comparing them checks the sorting as well as the
// content.
std::vector<std::string> Names(const ProviderList& list) {
    std::vector<std::string> names;
    for (const auto& entry : list.entries) names.push_back(entry.name);
    return names;
}

TEST(ProviderList, BuiltInProvidersSortedWithTheirDescriptions) {
    ProviderList list = FillProviderList();
    EXPECT_EQ(Names(list), (std::vector<std::string>{"ODBC", "PostgreSQL", "SQLite"}));
    // Positions refer to the sorted list: 0 is ODBC and 2 is SQLite. Positions outside it, here -1
    // and 3, give an empty text.
    EXPECT_EQ(list.DescriptionAt(2), "Embedded SQLite database file: choose or type the file");
    EXPECT_EQ(list.DescriptionAt(0),
              "ODBC data source: type a DSN name, or a driver connection string such as "
              "Driver={SQLite3};Database=sales.db");
    EXPECT_EQ(list.DescriptionAt(-1), "");
    EXPECT_EQ(list.DescriptionAt(3), "");
}

TEST(ProviderList, OnlyDataProvidersOfTheFirst256Rows) {
    // 300 rows: every third is an enumerator (type 2); rows 256 on are never read.
    std::vector<ado::ProviderInfo> rows;
    // The number is padded to three digits, so sorting by name keeps the order of the rows and the
    // expected list can be built in a plain loop.
    for (int i = 0; i < 300; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "P%03d", i);
        rows.push_back({name, "description " + std::to_string(i), i % 3 == 2 ? 2 : 1});
    }
    int calls = 0;
    ProviderList list = FillProviderList([&] {
        ++calls;
        return rows;
    });
    // The source is asked once for the whole list.
    EXPECT_EQ(calls, 1);
    std::vector<std::string> expected;
    // Of rows 0 to 255, the 85 rows 2, 5, ... 254 are skipped, which leaves 171 names.
    for (int i = 0; i < 256; ++i)
        if (i % 3 != 2) expected.push_back(rows[static_cast<std::size_t>(i)].name);
    EXPECT_EQ(Names(list), expected);
    // A skipped row leaves its slot empty; a listed one holds its own row's description.
    EXPECT_EQ(list.providerDescriptions[2], "");
    // providerDescriptions is indexed by source row, DescriptionAt by position in the list. Row
    // 255 is the last listed name, at position 170, so both must give the same text.
    EXPECT_EQ(list.providerDescriptions[255], "description 255");
    EXPECT_EQ(list.DescriptionAt(static_cast<int>(expected.size()) - 1), "description 255");
}

TEST(ProviderList, SortedWithoutRegardToCaseAndDescriptionFollowsTheName) {
    ProviderList list = FillProviderList([] {
        return std::vector<ado::ProviderInfo>{
            {"beta", "b", 1}, {"Alpha", "a", 1}, {"gamma", "g", 4}, {"ALPHA2", "a2", 1}};
    });
    // Ignoring case, Alpha is a prefix of ALPHA2 and comes first; a byte comparison would put
    // ALPHA2 ahead. The row of type 4 is dropped, and beta, first in the source, keeps its
    // description at position 2.
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Alpha", "ALPHA2", "beta"}));
    EXPECT_EQ(list.DescriptionAt(0), "a");
    EXPECT_EQ(list.DescriptionAt(1), "a2");
    EXPECT_EQ(list.DescriptionAt(2), "b");
    EXPECT_TRUE(FillProviderList([] { return std::vector<ado::ProviderInfo>{}; }).entries.empty());
}

}  // namespace
