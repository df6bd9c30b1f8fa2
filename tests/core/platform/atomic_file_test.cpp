// Files are replaced whole or not at all.
#include "platform/atomic_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/test_support.h"

namespace {

std::size_t FilesIn(const std::filesystem::path& dir) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir),
                                                  std::filesystem::directory_iterator()));
}

TEST(AtomicFile, ReplacesTheTargetWholeAndLeavesNoTemporaryFile) {
    test_support::TempDir dir;
    const std::string path = dir.File("list.LST");
    std::ofstream(path) << "old content that is longer";
    std::string why;
    ASSERT_TRUE(platform::WriteFileAtomically(path, std::string("new\r\n\0x", 7), &why)) << why;
    EXPECT_EQ(test_support::ReadFile(path), std::string("new\r\n\0x", 7));
    EXPECT_EQ(FilesIn(dir.path()), 1u);
    // A piece larger than the write buffer goes through whole.
    const std::string big(3 * 1024 * 1024 + 17, 'b');
    ASSERT_TRUE(platform::WriteFileAtomically(path, big));
    EXPECT_EQ(test_support::ReadFile(path), big);
}

TEST(AtomicFile, AFailureKeepsTheOldFileAndSaysWhy) {
    test_support::TempDir dir;
    const std::string path = dir.File("keep.CNN");
    std::ofstream(path) << "DSN=Sales";
    {
        // Written, then abandoned: the old file stays.
        platform::AtomicFile file(path);
        ASSERT_TRUE(file.Open());
        ASSERT_TRUE(file.Write("DSN=Other"));
    }
    EXPECT_EQ(test_support::ReadFile(path), "DSN=Sales");
    EXPECT_EQ(FilesIn(dir.path()), 1u);

    // A folder that is not there (root may write anywhere, so no permission trick).
    const std::string missing = dir.File("no/such/folder/x.TBL");
    std::string why;
    EXPECT_FALSE(platform::WriteFileAtomically(missing, "x", &why));
    EXPECT_NE(why.find(dir.File("no/such/folder")), std::string::npos) << why;
    EXPECT_NE(why.find("No such file or directory"), std::string::npos) << why;
}

TEST(AtomicFile, WriteAfterAFailureFailsAndCommitDiscards) {
    test_support::TempDir dir;
    platform::AtomicFile file(dir.File("never"));
    EXPECT_FALSE(file.Write("x"));  // not opened
    EXPECT_FALSE(file.Commit());
    EXPECT_FALSE(std::filesystem::exists(dir.File("never")));
    EXPECT_FALSE(file.Error().empty());
}

}  // namespace
