#include "files/settings.h"

#include <cctype>
#include <climits>

#include "files/ini_profile.h"
#include "platform/text_compare.h"

namespace {

constexpr std::size_t kSignificantCharacters = 9;

std::string Read(const IniProfile& ini, const char* key, const char* fallback) {
    return SignificantValue(ini.GetString(kSettingsSection, key, fallback));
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
        if (++characters > kSignificantCharacters) break;
        i = next;
    }
    return std::string(value.substr(0, i));
}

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
    return 3;
}

Settings ReadSettings(const IniProfile& ini) {
    Settings s;
    s.autoLoad = FlagOfTrueFalse(Read(ini, "AUTO_LOAD", "TRUE"));
    s.autoSave = FlagOfTrueFalse(Read(ini, "AUTO_SAVE", "TRUE"));
    s.autoExecute = FlagOfTrueFalse(Read(ini, "AUTO_EXECUTE", "TRUE"));
    s.maxRecords = LeadingNumber(Read(ini, "MAX_RECORDS", "70"));
    s.maxDataLength = LeadingNumber(Read(ini, "MAX_DATA_LENGTH", "40"));
    s.outputDevice = OutputDeviceOf(Read(ini, "OUTPUT_DEVICE", "LIST"));
    s.autoShowText = FlagOfYesNo(Read(ini, "AUTO_SHOW_TEXT", "YES"));
    s.displayErrors = FlagOfYesNo(Read(ini, "DISPLAY_ERRORS", "YES"));
    s.fontType = FontTypeOf(Read(ini, "FONT_TYPE", "FIX"));
    return s;
}

void ReadLimits(const IniProfile& ini, int& maxRecords, int& maxDataLength) {
    maxRecords = LeadingNumber(Read(ini, "MAX_RECORDS", "70"));
    maxDataLength = LeadingNumber(Read(ini, "MAX_DATA_LENGTH", "40"));
}

bool WriteSettings(IniProfile& ini, const Settings& s) {
    auto trueFalse = [](int flag) { return flag != 0 ? "TRUE" : "FALSE"; };
    auto yesNo = [](int flag) { return flag == 1 ? "YES" : "NO"; };
    bool ok = true;
    ok &= ini.WriteString(kSettingsSection, "AUTO_LOAD", trueFalse(s.autoLoad));
    ok &= ini.WriteString(kSettingsSection, "AUTO_SAVE", trueFalse(s.autoSave));
    ok &= ini.WriteString(kSettingsSection, "AUTO_EXECUTE", trueFalse(s.autoExecute));
    ok &= ini.WriteString(kSettingsSection, "MAX_RECORDS", std::to_string(s.maxRecords));
    ok &= ini.WriteString(kSettingsSection, "MAX_DATA_LENGTH", std::to_string(s.maxDataLength));
    static const char* const devices[] = {"LIST", "TEXT", "FILE"};
    if (s.outputDevice >= 1 && s.outputDevice <= 3)
        ok &= ini.WriteString(kSettingsSection, "OUTPUT_DEVICE", devices[s.outputDevice - 1]);
    ok &= ini.WriteString(kSettingsSection, "AUTO_SHOW_TEXT", yesNo(s.autoShowText));
    ok &= ini.WriteString(kSettingsSection, "DISPLAY_ERRORS", yesNo(s.displayErrors));
    ok &= ini.WriteString(kSettingsSection, "FONT_TYPE", s.fontType == 1 ? "FIX" : "VAR");
    return ok;
}
