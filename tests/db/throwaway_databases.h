// What the SQL file tests on PostgreSQL share: the test server's psql, throwaway databases made
// for a case and dropped after it, and the count of a client's failing statements.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace db_test {

// Runs a shell command; its exit status.
inline int Shell(const std::string& command) { return std::system(command.c_str()); }

inline std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// Lines of a client's error output that report a failing statement.
inline int ErrorLines(const std::string& text) {
    int count = 0;
    for (std::size_t at = text.find("ERROR:"); at != std::string::npos;
         at = text.find("ERROR:", at + 1)) {
        ++count;
    }
    return count;
}

// A case on the test servers' PostgreSQL with databases of its own, dropped at its end.
class ThrowawayDatabases : public ::testing::Test {
  protected:
    void SetUp() override {
        REQUIRE_TEST_SERVERS();
        bin_ = test_support::Env("TARVOLENT_PG_BIN");
        conninfo_ = test_support::Env("TARVOLENT_PG_CONNINFO");
    }
    void TearDown() override {
        for (const std::string& name : databases_) {
            Shell(Psql("tarvolent_test") + " -c " +
                  Quoted("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)") + " > /dev/null");
        }
    }

    std::string Psql(const std::string& database) const {
        return bin_ + "/psql -X -q -d " + Quoted(conninfo_ + " dbname=" + database);
    }
    // The program's connection string of `database`.
    std::string Connection(const std::string& database) const {
        return "Provider=PostgreSQL;Data Source={" + conninfo_ + " dbname=" + database + "};";
    }
    // A new, empty database, named from `stem`.
    std::string NewDatabase(const std::string& stem) {
        const std::string name = test_support::UniqueName(stem);
        EXPECT_EQ(Shell(Psql("tarvolent_test") + " -c " + Quoted("CREATE DATABASE " + name) +
                        " > /dev/null"),
                  0);
        databases_.push_back(name);
        return name;
    }

    std::string bin_;
    std::string conninfo_;

  private:
    std::vector<std::string> databases_;
};

}  // namespace db_test
