// The DSN list of the Connect dialog.
#include "platform/odbc_sources.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/test_support.h"

namespace {

// The driver manager keeps the system configuration's place for the life of the process, so
// each case runs in a fresh process of its own (a death test in the "threadsafe" style runs
// the test program again) with a private ODBC configuration, and prints the list it got.
class DsnList : public ::testing::Test {
  protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
    void Write(const std::string& name, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(dir.File(name)).parent_path());
        std::ofstream(dir.File(name)) << text;
    }
    // Points the driver manager at `system` (odbcinst.ini and the system odbc.ini) and at the
    // user file `user`.
    void Use(const std::string& system, const std::string& user) {
        Write(system + "/odbcinst.ini",
              "[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=/nonexistent.so\n");
        ::setenv("ODBCSYSINI", dir.File(system).c_str(), 1);
        ::setenv("ODBCINI", dir.File(user).c_str(), 1);
    }
    test_support::TempDir dir;
};

// "name:description,..." of a fill, and whether it succeeded.
std::string Fill(std::vector<DsnEntry>& list) {
    std::string out = FillDsnList(list) ? "ok" : "failed";
    for (const auto& entry : list) out += " " + entry.name + ":" + entry.description;
    return out;
}

// Ends the case's process with `text` on stderr. std::_Exit runs no destructors, so the
// process's own temporary directory is removed first.
[[noreturn]] void Report(const test_support::TempDir& dir, const std::string& text) {
    std::fprintf(stderr, "[%s]\n", text.c_str());
    std::fflush(stderr);
    std::error_code ignored;
    std::filesystem::remove_all(dir.path(), ignored);
    std::_Exit(0);
}

TEST_F(DsnList, UserAndSystemDsnsSortedAndRefilled) {
    Write("odbc.ini", "[zeta]\nDriver=SQLite3\n[Alpha]\nDriver=SQLite3\n");
    Write("sys/odbc.ini", "[beta]\nDriver=SQLite3\n");
    auto run = [this] {
        Use("sys", "odbc.ini");
        std::vector<DsnEntry> list(1, DsnEntry{"stale", ""});
        std::string first = Fill(list);
        // A DSN added while the dialog is open shows at the next fill.
        Write("odbc.ini",
              "[zeta]\nDriver=SQLite3\n[Alpha]\nDriver=SQLite3\n[Gamma]\nDriver=SQLite3\n");
        Report(dir, first + " | " + Fill(list));
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0),
                "\\[ok Alpha:SQLite3 beta:SQLite3 zeta:SQLite3 \\| "
                "ok Alpha:SQLite3 beta:SQLite3 Gamma:SQLite3 zeta:SQLite3\\]");
}

TEST_F(DsnList, NoDsnsGivesAnEmptyList) {
    Write("odbc.ini", "");
    auto run = [this] {
        Use("sys", "odbc.ini");
        std::vector<DsnEntry> list(1, DsnEntry{"stale", ""});
        Report(dir, Fill(list));
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "\\[ok\\]");
}

}  // namespace
