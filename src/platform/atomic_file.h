// Every file the program writes goes to a new file of its own beside the target and replaces
// the target in one rename when it is complete, so that a failed or interrupted write (a full
// disk, a read-only folder, a crash) never leaves a truncated file: the old file stays whole.
// The new file keeps the mode of the one it replaces, and a symbolic link is written through:
// the file it points to is replaced (the temporary file lies beside that one), the link stays.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// What a new file holds decides its mode: connection data (connection files, the INI file with
// its list map) is the user's alone (0600); anything else gets the mode the umask leaves.
enum class FileContent { Plain, ConnectionData };

// The file a path names once every symbolic link on its last part is followed (relative links
// from the folder that holds them); the path itself when it is no link.
std::string FinalTarget(const std::string& path);

class AtomicFile {
  public:
    // Nothing is created until Open.
    explicit AtomicFile(std::string path, FileContent content = FileContent::Plain);
    // Discards an uncommitted write: the temporary file goes, the target is untouched.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file beside the target (exclusively; with the target's mode, or
    // the new file's).
    // Each step returns false on failure, with Error() saying why.
    bool Open();
    bool Write(const char* data, std::size_t size);
    bool Write(std::string_view text) { return Write(text.data(), text.size()); }
    // Flushes, closes and renames the temporary file over the target.
    bool Commit();
    void Discard();

    const std::string& Path() const { return path_; }
    // The path and the system's reason of the first failure: "cannot write /d/f: No space left
    // on device". Empty while nothing has failed.
    const std::string& Error() const { return error_; }
    // The errno of the first failure, 0 while nothing has failed.
    int ErrorNumber() const { return errno_; }

  private:
    bool Fail(const std::string& what);
    bool Flush();

    std::string path_;
    FileContent content_;
    std::string target_;
    std::string tempPath_;
    int fd_ = -1;
    std::string buffer_;
    std::string error_;
    int errno_ = 0;
};

// The whole of `bytes` as the new content of `path`, through an AtomicFile. On failure the
// result is false and `why`, when given, holds AtomicFile::Error().
bool WriteFileAtomically(const std::string& path, std::string_view bytes,
                         std::string* why = nullptr, FileContent content = FileContent::Plain);

}  // namespace platform
