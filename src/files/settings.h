// The nine user settings of section "SETTINGS" of TARVOLENT.INI: how each value is read (its
// first 9 characters, words without regard to case, numbers by their leading digits) and
// written, and where the file lies.
#pragma once

#include <string>
#include <string_view>

class IniProfile;

inline constexpr char kIniFileName[] = "TARVOLENT.INI";
inline constexpr char kSettingsSection[] = "SETTINGS";

// The program directory followed by "/TARVOLENT.INI".
std::string GetIniFilePath(const std::string& programDirectory);

// The one reader and writer of the section: every key name, default and written form is here.
struct Settings {
    int autoLoad = 1;
    int autoSave = 1;
    int autoExecute = 1;
    int maxRecords = 70;
    int maxDataLength = 40;
    int outputDevice = 1;  // OutputDevice: List 1, Text 2, File 3
    int autoShowText = 1;
    int displayErrors = 1;
    int fontType = 1;  // 1 fixed, 0 variable

    // All nine keys, each with its default when missing.
    static Settings Read(const IniProfile& ini);
    // Writes the nine keys in their order; an output device other than 1, 2, 3 writes no
    // OUTPUT_DEVICE key. False when the file could not be written (the caller keeps the values).
    bool Write(IniProfile& ini) const;
};

// The two limits, as the form view reads them itself at its first update: the same keys,
// defaults and rules as Settings::Read.
struct SettingsLimits {
    int maxRecords = 70;
    int maxDataLength = 40;

    static SettingsLimits Read(const IniProfile& ini);
};

// A limit as the Settings dialog shows it, and the dialog's text taken back by the rule of
// the file's numbers (an empty text gives 0).
std::string LimitText(int limit);
int LimitOfText(std::string_view text);

// The part of a value that takes part in the read rules: its first 9 characters (a character
// is never cut in half).
std::string SignificantValue(std::string_view value);
// The leading decimal number: optional blanks and sign, then digits up to the first other
// character; no digits give 0. A number beyond the 32-bit range stops at its limit.
int LeadingNumber(std::string_view text);

// The read rules, each on the value as read (missing keys give their default text).
int FlagOfTrueFalse(std::string_view value);  // 1 exactly for "TRUE"
int FlagOfYesNo(std::string_view value);      // 1 exactly for "YES"
int OutputDeviceOf(std::string_view value);   // LIST 1, TEXT 2, anything else 3
int FontTypeOf(std::string_view value);       // 1 exactly for "FIX"
