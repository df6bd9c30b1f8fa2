// Every file the program writes goes to a new file of its own beside the target and replaces
// the target in one rename when it is complete, so that a failed or interrupted write (a full
// disk, a read-only folder, a crash) never leaves a truncated file: the old file stays whole.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

class AtomicFile {
  public:
    // Nothing is created until Open.
    explicit AtomicFile(std::string path);
    // Discards an uncommitted write: the temporary file goes, the target is untouched.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file beside the target (exclusively, mode 0666 before the umask).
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
    std::string tempPath_;
    int fd_ = -1;
    std::string buffer_;
    std::string error_;
    int errno_ = 0;
};

// The whole of `bytes` as the new content of `path`, through an AtomicFile. On failure the
// result is false and `why`, when given, holds AtomicFile::Error().
bool WriteFileAtomically(const std::string& path, std::string_view bytes,
                         std::string* why = nullptr);

}  // namespace platform
