// The INI reader and writer: lookups without regard to case, the first of duplicates, bad
// lines, and writes that keep everything else of the file.
#include "files/ini_profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/test_support.h"

namespace {

void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(IniRead, ValuesByTheRulesOfTheFile) {
    const std::string text =
        "; a comment\r\n"
        "loose=line before any section\r\n"
        "[Settings]\r\n"
        "Auto_Load = true \r\n"
        "EMPTY=\r\n"
        "no equals sign here\r\n"
        "DUP=first\r\n"
        "dup=second\r\n"
        "[other]\n"
        "KEY=other section\n"
        "[SETTINGS]\n"
        "LATE=in a duplicate section\n"
        "[bin]\r\n"
        "B=\x01\x02\xff\r\n";
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"SETTINGS", "AUTO_LOAD", "true"},   // case of section and key ignored, blanks cut
        {"settings", "empty", ""},           // present but empty: not the default
        {"SETTINGS", "MISSING", "default"},  // missing key
        {"NOWHERE", "KEY", "default"},       // missing section
        {"SETTINGS", "DUP", "first"},        // the first key wins
        {"SETTINGS", "LATE", "default"},     // the first section wins
        {"OTHER", "key", "other section"},   // LF line ends
        {"SETTINGS", "no equals sign here", "default"},
        {"", "loose", "default"},  // lines before any section belong to none
        {"bin", "B", "\x01\x02\xff"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IniValueOf(text, c.section, c.key, "default"), c.expected)
            << c.section << "/" << c.key;
    }
    EXPECT_EQ(IniValueOf("", "S", "K", "d"), "d");
    EXPECT_EQ(IniValueOf("just text, no sections at all", "S", "K", "d"), "d");
    const std::string longLine = "[S]\r\nK=" + std::string(100000, 'x');
    EXPECT_EQ(IniValueOf(longLine, "S", "K", "d").size(), 100000u);
}

TEST(IniWrite, KeepsEveryOtherLineAndItsLineEnds) {
    const std::string text =
        "; comment first\r\n"
        "[A]\r\n"
        "One=1\r\n"
        "\r\n"
        "[SETTINGS]\r\n"
        "Max_Records=70\r\n"
        "; note\r\n"
        "FONT_TYPE=FIX\r\n"
        "\r\n"
        "[Z]\r\n"
        "Last=z";
    // An existing key changes in place with its own spelling.
    EXPECT_EQ(IniTextWithValue(text, "settings", "MAX_RECORDS", "5"),
              "; comment first\r\n[A]\r\nOne=1\r\n\r\n[SETTINGS]\r\nMax_Records=5\r\n; note\r\n"
              "FONT_TYPE=FIX\r\n\r\n[Z]\r\nLast=z");
    // A new key goes after the section's last key, before its blank line.
    EXPECT_EQ(IniTextWithValue(text, "SETTINGS", "AUTO_LOAD", "TRUE"),
              "; comment first\r\n[A]\r\nOne=1\r\n\r\n[SETTINGS]\r\nMax_Records=70\r\n; note\r\n"
              "FONT_TYPE=FIX\r\nAUTO_LOAD=TRUE\r\n\r\n[Z]\r\nLast=z");
    // A key of the last section, whose last line has no line end.
    EXPECT_EQ(IniTextWithValue(text, "Z", "New", "n"),
              "; comment first\r\n[A]\r\nOne=1\r\n\r\n[SETTINGS]\r\nMax_Records=70\r\n; note\r\n"
              "FONT_TYPE=FIX\r\n\r\n[Z]\r\nLast=z\r\nNew=n\r\n");
    // A new section at the end; a file with LF line ends keeps LF.
    EXPECT_EQ(IniTextWithValue("[A]\nx=1\n", "B", "y", "2"), "[A]\nx=1\n[B]\ny=2\n");
    EXPECT_EQ(IniTextWithValue("", "B", "y", "2"), "[B]\r\ny=2\r\n");
    // A line break in a key or value cannot start a line of its own; the key is found again.
    const std::string broken = IniTextWithValue("", "M", "DSN$Sales\r\n[SETTINGS]", "a\nb");
    EXPECT_EQ(broken, "[M]\r\nDSN$Sales  [SETTINGS]=a b\r\n");
    EXPECT_EQ(IniValueOf(broken, "M", "DSN$Sales\r\n[SETTINGS]", "d"), "a b");
    EXPECT_EQ(IniValueOf(broken, "SETTINGS", "x", "d"), "d");
    EXPECT_EQ(IniTextWithValue("[M]\r\nDSN$Sales=1\r\n", "M", "DSN$Sales\r\n", "2"),
              "[M]\r\nDSN$Sales=2\r\n");
    // Only the first of duplicate keys changes.
    EXPECT_EQ(IniTextWithValue("[S]\r\nK=1\r\nK=2\r\n", "S", "k", "9"), "[S]\r\nK=9\r\nK=2\r\n");
}

