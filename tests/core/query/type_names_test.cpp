/*
 * Checks the lookup from a type number to its display name, first for the numbers that have one,
 * then for numbers that must fall back to "unknown". The two lists must stay disjoint: a number
 * given a name moves from the second to the first.
 */
#include "query/type_names.h"

#include <gtest/gtest.h>

namespace {

struct TypeCase {
    long type;
    const char* name;
};

TEST(GetTypeName, NamesEveryNumberOfTheTable) {
    const TypeCase cases[] = {
        {0, "Empty"},
        {2, "small integer"},
        {3, "integer"},
        {4, "single"},
        {5, "double"},
        {6, "currency"},
        {7, "date"},
        {8, "string"},
        {9, "dispatch id"},
        {10, "error"},
        {11, "boolean"},
        {12, "variant"},
        {13, "unknown interface"},
        {14, "decimal"},
        {16, "tiny integer"},
        {17, "unsigned tiny integer"},
        {18, "unsigned small integer"},
        {19, "unsigned integer"},
        {20, "big integer"},
        {21, "unsigned big integer"},
        {72, "GUID"},
        {128, "binary"},
        {129, "char"},
        {130, "wide char"},
        {131, "numeric"},
        {132, "user defined"},
        {133, "date"},
        {134, "time"},
        {135, "time"},
        {200, "varchar"},
        {201, "long varchar"},
        {202, "wide varchar"},
        {203, "long wide varchar"},
        {204, "var binary"},
        {205, "long var binary"},
    };
    // The number is printed because names repeat: 7 and 133 are both "date", so the name alone
    // would not tell which row failed.
    for (const auto& c : cases) EXPECT_EQ(GetTypeName(c.type), c.name) << "type " << c.type;
}

TEST(GetTypeName, NumbersOutsideTheTableAreUnknown) {
    // Gaps in the table, numbers past its end, and negative numbers taken as unsigned.
    for (long type :
         {1L, 15L, 22L, 71L, 127L, 136L, 199L, 206L, 999L, -1L, -135L, 4294967296L + 3L}) {
        // The last value keeps 3 in its low 32 bits, so a lookup that cut it to 32 bits would
        // answer "integer".
        EXPECT_EQ(GetTypeName(type), "unknown") << "type " << type;
    }
}

}  // namespace
