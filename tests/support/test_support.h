// What the tests share: temporary directories and the test servers' coordinates.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace test_support {

// A directory of its own for one test, removed at the end.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

// Waits until `done` holds, looking again every millisecond, for a state that no event announces
// (a count of the system's threads, a worker's counter, a lock that another process takes).
// False once `bound` has passed: give a bound that only a fault reaches.
bool PollUntil(const std::function<bool()>& done,
               std::chrono::milliseconds bound = std::chrono::seconds(30));

// The value of an environment variable that the test server script sets; empty when unset.
std::string Env(const char* name);

// True when the test servers are there. Without them a database test skips outside CI and
// fails in CI, where the servers must always run.
bool HaveServers();

// A name no other test process uses at the same time, for tables on the shared servers.
std::string UniqueName(const std::string& stem);

// Reads a whole file as bytes.
std::string ReadFile(const std::string& path);

// Runs a program (found on PATH) with `args`, without a shell; its standard output goes to
// `out`. Returns its exit status, -1 when it did not run or end normally.
int RunProgram(const std::vector<std::string>& args, std::string& out);

// A role of its own on the test server that logs in with `password` over TCP, with the rights
// on the public schema; dropped with everything it owns at the end.
class PgRole {
  public:
    PgRole(const std::string& stem, std::string password);
    ~PgRole();
    PgRole(const PgRole&) = delete;
    PgRole& operator=(const PgRole&) = delete;
    const std::string& Name() const { return name_; }
    const std::string& Password() const { return password_; }

  private:
    std::string name_;
    std::string password_;
};

}  // namespace test_support

#define REQUIRE_TEST_SERVERS()                                                           \
    do {                                                                                 \
        if (!::test_support::HaveServers()) {                                            \
            if (::test_support::Env("CI").empty()) GTEST_SKIP() << "no test servers";    \
            FAIL() << "the database servers of scripts/test-servers.sh are not running"; \
        }                                                                                \
    } while (0)
