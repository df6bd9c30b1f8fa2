/*
 * Turns query lists into file text and back, and remembers in the INI file which list belongs to
 * which connection. Writing joins the entries and replaces the file; reading takes the file whole
 * and splits it, leaving the order to SortHistoryEntries. The list map goes through IniProfile,
 * where MapListFile and LookUpMappedListFile must build the same key from a connection string for
 * one to find what the other stored.
 */
#include "files/query_list.h"

#include <algorithm>

#include "ado/connection_secrets.h"
#include "files/ini_profile.h"
#include "platform/atomic_file.h"
#include "platform/input_file.h"
#include "platform/path_helpers.h"
#include "platform/text_compare.h"

namespace {

// The INI reader ends a key at the first "=", so "DSN=a;UID=b" would read back as the key "DSN".
// Written as "DSN$a;UID$b" it stays whole.
std::string DollarKey(std::string_view text) {
    std::string key(text);
    std::replace(key.begin(), key.end(), '=', '$');
    return key;
}

}  // namespace

std::string QueryListText(const std::vector<std::string>& entries) {
    std::size_t size = 0;
    // Two more bytes per entry cover its CR LF; the first entry has none before it, so this is
    // slightly more than needed.
    for (const std::string& e : entries) size += e.size() + 2;
    std::string text;
    text.reserve(size);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) text += "\r\n";
        text += entries[i];
    }
    return text;
}

std::vector<std::string> QueryListEntries(std::string_view text) {
    std::vector<std::string> entries;
    std::size_t start = 0;
    while (true) {
        const std::size_t lf = text.find('\n', start);
        std::size_t end = lf == std::string_view::npos ? text.size() : lf;
        // A CR is dropped only in front of an LF; one at the very end of the text stays in its
        // entry. The test end > start keeps an empty first line from reading before the text.
        if (lf != std::string_view::npos && end > start && text[end - 1] == '\r') --end;
        entries.emplace_back(text.substr(start, end - start));
        // The break comes after the entry is added, so what follows the last LF counts even when
        // empty: "a\r\nb" gives "a" and "b", "a\r\n" gives "a" and "".
        if (lf == std::string_view::npos) break;
        start = lf + 1;
    }
    return entries;
}

// history_order::SortedInsertPosition searches by the same comparison, so a list must be in this
// order before entries are inserted with it.
void SortHistoryEntries(std::vector<std::string>& entries) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const std::string& a, const std::string& b) {
                         return platform::CompareNoCase(a, b) < 0;
                     });
}

bool WriteQueryListFile(const std::string& path, const std::vector<std::string>& entries,
                        std::string* why) {
    return platform::WriteFileAtomically(path, QueryListText(entries), why);
}

// On failure `entries` keeps what it held, since the file is read into a text of its own first.
bool ReadQueryListFile(const std::string& path, std::vector<std::string>& entries, std::string* why,
                       int* number) {
    std::string text;
    if (!platform::ReadRegularFile(path, platform::kListFileCap, text, why, number)) return false;
    entries = QueryListEntries(text);
    return true;
}

bool IsSqlPath(std::string_view path) {
    // Without a dot there is no extension (the helper would give the whole path).
    return path.find('.') != std::string_view::npos &&
           platform::EqualsNoCase(GetExtensionOfPath(path), "SQL");
}

std::string ListPathOfSqlPath(std::string_view path) {
    const std::string base = GetBaseNameOfPath(path);
    // A bare file name stays in the directory it names, the current one.
    if (path.find('/') == std::string_view::npos) return base + ".LST";
    return GetDirectoryOfPath(path) + "/" + base + ".LST";
}

std::string SqlListSavedAsLstText(std::string_view path) {
    return "Only .LST and TXT files can be used for saving session query lists !\nTherefore the "
           "file : " +
           std::string(path) +
           " was not saved as an .SQL file. Instead it has been saved with .LST extension.";
}

std::string SqlListNotLoadedText(std::string_view path) {
    return "file : " + std::string(path) +
           " was not loaded as only .LST files can be loaded as query lists.\n";
}

bool IsNoListFile(std::string_view value) { return platform::EqualsNoCase(value, kNoListFile); }

std::string MakeListMapKey(std::string_view connectionString) {
    return DollarKey(ado::StripPasswordPair(connectionString));
}

std::string LookUpMappedListFile(const IniProfile& ini, std::string_view connectionString) {
    std::string value =
        ini.GetString(kListMapSection, MakeListMapKey(connectionString), kNoListFile);
    const bool hasPassword = ado::HoldsSecret(connectionString);
    // The default and a stored "NULL" look alike here, so both lead to the second lookup. A key
    // present with an empty value does not: the empty text is returned. MapListFile writes only
    // the stripped key.
    if (IsNoListFile(value) && hasPassword)
        value = ini.GetString(kListMapSection, DollarKey(connectionString), kNoListFile);
    return value;
}

bool MapListFile(IniProfile& ini, std::string_view connectionString, std::string_view path) {
    return ini.WriteString(kListMapSection, MakeListMapKey(connectionString), path);
}
