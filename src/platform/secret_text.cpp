/*
 * Keeps a text in memory pages mapped for it alone and wipes them before they are given back.
 * Assign and Append get their room from Reserve, which moves the text to a new mapping when it
 * does not fit and lets Release wipe and unmap the old one. Code that fills data() itself calls
 * Reserve before and Resize after. A null data_ stands for an empty text that has no pages yet.
 */
#include "platform/secret_text.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <new>
#include <utility>

namespace platform {

namespace {

std::size_t PageSize() {
    static const std::size_t size = [] {
        const long page = ::sysconf(_SC_PAGESIZE);
        return page > 0 ? static_cast<std::size_t>(page) : std::size_t{4096};
    }();
    return size;
}

// Whole pages, outside the heap and outside core dumps.
char* MapPages(std::size_t bytes) {
    void* pages =
        ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) throw std::bad_alloc();
    // Without the mark the secret would still be wiped on time; a core dump taken meanwhile
    // would hold it, so a system that refuses the mark refuses the secret.
    if (::madvise(pages, bytes, MADV_DONTDUMP) != 0) {
        ::munmap(pages, bytes);
        throw std::bad_alloc();
    }
    return static_cast<char*>(pages);
}

}  // namespace

void WipeBytes(void* data, std::size_t size) {
    if (data != nullptr && size > 0) ::explicit_bzero(data, size);
}

SecretText::~SecretText() { Release(); }

SecretText& SecretText::operator=(const SecretText& other) {
    // Assigning a text to itself must be skipped, since Assign wipes the old bytes before it
    // copies.
    if (this != &other) Assign(other.View());
    return *this;
}

// The pages change hands, so no second copy of the bytes comes into being; `other` is left empty
// and without pages.
SecretText::SecretText(SecretText&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

SecretText& SecretText::operator=(SecretText&& other) noexcept {
    if (this != &other) {
        Release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

void SecretText::Release() {
    if (data_ == nullptr) return;
    // The whole mapping is wiped, not just size_ bytes, since a writer using data() may have gone
    // past the recorded length.
    WipeBytes(data_, capacity_);
    ::munmap(data_, capacity_);
    data_ = nullptr;
    size_ = capacity_ = 0;
}

void SecretText::Reserve(std::size_t bytes) {
    // Strictly less, because one byte is kept for the final zero: with 4096 bytes mapped and 4000
    // used, 95 more fit, while 96 cause a move.
    if (data_ != nullptr && size_ + bytes < capacity_) return;
    const std::size_t page = PageSize();
    const std::size_t need = size_ + bytes + 1;
    // Rounded up to whole pages: with pages of 4096 bytes, a need of 4097 maps 8192.
    const std::size_t capacity = (need + page - 1) / page * page;
    // Mapped before the old pages are touched, so that a bad_alloc leaves the text as it was.
    char* pages = MapPages(capacity);
    if (data_ != nullptr) std::memcpy(pages, data_, size_);
    // Saved because Release sets size_ to 0.
    const std::size_t size = size_;
    Release();
    data_ = pages;
    size_ = size;
    capacity_ = capacity;
}

void SecretText::Resize(std::size_t size) {
    if (data_ == nullptr) Reserve(size);
    if (size >= capacity_) size = capacity_ - 1;
    // When the text gets shorter, the part cut off is wiped at once.
    if (size < size_) WipeBytes(data_ + size, size_ - size);
    size_ = size;
    data_[size_] = '\0';
}

void SecretText::Assign(std::string_view text) {
    if (data_ != nullptr) {
        WipeBytes(data_, size_);
        size_ = 0;
    }
    Append(text);
}

void SecretText::Append(std::string_view text) {
    if (data_ != nullptr && text.data() >= data_ && text.data() < data_ + capacity_) {
        // A piece of this text itself: found again after the move.
        const std::size_t offset = static_cast<std::size_t>(text.data() - data_);
        Reserve(text.size());
        text = std::string_view(data_ + offset, text.size());
    } else {
        Reserve(text.size());
    }
    std::memcpy(data_ + size_, text.data(), text.size());
    size_ += text.size();
    data_[size_] = '\0';
}

void SecretText::Wipe() {
    if (data_ == nullptr) return;
    WipeBytes(data_, size_);
    // The pages stay mapped for the next text. The wiped bytes are zeros, so c_str() is empty as
    // well.
    size_ = 0;
}

}  // namespace platform
