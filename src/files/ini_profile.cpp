#include "files/ini_profile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/input_file.h"
#include "platform/text_compare.h"

namespace {

// One line of the file without its line end, and where it ends.
struct Line {
    std::string_view text;
    std::size_t end;  // offset just past the line end (or the end of the text)
};

std::vector<Line> SplitLines(const std::string& text) {
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t lf = text.find('\n', start);
        std::size_t stop = lf == std::string::npos ? text.size() : lf;
        std::size_t contentEnd = stop;
        if (contentEnd > start && text[contentEnd - 1] == '\r') --contentEnd;
        lines.push_back({std::string_view(text).substr(start, contentEnd - start),
                         lf == std::string::npos ? text.size() : lf + 1});
        start = lf == std::string::npos ? text.size() : lf + 1;
    }
    return lines;
}

std::string_view Trim(std::string_view s) {
    const char* blanks = " \t\r\v\f";
    const std::size_t first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    const std::size_t last = s.find_last_not_of(blanks);
    return s.substr(first, last - first + 1);
}

// "[name]": true with the name; a line that opens a bracket without closing it names a section
// up to its end, as the profile readers of the desktop do.
bool SectionName(std::string_view line, std::string_view& name) {
    line = Trim(line);
    if (line.empty() || line.front() != '[') return false;
    std::size_t close = line.find(']');
    name =
        Trim(line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    return true;
}

bool KeyOf(std::string_view line, std::string_view& key, std::string_view& value) {
    std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#') return false;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return false;
    key = Trim(line.substr(0, eq));
    value = Trim(line.substr(eq + 1));
    return true;  // an empty key is a key: the list map of no session writes one
}

// Where key and section lie in the text: indexes into the lines, -1 when missing.
struct Place {
    int section = -1;    // the section's header line
    int key = -1;        // the key's line
    int lastEntry = -1;  // the section's last line that is neither blank nor a comment
};

Place Find(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
    Place place;
    bool inside = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view name;
        if (SectionName(lines[i].text, name)) {
            if (inside) break;  // the first section of that name is the one that counts
            if (platform::EqualsNoCase(name, section)) {
                inside = true;
                place.section = static_cast<int>(i);
                place.lastEntry = static_cast<int>(i);
            }
            continue;
        }
        if (!inside) continue;
        std::string_view k, v;
        if (KeyOf(lines[i].text, k, v)) {
            place.lastEntry = static_cast<int>(i);
            if (place.key < 0 && platform::EqualsNoCase(k, key)) place.key = static_cast<int>(i);
        } else if (!Trim(lines[i].text).empty() && Trim(lines[i].text).front() != ';' &&
                   Trim(lines[i].text).front() != '#') {
            place.lastEntry = static_cast<int>(i);
        }
    }
    return place;
}

// A key or value is one line: a line break in it (a connection string read from a file may end
// with one) would start a line of its own in the file, so it counts as a blank.
std::string OneLine(std::string_view text) {
    std::string line(text);
    for (char& c : line) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    return line;
}

// The file's text; a missing file reads as empty. False, with why, for a file that is there
// and cannot be read: a folder, a FIFO, a device, one over the cap.
bool ReadText(const std::string& path, std::string& text, std::string& why) {
    int number = 0;
    text.clear();
    if (platform::ReadRegularFile(path, platform::kSmallFileCap, text, &why, &number)) return true;
    if (number == ENOENT) {
        why.clear();
        return true;
    }
    return false;
}

