/*
 * Reads the program's settings from one section of the INI file into flags and numbers, and writes
 * them back as words. Each value read passes through the file-local Read, which supplies the
 * default and shortens the text, and then through a converter such as FlagOfTrueFalse or
 * LeadingNumber. Text that a converter does not know gives a fixed result instead of an error.
 * Each key is written by an INI write of its own.
 */
#include "files/settings.h"

#include <cctype>
#include <climits>

#include "files/ini_profile.h"
#include "platform/text_compare.h"

namespace {

constexpr std::size_t kSignificantCharacters = 9;

// The keys of the section in the order they are read and written, with their defaults.
struct Key {
    const char* name;
    const char* fallback;
};
constexpr Key kAutoLoad{"AUTO_LOAD", "TRUE"};
constexpr Key kAutoSave{"AUTO_SAVE", "TRUE"};
constexpr Key kAutoExecute{"AUTO_EXECUTE", "TRUE"};
constexpr Key kMaxRecords{"MAX_RECORDS", "70"};
constexpr Key kMaxDataLength{"MAX_DATA_LENGTH", "40"};
constexpr Key kOutputDevice{"OUTPUT_DEVICE", "LIST"};
constexpr Key kAutoShowText{"AUTO_SHOW_TEXT", "YES"};
constexpr Key kDisplayErrors{"DISPLAY_ERRORS", "YES"};
constexpr Key kFontType{"FONT_TYPE", "FIX"};

// The default stands in only for a missing key. One present with an empty value reads as empty,
// which makes a flag 0 and a number 0.
std::string Read(const IniProfile& ini, const Key& key) {
    return SignificantValue(ini.GetString(kSettingsSection, key.name, key.fallback));
}

bool Write(IniProfile& ini, const Key& key, std::string_view value) {
    return ini.WriteString(kSettingsSection, key.name, value);
}

}  // namespace

std::string GetIniFilePath(const std::string& programDirectory) {
    return programDirectory + "/" + kIniFileName;
}

std::string SignificantValue(std::string_view value) {
    std::size_t characters = 0;
    std::size_t i = 0;
    while (i < value.size()) {
        // A UTF-8 sequence counts as one character: its continuation bytes follow it.
        std::size_t next = i + 1;
        while (next < value.size() && (static_cast<unsigned char>(value[next]) & 0xC0) == 0x80)
            ++next;
        // The tenth character ends the loop before i moves past it, so "abcdefghij" gives
        // "abcdefghi" and a multibyte character is kept or dropped whole.
        if (++characters > kSignificantCharacters) break;
        i = next;
    }
    return std::string(value.substr(0, i));
}

// Text after the digits is ignored and no digits give 0: " -12ab" gives -12, "abc" gives 0.
int LeadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long n = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        n = n * 10 + (text[i] - '0');
        // Stopping here keeps n far from overflow however many digits follow. 2147483648 itself
        // passes, so that with a minus sign it gives exactly INT_MIN.
        if (n > static_cast<long long>(INT_MAX) + 1) break;
    }
    if (negative) n = -n;
    if (n > INT_MAX) return INT_MAX;
    if (n < INT_MIN) return INT_MIN;
    return static_cast<int>(n);
}

int FlagOfTrueFalse(std::string_view value) {
    return platform::EqualsNoCase(value, "TRUE") ? 1 : 0;
}
int FlagOfYesNo(std::string_view value) { return platform::EqualsNoCase(value, "YES") ? 1 : 0; }
int FontTypeOf(std::string_view value) { return platform::EqualsNoCase(value, "FIX") ? 1 : 0; }

int OutputDeviceOf(std::string_view value) {
    if (platform::EqualsNoCase(value, "LIST")) return 1;
    if (platform::EqualsNoCase(value, "TEXT")) return 2;
    // "FILE" and every unknown word end up here.
    return 3;
}

Settings Settings::Read(const IniProfile& ini) {
    Settings s;
    // The leading "::" reaches the file-local Read; a plain Read would name this member function.
    s.autoLoad = FlagOfTrueFalse(::Read(ini, kAutoLoad));
    s.autoSave = FlagOfTrueFalse(::Read(ini, kAutoSave));
    s.autoExecute = FlagOfTrueFalse(::Read(ini, kAutoExecute));
    const SettingsLimits limits = SettingsLimits::Read(ini);
    s.maxRecords = limits.maxRecords;
    s.maxDataLength = limits.maxDataLength;
    s.outputDevice = OutputDeviceOf(::Read(ini, kOutputDevice));
    s.autoShowText = FlagOfYesNo(::Read(ini, kAutoShowText));
    s.displayErrors = FlagOfYesNo(::Read(ini, kDisplayErrors));
    s.fontType = FontTypeOf(::Read(ini, kFontType));
    return s;
}

SettingsLimits SettingsLimits::Read(const IniProfile& ini) {
    SettingsLimits limits;
    limits.maxRecords = LeadingNumber(::Read(ini, kMaxRecords));
    limits.maxDataLength = LeadingNumber(::Read(ini, kMaxDataLength));
    return limits;
}

bool Settings::Write(IniProfile& ini) const {
    auto trueFalse = [](int flag) { return flag != 0 ? "TRUE" : "FALSE"; };
    auto yesNo = [](int flag) { return flag == 1 ? "YES" : "NO"; };
    // The &= does not short-circuit, so a failed key does not stop the later ones, and false can
    // mean that some keys were saved.
    bool ok = true;
    ok &= ::Write(ini, kAutoLoad, trueFalse(autoLoad));
    ok &= ::Write(ini, kAutoSave, trueFalse(autoSave));
    ok &= ::Write(ini, kAutoExecute, trueFalse(autoExecute));
    ok &= ::Write(ini, kMaxRecords, std::to_string(maxRecords));
    ok &= ::Write(ini, kMaxDataLength, std::to_string(maxDataLength));
    static const char* const devices[] = {"LIST", "TEXT", "FILE"};
    // A number outside 1 to 3 has no word in the array: the key in the file then stays as it is,
    // and the result is not affected.
    if (outputDevice >= 1 && outputDevice <= 3)
        ok &= ::Write(ini, kOutputDevice, devices[outputDevice - 1]);
    ok &= ::Write(ini, kAutoShowText, yesNo(autoShowText));
    ok &= ::Write(ini, kDisplayErrors, yesNo(displayErrors));
    ok &= ::Write(ini, kFontType, fontType == 1 ? "FIX" : "VAR");
    return ok;
}

std::string LimitText(int limit) { return std::to_string(limit); }
// The text is not shortened first, so "9999999999" reaches the clamp and gives INT_MAX.
int LimitOfText(std::string_view text) { return LeadingNumber(text); }
