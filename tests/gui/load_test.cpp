// The table tree under load: 10,000 tables fill it, the fill time printed ("load: ..." line).
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "gui_test_support.h"

namespace gui_test {
namespace {

class TreeLoad : public MainWindowTest {};

TEST_F(TreeLoad, TenThousandTablesFillTheTree) {
    const std::string path = dir_->File("many.db");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    std::string sql = "BEGIN;";
    for (int i = 0; i < 10000; ++i) sql += "CREATE TABLE t" + std::to_string(i) + "(a, b);";
    sql += "COMMIT;";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    ConnectSqlite("many.db");
    const auto start = std::chrono::steady_clock::now();
    frame_->FillTableTree();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Pump();
    const auto tables = TreeTables();
    std::printf("load: table tree: 10000 tables filled in %.2f s\n", seconds);
    ASSERT_EQ(tables.size(), 10000u);
    EXPECT_NE(std::find(tables.begin(), tables.end(), "t0"), tables.end());
    EXPECT_NE(std::find(tables.begin(), tables.end(), "t9999"), tables.end());
}

}  // namespace
}  // namespace gui_test