TEST(IniFile, MissingReadOnlyAndUnwritableFiles) {
    test_support::TempDir dir;
    IniProfile ini(dir.File("T.INI"));
    EXPECT_EQ(ini.GetString("S", "K", "d"), "d");
    ASSERT_TRUE(ini.WriteString("S", "K", "v"));
    EXPECT_EQ(test_support::ReadFile(dir.File("T.INI")), "[S]\r\nK=v\r\n");
    ASSERT_TRUE(ini.WriteString("S", "L", "w"));
    EXPECT_EQ(ini.GetString("s", "l", "d"), "w");

    // A program directory that is not there: reads give defaults, writes fail and say why.
    IniProfile missing(dir.File("no/such/dir/T.INI"));
    EXPECT_EQ(missing.GetString("S", "K", "d"), "d");
    EXPECT_FALSE(missing.WriteString("S", "K", "v"));
    EXPECT_NE(missing.Error().find("no/such/dir"), std::string::npos) << missing.Error();

    if (::geteuid() != 0) {
        // A read-only directory: the file stays as it was.
        std::filesystem::create_directory(dir.File("ro"));
        Write(dir.File("ro/T.INI"), "[S]\r\nK=old\r\n");
        ::chmod(dir.File("ro").c_str(), 0555);
        IniProfile readOnly(dir.File("ro/T.INI"));
        EXPECT_FALSE(readOnly.WriteString("S", "K", "new"));
        EXPECT_EQ(readOnly.GetString("S", "K", "d"), "old");
        ::chmod(dir.File("ro").c_str(), 0755);
    }
}

// Two running copies of the program, each saving its own keys at the same moment: every key
// of both is there afterwards, and the file's other lines are kept.
TEST(IniFile, TwoCopiesWritingAtOnceKeepEachOthersKeys) {
    test_support::TempDir dir;
    const std::string path = dir.File("TARVOLENT.INI");
    Write(path, "; kept\r\n[SETTINGS]\r\nMAX_RECORDS=70\r\n");
    constexpr int kKeys = 200;
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    pid_t children[2];
    for (int copy = 0; copy < 2; ++copy) {
        children[copy] = ::fork();
        ASSERT_GE(children[copy], 0);
        if (children[copy] == 0) {
            // Both start writing when the parent says so, not one after the other.
            char byte;
            if (::read(go[0], &byte, 1) != 1) ::_exit(2);
            IniProfile ini(path);
            for (int i = 0; i < kKeys; ++i) {
                const std::string key = "COPY" + std::to_string(copy) + "_" + std::to_string(i);
                if (!ini.WriteString("CONNECTION_LIST_MAP", key, "/lists/" + key)) ::_exit(1);
            }
            ::_exit(0);
        }
    }
    ASSERT_EQ(::write(go[1], "gg", 2), 2);
    ::close(go[0]);
    ::close(go[1]);
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    const IniProfile ini(path);
    int found = 0;
    for (int copy = 0; copy < 2; ++copy) {
        for (int i = 0; i < kKeys; ++i) {
            const std::string key = "COPY" + std::to_string(copy) + "_" + std::to_string(i);
            if (ini.GetString("CONNECTION_LIST_MAP", key, "NULL") == "/lists/" + key) ++found;
        }
    }
    EXPECT_EQ(found, 2 * kKeys);
    EXPECT_EQ(ini.GetString("SETTINGS", "MAX_RECORDS", "d"), "70");
    EXPECT_TRUE(test_support::ReadFile(path).starts_with("; kept\r\n"));
    // Nothing is left beside the file: no temporary file, no lock file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

}  // namespace
