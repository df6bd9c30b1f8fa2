/*
 * Opens a new SQLite file through the ado layer and runs one query, as a quick check that
 * connection, statement and value conversion work together.
 */
#include <gtest/gtest.h>
#include "session/ado.h"
#include "support/test_support.h"
TEST(Smoke, SqliteOpens) {
    test_support::TempDir dir;
    auto c = ado::Connection::Create();
    c->Open("Provider=SQLite;Data Source=" + dir.File("a.db") + ";", "", "");
    // sqlite_master can be queried even in an empty database, so no table has to be created first.
    auto rs = c->Execute("SELECT 1+1, count(*) FROM sqlite_master", nullptr, -1);
    EXPECT_FALSE(rs->IsEOF());
    EXPECT_EQ(rs->GetFields().Item(0L).Value().ToText(), "2");
}
