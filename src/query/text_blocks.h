// A growing text kept in blocks of one megabyte: appending never copies what it already holds,
// and the text can be handed on block by block, each block freed as soon as it is handed on,
// so a result of a hundred megabytes need never exist twice.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CTextBlocks {
  public:
    static constexpr std::size_t kBlockSize = std::size_t{1} << 20;

    CTextBlocks() = default;
    // A text can stand where a text is expected: `CTextBlocks t = "abc";`.
    CTextBlocks(std::string_view text) { Append(text); }
    CTextBlocks(const char* text) : CTextBlocks(std::string_view(text)) {}
    CTextBlocks(const std::string& text) : CTextBlocks(std::string_view(text)) {}
    CTextBlocks(CTextBlocks&&) noexcept = default;
    CTextBlocks& operator=(CTextBlocks&&) noexcept = default;

    void Append(std::string_view text);
    void Append(char c) {
        if (blocks_.empty() || used_ == kBlockSize) NewBlock();
        blocks_.back()[used_++] = c;
        ++size_;
        changed_ = true;
    }
    CTextBlocks& operator+=(std::string_view text) {
        Append(text);
        return *this;
    }
    CTextBlocks& operator+=(char c) {
        Append(c);
        return *this;
    }
    // Empties the text and gives its memory back.
    void clear();

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // The whole text in one string.
    std::string str() const;
    // Gives every block to `sink` in order, freeing each after its call; the text is empty
    // afterwards and counts as unchanged.
    void Drain(const std::function<void(std::string_view)>& sink);

    // True once the text was set, emptied or added to since it was last drained or marked.
    bool Changed() const { return changed_; }
    void MarkUnchanged() { changed_ = false; }

    friend bool operator==(const CTextBlocks& blocks, std::string_view text);

  private:
    // A block's memory is mapped for it alone, so that freeing it hands the memory back to the
    // system at once; from the heap it would stay with the process while later blocks live.
    struct Unmap {
        void operator()(char* block) const;
    };
    using Block = std::unique_ptr<char[], Unmap>;
    void NewBlock();
    // The bytes of block `i`: whole but for the last.
    std::string_view BlockText(std::size_t i) const;

    std::vector<Block> blocks_;
    std::size_t used_ = 0;  // bytes used in the last block
    std::size_t size_ = 0;
    bool changed_ = false;
};
