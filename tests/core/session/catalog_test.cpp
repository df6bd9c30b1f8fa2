// Which schema rows the table tree shows.
#include "session/catalog.h"

#include <gtest/gtest.h>

TEST(TableFilter, OnlyTablesInAnyCase) {
    struct Case {
        const char* type;
        bool table;
    };
    for (const Case& c : {Case{"TABLE", true}, Case{"table", true}, Case{"Table", true},
                          Case{"VIEW", false}, Case{"SYSTEM TABLE", false}, Case{"", false},
                          Case{"TABLES", false}, Case{"SYNONYM", false}}) {
        EXPECT_EQ(IsTableType(c.type), c.table) << c.type;
    }
}
