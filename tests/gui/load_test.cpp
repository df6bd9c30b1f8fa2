// The window under load: 10,000 tables in the tree and 100,000 history entries, their times
// printed ("load: ..." lines).
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "gui_test_support.h"

namespace gui_test {
namespace {

// Adds nothing to the fixture; it gives these cases a suite name to filter by.
class WindowLoad : public MainWindowTest {};

TEST_F(WindowLoad, TenThousandTablesFillTheTree) {
    const std::string path = dir_->File("many.db");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // One transaction around all the statements: otherwise SQLite would commit each of the 10,000
    // tables separately, which is far slower.
    std::string sql = "BEGIN;";
    for (int i = 0; i < 10000; ++i) sql += "CREATE TABLE t" + std::to_string(i) + "(a, b);";
    sql += "COMMIT;";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    // The same file name leads to the same path in dir_, so the session opens the database just
    // filled.
    ConnectSqlite("many.db");
    const auto start = std::chrono::steady_clock::now();
    frame_->FillTableTree();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Runs after the time is taken, so painting is not part of the printed figure.
    Pump();
    const auto tables = TreeTables();
    std::printf("load: table tree: 10000 tables filled in %.2f s\n", seconds);
    ASSERT_EQ(tables.size(), 10000u);
    // Looks for the first and last names made, wherever they stand in the tree.
    EXPECT_NE(std::find(tables.begin(), tables.end(), "t0"), tables.end());
    EXPECT_NE(std::find(tables.begin(), tables.end(), "t9999"), tables.end());
}

// 100,000 history entries saved to a list file and loaded back into the history list.
TEST_F(WindowLoad, AHundredThousandHistoryEntriesAreSavedAndLoaded) {
    // The number makes each entry different, so a lost or repeated one shows in the comparison.
    std::vector<std::string> entries;
    for (int i = 0; i < 100000; ++i)
        entries.push_back("select " + std::to_string(i) + ", 'a statement of the history' from t");
    frame_->SetHistoryEntries(entries);
    const std::string path = dir_->File("history.LST");
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(frame_->SaveQueryList(path));
    const double saved =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Emptied first, so that the entries compared below can come only from the file.
    frame_->ClearHistory();
    start = std::chrono::steady_clock::now();
    ASSERT_TRUE(frame_->LoadQueryList(path));
    // Inside the measured time, so the load figure includes painting the window; the save figure
    // does not.
    Pump();
    const double loaded =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("load: history: 100000 entries saved in %.2f s, loaded in %.2f s\n", saved, loaded);
    // Both lists are sorted, so the check covers content and count, not order.
    std::sort(entries.begin(), entries.end());
    auto back = frame_->HistoryEntries();
    std::sort(back.begin(), back.end());
    EXPECT_EQ(back, entries);
}

}  // namespace
}  // namespace gui_test