// An exclusive lock on "<path>.lock" for as long as it lives: the INI file itself is replaced
// by every write, so a lock on it would hold the file that is about to go. The lock file goes
// again before the lock is released; a writer that waited on a lock file that went meanwhile
// takes the new one, so that two writers never hold two different files.
class WriteLock {
  public:
    explicit WriteLock(const std::string& path) : lockPath_(path + ".lock") {
        for (int attempt = 0; attempt < 1000; ++attempt) {
            fd_ = ::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd_ < 0) {
                why_ = "cannot lock " + path + ": " + std::strerror(errno);
                return;
            }
            int locked;
            while ((locked = ::flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {
            }
            if (locked != 0) {
                why_ = "cannot lock " + path + ": " + std::strerror(errno);
                Release(false);
                return;
            }
            struct stat held {};
            struct stat named {};
            if (::fstat(fd_, &held) == 0 && ::stat(lockPath_.c_str(), &named) == 0 &&
                held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
                return;
            }
            Release(false);  // the file went while this writer waited: take the one there now
        }
        why_ = "cannot lock " + path + ": the lock file keeps changing";
    }
    ~WriteLock() { Release(true); }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;
    const std::string& Why() const { return why_; }

  private:
    void Release(bool remove) {
        if (fd_ < 0) return;
        if (remove) ::unlink(lockPath_.c_str());
        ::close(fd_);  // closing releases the lock
        fd_ = -1;
    }

    std::string lockPath_;
    int fd_ = -1;
    std::string why_;
};

}  // namespace

std::string IniValueOf(const std::string& text, std::string_view section, std::string_view key,
                       std::string_view fallback) {
    const std::string keyLine = OneLine(key);
    key = Trim(keyLine);
    const std::vector<Line> lines = SplitLines(text);
    const Place place = Find(lines, section, key);
    if (place.key < 0) return std::string(fallback);
    std::string_view k, v;
    KeyOf(lines[static_cast<std::size_t>(place.key)].text, k, v);
    return std::string(v);
}

std::string IniTextWithValue(const std::string& text, std::string_view section,
                             std::string_view key, std::string_view value) {
    const std::string keyLine = OneLine(key);
    key = Trim(keyLine);
    const std::string valueLine = OneLine(value);
    value = valueLine;
    const std::vector<Line> lines = SplitLines(text);
    // New lines end as the file's lines do; a new file takes CR LF.
    const bool lf = !lines.empty() && text.find("\r\n") == std::string::npos;
    const std::string eol = lf ? "\n" : "\r\n";
    const Place place = Find(lines, section, key);
    auto lineStart = [&](int i) { return i == 0 ? 0 : lines[static_cast<std::size_t>(i - 1)].end; };

    if (place.key >= 0) {
        // The key keeps its spelling; only what follows "=" changes.
        const Line& line = lines[static_cast<std::size_t>(place.key)];
        const std::size_t start = lineStart(place.key);
        const std::size_t eq = text.find('=', start);
        const std::size_t contentEnd = start + line.text.size();
        return text.substr(0, eq + 1) + std::string(value) + text.substr(contentEnd);
    }
    const std::string entry = std::string(key) + "=" + std::string(value);
    if (place.section >= 0) {
        const std::size_t at = lines[static_cast<std::size_t>(place.lastEntry)].end;
        std::string before = text.substr(0, at);
        // The last line of a file may have no line end of its own.
        if (!before.empty() && before.back() != '\n') before += eol;
        return before + entry + eol + text.substr(at);
    }
    std::string out = text;
    if (!out.empty() && out.back() != '\n') out += eol;
    out += "[" + std::string(section) + "]" + eol + entry + eol;
    return out;
}

IniProfile::IniProfile(std::string path) : path_(std::move(path)) {}

std::string IniProfile::GetString(std::string_view section, std::string_view key,
                                  std::string_view fallback) const {
    std::string text;
    if (!ReadText(path_, text, readError_)) return std::string(fallback);
    return IniValueOf(text, section, key, fallback);
}

bool IniProfile::WriteString(std::string_view section, std::string_view key,
                             std::string_view value) {
    error_.clear();
    // Another running copy changes its own keys meanwhile: the file is read, changed in this
    // one key and replaced while no other writer is between its read and its rename, so that
    // neither loses the keys of the other.
    WriteLock lock(path_);
    if (!lock.Why().empty()) {
        error_ = lock.Why();
        return false;
    }
    std::string text;
    // One that is there but cannot be read is not replaced, so that nothing of it is lost.
    if (!ReadText(path_, text, error_)) return false;
    return platform::WriteFileAtomically(path_, IniTextWithValue(text, section, key, value),
                                         &error_, platform::FileContent::ConnectionData);
}
