#include "query/result_presentations.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <system_error>

#include "platform/shell.h"

namespace {

const std::string kSeparatorLine = std::string(kSeparatorLength, '-') + "\r\n";

// Big enough that a million-row result costs few system calls, small enough to stay out of
// the memory figures.
constexpr std::size_t kFlushSize = 256 * 1024;

[[noreturn]] void RaiseErrno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace

// ---- TEXT -----------------------------------------------------------------------------

void CTextPresentation::Start() {
    result_.clear();
    if (showEmptied_) showEmptied_();
}

void CTextPresentation::Column(int /*index*/, const std::string& name) {
    result_ += name;
    result_ += '\t';
}

void CTextPresentation::EndHeader() {
    result_ += "\r\n";
    result_ += kSeparatorLine;
}

void CTextPresentation::RowStart(int /*row*/) { firstCell_ = true; }

void CTextPresentation::Cell(int /*row*/, int /*column*/, const std::string& text) {
    if (!firstCell_) result_ += '\t';
    firstCell_ = false;
    result_ += text;
}

void CTextPresentation::RowEnd() { result_ += "\r\n"; }

// ---- FILE -----------------------------------------------------------------------------

CFilePresentation::CFilePresentation(std::string programDirectory, int autoShowText, IShell* shell)
    : directory_(std::move(programDirectory)),
      path_(directory_ + "/SQL.TXT"),
      autoShowText_(autoShowText),
      shell_(shell) {}

CFilePresentation::~CFilePresentation() { Discard(); }

void CFilePresentation::Discard() {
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

void CFilePresentation::Start() {
    Discard();
    // A name of our own beside SQL.TXT, so the final rename stays on one file system and
    // replaces SQL.TXT in one step. O_EXCL: never write through a file someone else put there.
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[96];
        std::snprintf(name, sizeof name, "/.SQL.TXT.%ld.%08x.tmp", static_cast<long>(::getpid()),
                      static_cast<unsigned>(random()));
        std::string candidate = directory_ + name;
        fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            tempPath_ = std::move(candidate);
            break;
        }
        if (errno != EEXIST) RaiseErrno("cannot create the result file in " + directory_);
    }
    if (fd_ < 0) RaiseErrno("cannot create the result file in " + directory_);
    buffer_.reserve(kFlushSize + 4096);
    firstCell_ = true;
}

void CFilePresentation::Append(const char* data, std::size_t size) {
    if (buffer_.size() + size > kFlushSize) {
        Flush();
        if (size > kFlushSize) {
            // A huge value goes straight through instead of growing the buffer.
            buffer_.assign(data, size);
            Flush();
            return;
        }
    }
    buffer_.append(data, size);
}

void CFilePresentation::Flush() {
    if (fd_ < 0) throw std::system_error(EBADF, std::generic_category(), "result file not open");
    const char* data = buffer_.data();
    std::size_t left = buffer_.size();
    while (left > 0) {
        const ssize_t written = ::write(fd_, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            RaiseErrno("cannot write " + path_);
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    buffer_.clear();
}

void CFilePresentation::Column(int /*index*/, const std::string& name) {
    Append(name);
    Append("\t", 1);
}

void CFilePresentation::EndHeader() {
    Append("\r\n", 2);
    Append(kSeparatorLine);
}

void CFilePresentation::RowStart(int /*row*/) { firstCell_ = true; }

void CFilePresentation::Cell(int /*row*/, int /*column*/, const std::string& text) {
    if (!firstCell_) Append("\t", 1);
    firstCell_ = false;
    Append(text);
}

void CFilePresentation::RowEnd() { Append("\r\n", 2); }

void CFilePresentation::Finish() {
    Append("", 1);  // the zero byte that ends the file
    Flush();
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) RaiseErrno("cannot write " + path_);
    if (::rename(tempPath_.c_str(), path_.c_str()) != 0) RaiseErrno("cannot replace " + path_);
    tempPath_.clear();
    if (autoShowText_ == 1 && shell_ != nullptr) {
        try {
            shell_->OpenFile(path_, directory_);
        } catch (...) {
            // The outcome of the shell's "open" does not change the run's result.
        }
    }
}
