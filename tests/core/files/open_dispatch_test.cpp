// File Open's decision by the extension of the chosen file's name.
#include "files/open_dispatch.h"

#include <gtest/gtest.h>

namespace {

// Checks which action a path leads to, how its extension is cut out, and which actions need an
// open session. The extension comes from the file name alone and is matched without regard to
// case; a name with no known extension falls back to a query list.
TEST(OpenDispatch, ActionOfEachExtension) {
    struct Case {
        const char* path;
        OpenAction action;
    };
    const Case cases[] = {
        {"/d/T.Tbl", OpenAction::TableDefinition},  {"/d/t.tbl", OpenAction::TableDefinition},
        {"/d/a.SQL", OpenAction::SqlFile},          {"/d/a.sql", OpenAction::SqlFile},
        {"/d/c.cnn", OpenAction::ConnectionFile},   {"/d/C.CNN", OpenAction::ConnectionFile},
        {"/d/l.lst", OpenAction::QueryList},        {"/d/l.txt", OpenAction::QueryList},
        {"/d/noext", OpenAction::QueryList},        {"/d.tbl/noext", OpenAction::QueryList},
        {"/d/a.b.cnn", OpenAction::ConnectionFile}, {"/d/trailing.", OpenAction::QueryList},
    };
    for (const Case& c : cases) EXPECT_EQ(OpenActionOf(c.path), c.action) << c.path;
    EXPECT_EQ(FileNameExtension("/d.x/name"), "");
    // The extension comes back in its own spelling, so ignoring case is left to the comparison.
    EXPECT_EQ(FileNameExtension("/d/a.b.Cnn"), "Cnn");
    EXPECT_FALSE(OpenActionNeedsSession(OpenAction::TableDefinition));
    EXPECT_FALSE(OpenActionNeedsSession(OpenAction::ConnectionFile));
    EXPECT_TRUE(OpenActionNeedsSession(OpenAction::SqlFile));
    EXPECT_TRUE(OpenActionNeedsSession(OpenAction::QueryList));
}

}  // namespace
