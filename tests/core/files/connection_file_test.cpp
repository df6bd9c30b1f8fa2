// Connection files: the bytes written and what is read back.
#include "files/connection_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/test_support.h"

namespace {

// Writes connection strings to a temporary folder and compares the raw bytes, then puts raw bytes
// in a file and expects the reader to hand them back. The two sides are not mirror images: the
// writer drops the password pair, while the reader keeps one that is already there.
TEST(ConnectionFile, WrittenWithoutPasswordOrLineEnd) {
    test_support::TempDir dir;
    const std::string path = dir.File("a.cnn");
    ASSERT_TRUE(WriteConnectionFile(path, "DSN=Sales"));
    EXPECT_EQ(test_support::ReadFile(path), "DSN=Sales");
    EXPECT_EQ(test_support::ReadFile(path).size(), 9u);
    ASSERT_TRUE(WriteConnectionFile(path, "DSN=Sales;UID=scott;PWD=tiger;Port=1"));
    EXPECT_EQ(test_support::ReadFile(path), "DSN=Sales;UID=scott;Port=1");
    EXPECT_FALSE(WriteConnectionFile(dir.File("none/a.cnn"), "DSN=Sales"));
}

TEST(ConnectionFile, ReadBackUnchanged) {
    test_support::TempDir dir;
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"password pair", "DSN=Sales;PWD=tiger"},
        {"final line break", "DSN=Sales\r\n"},
    };
    for (const auto& c : cases) {
        std::ofstream(dir.File("c.cnn"), std::ios::binary) << c.bytes;
        // The text set beforehand shows that a successful read replaces the string: for the empty
        // file, "before" has to become "".
        std::string read = "before";
        ASSERT_TRUE(ReadConnectionFile(dir.File("c.cnn"), read)) << c.name;
        EXPECT_EQ(read, c.bytes) << c.name;
    }
    std::string read = "before";
    EXPECT_FALSE(ReadConnectionFile(dir.File("missing.cnn"), read));
    EXPECT_EQ(read, "before");
}

}  // namespace
