// Every file the program reads goes through here. Only a regular file is read: a folder, a FIFO,
// a device such as /dev/zero or a socket is refused before a byte is read (the open does not
// wait for a FIFO's writer), and so is a file larger than the cap of its kind, also one that
// grows beyond it while it is read. A refusal says which file and why, in the form
// "could not read <path>: <reason>".
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace platform {

// Connection files and the INI file.
inline constexpr std::uint64_t kSmallFileCap = std::uint64_t{1} << 20;
// Table definition files, which Save > All table structures writes at some 100 bytes a table:
// room for the definitions of a database of 100,000 tables.
inline constexpr std::uint64_t kTableDefinitionCap = std::uint64_t{16} << 20;
// Query list files.
inline constexpr std::uint64_t kListFileCap = std::uint64_t{64} << 20;
// SQL files, read in pieces: 4 GiB, or the memory the machine has available when that is less.
std::uint64_t SqlFileCap();

// "could not read <path>: <reason>".
std::string CouldNotReadText(const std::string& path, const std::string& reason);
// The cap as the user reads it: "1 MiB", "64 MiB", "4 GiB", "1500 bytes".
std::string CapText(std::uint64_t cap);

class InputFile {
  public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Opens `path` when it is a regular file of at most `cap` bytes. False with Error() and
    // ErrorNumber() (ENOENT for a missing file, EISDIR for a folder, ENODEV for any other kind
    // of file, EFBIG for one over the cap, or the system's own number).
    bool Open(const std::string& path, std::uint64_t cap);
    // Up to `size` bytes into `data`; `got` is 0 at the end of the file. False on a read
    // error, or when the file has grown beyond its cap.
    bool Read(char* data, std::size_t size, std::size_t& got);
    // Moves the read position as lseek does; the cap counts from the start of the file. -1 on
    // failure.
    std::int64_t Seek(std::int64_t offset, int whence);
    // The rest of the file appended to `bytes`.
    bool ReadAll(std::string& bytes);
    void Close();

    // The size the file had when it was opened.
    std::uint64_t Size() const { return size_; }
    const std::string& Path() const { return path_; }
    // "could not read <path>: <reason>"; empty while nothing has failed.
    const std::string& Error() const { return error_; }
    int ErrorNumber() const { return errno_; }

  private:
    bool Fail(int number, const std::string& reason);

    std::string path_;
    int fd_ = -1;
    std::uint64_t cap_ = 0;
    std::uint64_t size_ = 0;
    std::uint64_t read_ = 0;
    std::string error_;
    int errno_ = 0;
};

// The whole content of a regular file of at most `cap` bytes. On failure `bytes` is left as
// it was, `why` (when given) holds InputFile::Error() and `number` its ErrorNumber().
bool ReadRegularFile(const std::string& path, std::uint64_t cap, std::string& bytes,
                     std::string* why = nullptr, int* number = nullptr);

// A stream over a regular file of at most `cap` bytes, for readers that take a FILE*: null
// when the file is refused (with `why` as above). A read beyond the cap fails (ferror, errno
// EFBIG) instead of going on. It reads and seeks; close it with fclose.
std::FILE* OpenRegularFileStream(const std::string& path, std::uint64_t cap,
                                 std::string* why = nullptr);

}  // namespace platform
