#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "platform/path_helpers.h"

namespace platform {

namespace {

// Big enough that a large file costs few system calls, small enough to stay out of the
// memory figures.
constexpr std::size_t kFlushSize = 256 * 1024;
// As many links as the system itself follows in one path.
constexpr int kMostLinks = 40;

}  // namespace

std::string FinalTarget(const std::string& path) {
    std::string at = path;
    for (int hop = 0; hop < kMostLinks; ++hop) {
        struct stat info {};
        if (::lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return at;
        std::string link(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(at.c_str(), link.data(), link.size());
        if (n < 0 || static_cast<std::size_t>(n) >= link.size()) return at;
        link.resize(static_cast<std::size_t>(n));
        if (link.starts_with('/')) {
            at = link;
        } else {
            // A relative link is read from the folder that holds it.
            const std::size_t slash = at.rfind('/');
            at = slash == std::string::npos ? link : at.substr(0, slash + 1) + link;
        }
    }
    return at;  // a loop of links: the rename then fails and says so
}

AtomicFile::AtomicFile(std::string path, FileContent content)
    : path_(std::move(path)), content_(content) {}

AtomicFile::~AtomicFile() { Discard(); }

void AtomicFile::Discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!tempPath_.empty()) {
        ::unlink(tempPath_.c_str());
        tempPath_.clear();
    }
    buffer_.clear();
}

bool AtomicFile::Fail(const std::string& what) {
    if (errno_ == 0) {
        errno_ = errno != 0 ? errno : EIO;
        error_ = what + ": " + std::strerror(errno_);
    }
    return false;
}

bool AtomicFile::Open() {
    Discard();
    error_.clear();
    errno_ = 0;
    // A link is written through: the file it points to is replaced, and the link stays.
    target_ = FinalTarget(path_);
    // The new file keeps the mode of the file it replaces; a new one that holds connection
    // data is the user's alone, any other one gets the mode the umask leaves.
    struct stat old {};
    const bool replaces = ::stat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    const mode_t createMode = replaces || content_ == FileContent::ConnectionData ? 0600 : 0666;
    // A name of our own in the target's folder, so the rename stays on one file system and
    // replaces the target in one step. O_EXCL: never write through a file someone else put
    // there.
    std::string directory = GetDirectoryOfPath(target_);
    if (directory.empty()) directory = target_.starts_with('/') ? "" : ".";
    const std::string name = GetFileNameOfPath(target_);
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[64];
        std::snprintf(suffix, sizeof suffix, ".%ld.%08x.tmp", static_cast<long>(::getpid()),
                      static_cast<unsigned>(random()));
        std::string candidate = directory + "/." + name + suffix;
        fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createMode);
        if (fd_ >= 0) {
            tempPath_ = std::move(candidate);
            if (replaces && ::fchmod(fd_, old.st_mode & 07777) != 0) {
                Fail("cannot keep the mode of " + path_);
                Discard();
                return false;
            }
            buffer_.reserve(kFlushSize);
            return true;
        }
        if (errno != EEXIST) break;
    }
    return Fail("cannot create a file in " + (directory.empty() ? "/" : directory));
}

bool AtomicFile::Flush() {
    const char* data = buffer_.data();
    std::size_t left = buffer_.size();
    while (left > 0) {
        const ssize_t written = ::write(fd_, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return Fail("cannot write " + path_);
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    buffer_.clear();
    return true;
}

bool AtomicFile::Write(const char* data, std::size_t size) {
    if (errno_ != 0) return false;
    if (fd_ < 0) {
        errno = EBADF;
        return Fail("cannot write " + path_);
    }
    if (buffer_.size() + size > kFlushSize) {
        if (!Flush()) return false;
        if (size > kFlushSize) {
            // A huge piece goes straight through instead of growing the buffer.
            buffer_.assign(data, size);
            return Flush();
        }
    }
    buffer_.append(data, size);
    return true;
}

bool AtomicFile::Commit() {
    if (errno_ != 0 || fd_ < 0) {
        if (errno_ == 0) errno = EBADF;
        Fail("cannot write " + path_);
        Discard();
        return false;
    }
    bool ok = Flush();
    const int fd = fd_;
    fd_ = -1;
    // A full disk may show only at the close.
    if (::close(fd) != 0 && ok) ok = Fail("cannot write " + path_);
    if (ok && ::rename(tempPath_.c_str(), target_.c_str()) != 0)
        ok = Fail("cannot replace " + path_);
    if (ok) {
        tempPath_.clear();
    } else {
        Discard();
    }
    return ok;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* why,
                         FileContent content) {
    AtomicFile file(path, content);
    const bool ok = file.Open() && file.Write(bytes) && file.Commit();
    if (!ok && why != nullptr) *why = file.Error();
    return ok;
}

}  // namespace platform
