#include "platform/atomic_file.h"

#include <fcntl.h>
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

}  // namespace

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)) {}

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
    // A name of our own in the target's folder, so the rename stays on one file system and
    // replaces the target in one step. O_EXCL: never write through a file someone else put
    // there.
    std::string directory = GetDirectoryOfPath(path_);
    if (directory.empty()) directory = path_.starts_with('/') ? "" : ".";
    const std::string name = GetFileNameOfPath(path_);
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[64];
        std::snprintf(suffix, sizeof suffix, ".%ld.%08x.tmp", static_cast<long>(::getpid()),
                      static_cast<unsigned>(random()));
        std::string candidate = directory + "/." + name + suffix;
        fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            tempPath_ = std::move(candidate);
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
    if (ok && ::rename(tempPath_.c_str(), path_.c_str()) != 0) ok = Fail("cannot replace " + path_);
    if (ok) {
        tempPath_.clear();
    } else {
        Discard();
    }
    return ok;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* why) {
    AtomicFile file(path);
    const bool ok = file.Open() && file.Write(bytes) && file.Commit();
    if (!ok && why != nullptr) *why = file.Error();
    return ok;
}

}  // namespace platform
