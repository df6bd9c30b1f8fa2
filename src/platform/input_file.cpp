/*
 * Reads regular files under a byte cap, either whole or through a FILE*. Open checks kind and size
 * on the open descriptor, and Read keeps count of what it delivers, so a file that grows later is
 * still stopped at the cap. Errors and refusals in either go through Fail, which closes the
 * descriptor and stores the reason for the caller to fetch. ReadRegularFile and
 * OpenRegularFileStream both build on InputFile; the stream owns its InputFile through a cookie
 * that fclose frees.
 */
#include "platform/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace platform {

namespace {

constexpr std::uint64_t kSqlFileMost = std::uint64_t{4} << 30;

// MemAvailable of the kernel: what can be had without swapping, caches included.
std::uint64_t AvailableMemory() {
    if (std::FILE* meminfo = std::fopen("/proc/meminfo", "re")) {
        char line[256];
        unsigned long long kib = 0;
        bool found = false;
        // Stops at the first line that matches; sscanf returns 1 only once the number itself was
        // read.
        while (!found && std::fgets(line, sizeof line, meminfo) != nullptr)
            found = std::sscanf(line, "MemAvailable: %llu kB", &kib) == 1;
        std::fclose(meminfo);
        // The kernel's kB here is 1024 bytes, so 2048 kB becomes 2097152 bytes.
        if (found) return static_cast<std::uint64_t>(kib) * 1024;
    }
    // Used when /proc/meminfo gives no answer: free memory plus buffers, both counted in units of
    // mem_unit. The page cache is not included.
    struct sysinfo info {};
    if (::sysinfo(&info) == 0)
        return (static_cast<std::uint64_t>(info.freeram) + info.bufferram) * info.mem_unit;
    // With no figure at all, the minimum taken in SqlFileCap comes out as the fixed 4 GiB.
    return kSqlFileMost;
}

// What a FILE* of OpenRegularFileStream reads through.
struct StreamCookie {
    InputFile file;
};

ssize_t StreamRead(void* cookie, char* data, std::size_t size) {
    std::size_t got = 0;
    if (!static_cast<StreamCookie*>(cookie)->file.Read(data, size, got)) {
        // Set again from the stored number, because the close and the text building inside Fail
        // may have changed errno since the read.
        errno = static_cast<StreamCookie*>(cookie)->file.ErrorNumber();
        return -1;
    }
    return static_cast<ssize_t>(got);
}

// The offset comes in through `position`, and the resulting place from the start of the file must
// go back the same way. On failure InputFile::Seek has already set errno.
int StreamSeek(void* cookie, off64_t* position, int whence) {
    const std::int64_t at = static_cast<StreamCookie*>(cookie)->file.Seek(*position, whence);
    if (at < 0) return -1;
    *position = at;
    return 0;
}

// Deleting the cookie runs ~InputFile, which closes the descriptor.
int StreamClose(void* cookie) {
    delete static_cast<StreamCookie*>(cookie);
    return 0;
}

}  // namespace

// With 2 GiB available the cap is 2 GiB, with 16 GiB it is 4 GiB. Memory is measured anew at each
// call, so two calls may differ.
std::uint64_t SqlFileCap() { return std::min(kSqlFileMost, AvailableMemory()); }

std::string CouldNotReadText(const std::string& path, const std::string& reason) {
    return "could not read " + path + ": " + reason;
}

std::string CapText(std::uint64_t cap) {
    constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
    constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
    // A unit is used only when it divides the cap exactly: 1.5 GiB reads "1536 MiB", and one byte
    // more than 1 MiB reads "1048577 bytes".
    if (cap >= kGiB && cap % kGiB == 0) return std::to_string(cap / kGiB) + " GiB";
    if (cap >= kMiB && cap % kMiB == 0) return std::to_string(cap / kMiB) + " MiB";
    return std::to_string(cap) + " bytes";
}

InputFile::~InputFile() { Close(); }

void InputFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    // With -1 here a second Close does nothing, as when the destructor runs after a failure.
    fd_ = -1;
}

// Returns false in every case, so that callers can write `return Fail(...)`. They copy errno
// beforehand, since the close may overwrite it.
bool InputFile::Fail(int number, const std::string& reason) {
    Close();
    errno_ = number;
    error_ = CouldNotReadText(path_, reason);
    return false;
}

bool InputFile::Open(const std::string& path, std::uint64_t cap) {
    Close();
    path_ = path;
    cap_ = cap;
    size_ = read_ = 0;
    error_.clear();
    errno_ = 0;
    // Non-blocking, so that a FIFO without a writer does not hold the open; no terminal
    // becomes ours by being opened.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) {
        const int number = errno;
        return Fail(number, std::strerror(number));
    }
    // The kind is told by the file that is open, not by its name, which may change meanwhile.
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        const int number = errno;
        return Fail(number, std::strerror(number));
    }
    if (S_ISDIR(info.st_mode)) return Fail(EISDIR, "it is a folder, not a file");
    if (!S_ISREG(info.st_mode)) return Fail(ENODEV, "it is not a regular file");
    size_ = static_cast<std::uint64_t>(info.st_size);
    if (size_ > cap_) return Fail(EFBIG, "it is larger than " + CapText(cap_));
    // Non-blocking mode was wanted for the open alone; the reads that follow block as usual, and
    // the other flags are kept.
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int number = errno;
        return Fail(number, std::strerror(number));
    }
    return true;
}

