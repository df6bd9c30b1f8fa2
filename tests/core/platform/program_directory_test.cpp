// Where the program keeps its files: beside a copy the user may write, else in the user's data
// directory; and where it finds its help book.
#include "platform/program_directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

TEST(ProgramDirectory, TheUserDataDirectoryFollowsXdgDataHomeElseTheHomeFolder) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"/data/me", "/home/me", "/data/me/tarvolent"},
        {"/data/me/", "/home/me", "/data/me/tarvolent"},
        {"", "/home/me", "/home/me/.local/share/tarvolent"},
        {"", "/home/me/", "/home/me/.local/share/tarvolent"},
        // A relative XDG_DATA_HOME is not valid and is ignored.
        {"relative/data", "/home/me", "/home/me/.local/share/tarvolent"},
        {"/", "/home/me", "/tarvolent"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UserDataDirectory(c.xdg, c.home), c.expected) << c.xdg << " | " << c.home;
    }
}

TEST(ProgramDirectory, AWritableExecutableDirectoryStaysAndNothingIsCreated) {
    test_support::TempDir dir;
    const std::string user = dir.File("data/tarvolent");
    EXPECT_EQ(ChooseProgramDirectory(dir.path().string(), user), dir.path().string());
    EXPECT_FALSE(fs::exists(dir.File("data")));
}

TEST(ProgramDirectory, OtherwiseTheUserDataDirectoryIsCreatedPrivateOnFirstUse) {
    test_support::TempDir dir;
    // An executable directory that is not there at all cannot be written by anyone, root
    // included; the case of an installed copy is run for real by the installation test.
    const std::string exe = dir.File("no-such-bin");
    const std::string user = dir.File("home/.local/share/tarvolent");
    EXPECT_EQ(ChooseProgramDirectory(exe, user), user);
    ASSERT_TRUE(fs::is_directory(user));
    for (const std::string& made : {dir.File("home"), dir.File("home/.local"), user}) {
        struct stat st {};
        ASSERT_EQ(::stat(made.c_str(), &st), 0) << made;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << made;
    }
    // The second start finds it and keeps what is in it.
    std::ofstream(user + "/TARVOLENT.INI") << "[SETTINGS]\r\n";
    EXPECT_EQ(ChooseProgramDirectory(exe, user), user);
    EXPECT_EQ(test_support::ReadFile(user + "/TARVOLENT.INI"), "[SETTINGS]\r\n");
}

TEST(ProgramDirectory, AFileInTheWayIsNoDirectory) {
    test_support::TempDir dir;
    std::ofstream(dir.File("plain")) << "x";
    EXPECT_FALSE(IsWritableDirectory(dir.File("plain")));
    EXPECT_FALSE(EnsureDirectory(dir.File("plain/tarvolent")));
    EXPECT_FALSE(EnsureDirectory(""));
    EXPECT_TRUE(IsWritableDirectory(dir.path().string()));
}

TEST(ProgramDirectory, UnwritableForAnOrdinaryUser) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may write any directory";
    test_support::TempDir dir;
    const std::string bin = dir.File("bin");
    fs::create_directory(bin);
    fs::permissions(bin, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(IsWritableDirectory(bin));
    EXPECT_EQ(ChooseProgramDirectory(bin, dir.File("user/tarvolent")), dir.File("user/tarvolent"));
    fs::permissions(bin, fs::perms::owner_all);
}

TEST(ProgramDirectory, TheHelpBookBesideTheExecutableElseWhereItWasInstalled) {
    test_support::TempDir dir;
    const std::string bin = dir.File("usr/bin");
    fs::create_directories(bin);
    // An installed copy: nothing beside the program.
    EXPECT_EQ(HelpBookPath(bin, "../share/tarvolent"), dir.File("usr/share/tarvolent/VONK.HLP"));
    EXPECT_EQ(HelpBookPath(bin, "/opt/tarvolent/share"), "/opt/tarvolent/share/VONK.HLP");
    EXPECT_EQ(HelpBookPath(bin, ""), bin + "/VONK.HLP");
    // A build or a copy in the user's folder: the book beside the program wins.
    std::ofstream(bin + "/VONK.HLP") << "zip";
    EXPECT_EQ(HelpBookPath(bin, "../share/tarvolent"), bin + "/VONK.HLP");
}

}  // namespace
