// The program's INI file: read one value of a section and key with a default, write one value.
// Sections and keys are found without regard to letter case; the first of duplicate sections
// or keys is the one that counts. A write changes or adds that one line and keeps every other
// section, key, comment and blank line where it was, with the file's own line ends. Each write
// reads the file anew under a lock, so that copies of the program running at once keep each
// other's keys. The file is read only when it is a regular file of at most 1 MiB.
#pragma once

#include <string>
#include <string_view>

class IniProfile {
  public:
    explicit IniProfile(std::string path);

    const std::string& Path() const { return path_; }

    // The value of `key` in `section`; `fallback` when the file, the section or the key is
    // missing. A key present with an empty value gives the empty text. Blanks around the value
    // are not part of it. A file that is there but cannot be read (a folder, a FIFO, one over
    // 1 MiB) reads as missing, with ReadError() saying why.
    std::string GetString(std::string_view section, std::string_view key,
                          std::string_view fallback) const;

    // Sets `key` in `section` to `value`, adding the key (at the end of its section) or the
    // section (at the end of the file) when missing. The file is replaced in one rename; false
    // when it cannot be written, with Error() saying why.
    bool WriteString(std::string_view section, std::string_view key, std::string_view value);

    const std::string& Error() const { return error_; }
    // "could not read <path>: <reason>" of the last read; empty after a read that worked or
    // found no file.
    const std::string& ReadError() const { return readError_; }

  private:
    std::string path_;
    std::string error_;
    mutable std::string readError_;
};

// The text of an INI file with `key` of `section` set to `value` (see WriteString).
std::string IniTextWithValue(const std::string& text, std::string_view section,
                             std::string_view key, std::string_view value);
// The value of `key` of `section` in the INI text, or `fallback`.
std::string IniValueOf(const std::string& text, std::string_view section, std::string_view key,
                       std::string_view fallback);