bool InputFile::Read(char* data, std::size_t size, std::size_t& got) {
    got = 0;
    if (fd_ < 0) {
        // The number of an earlier failure is kept: after EFBIG has closed the file, further reads
        // still report EFBIG. EBADF is for a file that is not open though nothing failed.
        if (errno_ == 0) errno_ = EBADF;
        return false;
    }
    // One byte past the cap is asked for, so that a file that grew beyond it is told apart
    // from one that ends there.
    const std::uint64_t room = cap_ - read_ + 1;
    // With a cap of 100 and 90 bytes read, room is 11: if 11 bytes arrive the count is 101 and the
    // file is refused, while 10 are still accepted.
    const std::size_t ask = static_cast<std::size_t>(std::min<std::uint64_t>(size, room));
    while (true) {
        const ssize_t n = ::read(fd_, data, ask);
        // A signal that arrives before any data is no failure, so the read is simply repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int number = errno;
            return Fail(number, std::strerror(number));
        }
        read_ += static_cast<std::uint64_t>(n);
        // `got` is still 0 at this point, so the piece that crossed the cap is not reported as
        // read.
        if (read_ > cap_) return Fail(EFBIG, "it grew larger than " + CapText(cap_));
        got = static_cast<std::size_t>(n);
        return true;
    }
}

std::int64_t InputFile::Seek(std::int64_t offset, int whence) {
    const off_t at = fd_ < 0 ? -1 : ::lseek(fd_, offset, whence);
    if (at < 0) {
        // Unlike a failed Read, a failed Seek leaves the descriptor open and Error() unchanged;
        // only the number is recorded, and errno is set for StreamSeek.
        errno_ = fd_ < 0 ? EBADF : errno;
        errno = errno_;
        return -1;
    }
    // The count follows the position, so bytes read again after a rewind are not counted twice
    // against the cap.
    read_ = static_cast<std::uint64_t>(at);
    return at;
}

bool InputFile::ReadAll(std::string& bytes) {
    constexpr std::size_t kPiece = 256 * 1024;
    // The size at the open is a hint only: a file in /proc says 0, a file may change.
    bytes.reserve(bytes.size() + static_cast<std::size_t>(std::min<std::uint64_t>(size_, cap_)));
    while (true) {
        const std::size_t at = bytes.size();
        // Offers all the reserved space, but at least 256 KiB, so a file that reported size 0 is
        // still read in sizeable pieces.
        const std::size_t room = std::max(kPiece, bytes.capacity() - at);
        bytes.resize(at + room);
        std::size_t got = 0;
        const bool ok = Read(bytes.data() + at, room, got);
        // Cut back to what arrived. After a failure `bytes` therefore keeps its earlier content
        // and the pieces read before it.
        bytes.resize(at + got);
        if (!ok) return false;
        if (got == 0) return true;
    }
}

bool ReadRegularFile(const std::string& path, std::uint64_t cap, std::string& bytes,
                     std::string* why, int* number) {
    InputFile file;
    // Read into a text of its own, so that the caller's `bytes` changes only once the whole file
    // is in.
    std::string text;
    bool ok = file.Open(path, cap);
    try {
        ok = ok && file.ReadAll(text);
    } catch (const std::bad_alloc&) {
        ok = false;
        // The InputFile has recorded no failure in this case, so its Error() would be empty;
        // reason and number are supplied here.
        if (why != nullptr) *why = CouldNotReadText(path, "there is not enough memory");
        if (number != nullptr) *number = ENOMEM;
        return false;
    }
    if (!ok) {
        if (why != nullptr) *why = file.Error();
        if (number != nullptr) *number = file.ErrorNumber();
        return false;
    }
    bytes = std::move(text);
    return true;
}

std::FILE* OpenRegularFileStream(const std::string& path, std::uint64_t cap, std::string* why) {
    // Owned by this function until fopencookie succeeds, and by the stream from then on; both
    // failing paths delete it.
    auto* cookie = new StreamCookie;
    if (!cookie->file.Open(path, cap)) {
        if (why != nullptr) *why = cookie->file.Error();
        errno = cookie->file.ErrorNumber();
        delete cookie;
        return nullptr;
    }
    // The null entry is the write callback, as the stream is for reading only.
    const cookie_io_functions_t functions{StreamRead, nullptr, StreamSeek, StreamClose};
    std::FILE* stream = ::fopencookie(cookie, "r", functions);
    if (stream == nullptr) {
        if (why != nullptr) *why = CouldNotReadText(path, std::strerror(errno));
        delete cookie;
    }
    return stream;
}

}  // namespace platform
