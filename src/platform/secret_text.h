// A password on its way from the field it was typed into to the open of a connection. Its bytes
// live in pages of their own that a core dump leaves out (MADV_DONTDUMP) and that are wiped
// (explicit_bzero) when the text is wiped, changed, or goes; nothing of it is left in the
// freed memory of the program's heap.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

class SecretText {
  public:
    SecretText() = default;
    // A copy of `text`; the caller wipes the place it came from.
    explicit SecretText(std::string_view text) { Assign(text); }
    ~SecretText();
    // A copy is a secret of its own, in pages of its own.
    SecretText(const SecretText& other) { Assign(other.View()); }
    SecretText& operator=(const SecretText& other);
    SecretText(SecretText&& other) noexcept;
    SecretText& operator=(SecretText&& other) noexcept;
    SecretText& operator=(std::string_view text) {
        Assign(text);
        return *this;
    }

    void Assign(std::string_view text);
    void Append(std::string_view text);
    void Append(char c) { Append(std::string_view(&c, 1)); }
    // Wipes the bytes; the text is empty afterwards.
    void Wipe();

    std::string_view View() const { return {data_ ? data_ : "", size_}; }
    // Always ended by a zero byte, for the C interfaces of the drivers.
    const char* c_str() const { return data_ ? data_ : ""; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // Room for `bytes` more without moving the text; for writers that fill data() themselves.
    void Reserve(std::size_t bytes);
    char* data() { return data_; }
    // Sets the length after data() was written (at most the room reserved).
    void Resize(std::size_t size);

  private:
    void Release();

    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;  // bytes mapped, the final zero byte among them
};

// Wipes `size` bytes at `data` so that no compiler leaves the stores out.
void WipeBytes(void* data, std::size_t size);

}  // namespace platform
