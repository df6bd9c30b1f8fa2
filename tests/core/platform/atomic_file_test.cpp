// Files are replaced whole or not at all.
#include "platform/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "files/connection_file.h"
#include "files/ini_profile.h"
#include "files/query_list.h"
#include "files/quick_dsn.h"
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

mode_t ModeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

bool IsLink(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// The writers of the program, each with what a new file of its kind gets.
struct Writer {
    const char* name;
    std::function<bool(const std::string& path)> write;
    mode_t newMode;  // with the umask 022 of the test
};

const std::vector<Writer>& AllWriters() {
    static const std::vector<Writer> writers = {
        {"connection file", [](const std::string& p) { return WriteConnectionFile(p, "DSN=S"); },
         0600},
        {"Quick DSN file", [](const std::string& p) { return WriteConnectionFileText(p, "DSN=Q"); },
         0600},
        {"settings file",
         [](const std::string& p) {
             IniProfile ini(p);
             return ini.WriteString("SETTINGS", "MAX_RECORDS", "5");
         },
         0600},
        {"query list file",
         [](const std::string& p) { return WriteQueryListFile(p, {"select 1"}); }, 0644},
        {"any other file",
         [](const std::string& p) { return platform::WriteFileAtomically(p, "x"); }, 0644},
    };
    return writers;
}

class FileWriters : public ::testing::TestWithParam<Writer> {
  protected:
    void SetUp() override { saved_ = ::umask(022); }
    void TearDown() override { ::umask(saved_); }
    test_support::TempDir dir;

  private:
    mode_t saved_ = 0;
};

TEST_P(FileWriters, KeepTheModeOfTheFileTheyReplace) {
    const std::string fresh = dir.File("fresh");
    ASSERT_TRUE(GetParam().write(fresh));
    EXPECT_EQ(ModeOf(fresh), GetParam().newMode);
    for (mode_t mode : {0600, 0640, 0664, 0400}) {
        const std::string path = dir.File("old" + std::to_string(mode));
        std::ofstream(path) << "[old]\r\n";
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        ASSERT_TRUE(GetParam().write(path)) << mode;
        EXPECT_EQ(ModeOf(path), mode) << GetParam().name;
        EXPECT_NE(test_support::ReadFile(path), "[old]\r\n");
    }
}

// A link stays a link; the file it points to (through a chain, from another folder, or not
// there yet) gets the new content and keeps its mode; nothing is left in either folder.
TEST_P(FileWriters, WriteThroughASymbolicLink) {
    std::filesystem::create_directory(dir.File("real"));
    std::filesystem::create_directory(dir.File("links"));
    const std::string target = dir.File("real/target");
    std::ofstream(target) << "[old]\r\n";
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    const std::string link = dir.File("links/link");
    const std::string chain = dir.File("links/chain");
    ASSERT_EQ(::symlink("../real/target", link.c_str()), 0);
    ASSERT_EQ(::symlink("link", chain.c_str()), 0);
    for (const std::string& path : {link, chain}) {
        std::ofstream(target) << "[old]\r\n";
        ASSERT_TRUE(GetParam().write(path)) << path;
        EXPECT_TRUE(IsLink(link));
        EXPECT_TRUE(IsLink(chain));
        EXPECT_NE(test_support::ReadFile(target), "[old]\r\n") << path;
        EXPECT_EQ(ModeOf(target), 0600);
    }
    EXPECT_EQ(FilesIn(dir.path() / "real"), 1u);
    EXPECT_EQ(FilesIn(dir.path() / "links"), 2u);

    // A link to a file not there yet makes that file, with the mode of a new one.
    const std::string dangling = dir.File("links/dangling");
    ASSERT_EQ(::symlink("../real/new", dangling.c_str()), 0);
    ASSERT_TRUE(GetParam().write(dangling));
    EXPECT_TRUE(IsLink(dangling));
    EXPECT_EQ(ModeOf(dir.File("real/new")), GetParam().newMode);
}

INSTANTIATE_TEST_SUITE_P(EveryWriter, FileWriters, ::testing::ValuesIn(AllWriters()),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

}  // namespace
