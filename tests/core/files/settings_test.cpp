// The read rules of the nine settings and the written section.
#include "files/settings.h"

#include <gtest/gtest.h>

#include <fstream>

#include "files/ini_profile.h"
#include "support/test_support.h"

namespace {

// Checks how the nine settings pass between the [SETTINGS] section of an INI file and a Settings
// value. On the read side, SignificantValue first shortens a text, then a rule for each kind of
// setting turns it into a number; a missing file gives the defaults, while a key present but empty
// goes through the rules. The write side compares the file byte for byte and reads it back through
// the same profile.
Settings ReadFrom(const test_support::TempDir& dir, const std::string& section) {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read below. Opening it truncates, so a second call in the same folder
    // starts afresh.
    std::ofstream(dir.File("TARVOLENT.INI"), std::ios::binary) << "[SETTINGS]\r\n" << section;
    return Settings::Read(IniProfile(dir.File("TARVOLENT.INI")));
}

TEST(SettingsRead, NoFileGivesTheDefaults) {
    test_support::TempDir dir;
    const Settings s = Settings::Read(IniProfile(GetIniFilePath(dir.path().string())));
    EXPECT_EQ(GetIniFilePath("/opt/t"), "/opt/t/TARVOLENT.INI");
    EXPECT_EQ(s.autoLoad, 1);
    EXPECT_EQ(s.autoSave, 1);
    EXPECT_EQ(s.autoExecute, 1);
    EXPECT_EQ(s.maxRecords, 70);
    EXPECT_EQ(s.maxDataLength, 40);
    EXPECT_EQ(s.outputDevice, 1);
    EXPECT_EQ(s.autoShowText, 1);
    EXPECT_EQ(s.displayErrors, 1);
    EXPECT_EQ(s.fontType, 1);
}

TEST(SettingsRead, RulesOfEachKind) {
    // Each text is put through all five rules, so a row also shows what a word meant for another
    // setting gives: YES is on for yesNo but off for trueFalse, and a device other than LIST or
    // TEXT is 3.
    struct Case {
        const char* value;
        int trueFalse, yesNo, number, device, font;
    };
    const Case cases[] = {
        {"TRUE", 1, 0, 0, 3, 0},
        {"true", 1, 0, 0, 3, 0},
        {"1", 0, 0, 1, 3, 0},
        {"YES", 0, 1, 0, 3, 0},
        {"yes", 0, 1, 0, 3, 0},
        {"", 0, 0, 0, 3, 0},
        {"LIST", 0, 0, 0, 1, 0},
        {"text", 0, 0, 0, 2, 0},
        {"FILE", 0, 0, 0, 3, 0},
        {"SCREEN", 0, 0, 0, 3, 0},
        {"fix", 0, 0, 0, 3, 1},
        {"VAR", 0, 0, 0, 3, 0},
        {"12abc", 0, 0, 12, 3, 0},
        {"abc", 0, 0, 0, 3, 0},
        {"-5", 0, 0, -5, 3, 0},
        {"+7x", 0, 0, 7, 3, 0},
        {"TRUEX", 0, 0, 0, 3, 0},
        // Ten digits: only nine take part.
        {"1234567890", 0, 0, 123456789, 3, 0},
        {"LISTLISTL", 0, 0, 0, 3, 0},
    };
    for (const Case& c : cases) {
        // The cut comes first, so 1234567890 reaches LeadingNumber as 123456789. Words must match
        // whole: LISTLISTL is not LIST.
        const std::string v = SignificantValue(c.value);
        EXPECT_EQ(FlagOfTrueFalse(v), c.trueFalse) << c.value;
        EXPECT_EQ(FlagOfYesNo(v), c.yesNo) << c.value;
        // Takes an optional sign and the digits up to the first other character: +7x gives 7, and
        // abc, without digits, gives 0.
        EXPECT_EQ(LeadingNumber(v), c.number) << c.value;
        EXPECT_EQ(OutputDeviceOf(v), c.device) << c.value;
        EXPECT_EQ(FontTypeOf(v), c.font) << c.value;
    }
    EXPECT_EQ(SignificantValue("TRUE12345678"), "TRUE12345");
    // A character of several bytes counts once and is never cut.
    EXPECT_EQ(SignificantValue("ééééééééééé"), "ééééééééé");
    // Called without the cut, since nine digits always fit an int. Longer numbers stop at the int
    // limits instead of wrapping round.
    EXPECT_EQ(LeadingNumber("99999999999999999999"), 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int, so the plain negative
    // literal would have a wider type.
    EXPECT_EQ(LeadingNumber("-99999999999999999999"), -2147483647 - 1);
}

TEST(SettingsRead, FromTheFile) {
    test_support::TempDir dir;
    Settings s =
        ReadFrom(dir,
                 "AUTO_LOAD=true\r\nAUTO_SAVE=1\r\nAUTO_EXECUTE=YES\r\nMAX_RECORDS=12abc\r\n"
                 "MAX_DATA_LENGTH=1234567890\r\nOUTPUT_DEVICE=text\r\nAUTO_SHOW_TEXT=no\r\n"
                 "DISPLAY_ERRORS=Yes\r\nFONT_TYPE=var\r\n");
    EXPECT_EQ(s.autoLoad, 1);
    // 1 and YES leave these two flags off, because they are read by the TRUE rule; the YES rule
    // serves autoShowText and displayErrors.
    EXPECT_EQ(s.autoSave, 0);
    EXPECT_EQ(s.autoExecute, 0);
    EXPECT_EQ(s.maxRecords, 12);
    EXPECT_EQ(s.maxDataLength, 123456789);
    EXPECT_EQ(s.outputDevice, 2);
    EXPECT_EQ(s.autoShowText, 0);
    EXPECT_EQ(s.displayErrors, 1);
    EXPECT_EQ(s.fontType, 0);
    // Keys present with empty values are not missing.
    s = ReadFrom(dir,
                 "AUTO_LOAD=\r\nAUTO_SAVE=\r\nAUTO_EXECUTE=\r\nMAX_RECORDS=\r\nMAX_DATA_LENGTH=\r\n"
                 "OUTPUT_DEVICE=\r\nAUTO_SHOW_TEXT=\r\nDISPLAY_ERRORS=\r\nFONT_TYPE=\r\n");
    EXPECT_EQ(s.autoLoad + s.autoSave + s.autoExecute + s.autoShowText + s.displayErrors, 0);
    // Zero here, not the default of 70, because the key exists. In the same way the empty device
    // gives 3, not the default 1.
    EXPECT_EQ(s.maxRecords, 0);
    EXPECT_EQ(s.maxDataLength, 0);
    EXPECT_EQ(s.outputDevice, 3);
    EXPECT_EQ(s.fontType, 0);
    const SettingsLimits limits = SettingsLimits::Read(IniProfile(dir.File("TARVOLENT.INI")));
    EXPECT_EQ(limits.maxRecords, 0);
    EXPECT_EQ(limits.maxDataLength, 0);
}

TEST(SettingsWrite, AllNineKeysInTheirWrittenForms) {
    test_support::TempDir dir;
    const std::string path = dir.File("TARVOLENT.INI");
    // Starts with a foreign section and two keys holding junk, to show that the write keeps the
    // first and replaces the values of the others.
    std::ofstream(path, std::ios::binary)
        << "[CONNECTION_LIST_MAP]\r\nDSN$Sales=/q/a.LST\r\n[SETTINGS]\r\nMAX_RECORDS=junk\r\n"
           "AUTO_LOAD=maybe\r\n";
    IniProfile ini(path);
    // Fields not assigned below keep their defaults, which is why AUTO_EXECUTE=TRUE and
    // DISPLAY_ERRORS=YES are expected.
    Settings s;
    s.autoLoad = 7;  // any non-zero value is on
    s.autoSave = 0;
    s.maxRecords = 0;
    s.maxDataLength = -3;
    s.outputDevice = 3;
    s.autoShowText = 0;
    s.fontType = 0;
    ASSERT_TRUE(s.Write(ini));
    // MAX_RECORDS and AUTO_LOAD keep their places in the file, and the keys that were missing
    // follow them.
    EXPECT_EQ(test_support::ReadFile(path),
              "[CONNECTION_LIST_MAP]\r\nDSN$Sales=/q/a.LST\r\n[SETTINGS]\r\nMAX_RECORDS=0\r\n"
              "AUTO_LOAD=TRUE\r\nAUTO_SAVE=FALSE\r\nAUTO_EXECUTE=TRUE\r\nMAX_DATA_LENGTH=-3\r\n"
              "OUTPUT_DEVICE=FILE\r\nAUTO_SHOW_TEXT=NO\r\nDISPLAY_ERRORS=YES\r\nFONT_TYPE=VAR\r\n");
    // Reading back gives the same values (flags as 0 or 1).
    const Settings back = Settings::Read(ini);
    // The 7 set above went out as TRUE, so it comes back as 1.
    EXPECT_EQ(back.autoLoad, 1);
    EXPECT_EQ(back.maxDataLength, -3);
    EXPECT_EQ(back.outputDevice, 3);
    // An output device outside 1..3 writes no key of its own.
    test_support::TempDir other;
    // A new file is needed: the first one already holds OUTPUT_DEVICE=FILE from the write above.
    IniProfile fresh(other.File("TARVOLENT.INI"));
    s.outputDevice = 9;
    ASSERT_TRUE(s.Write(fresh));
    EXPECT_EQ(test_support::ReadFile(other.File("TARVOLENT.INI")).find("OUTPUT_DEVICE"),
              std::string::npos);
    // A directory that is not there: the write fails, nothing crashes.
    IniProfile nowhere(dir.File("gone/TARVOLENT.INI"));
    EXPECT_FALSE(s.Write(nowhere));
}

TEST(SettingsDialogLimits, TextsGoOutAsDigitsAndComeBackByTheNumberRule) {
    EXPECT_EQ(LimitText(70), "70");
    EXPECT_EQ(LimitText(-3), "-3");
    // Leading zeros do not make a number octal: 0070 is 70.
    const std::pair<const char*, int> cases[] = {{"", 0},    {"12", 12},   {"12abc", 12},
                                                 {"abc", 0}, {"0070", 70}, {"9999", 9999}};
    for (auto [text, limit] : cases) EXPECT_EQ(LimitOfText(text), limit) << text;
}

}  // namespace
