/*
 * Stores a growing text in separately mapped blocks, each filled to its end before another is
 * added, so that only the last can be partly full. used_ counts the bytes in that last block and
 * size_ those in all blocks; appending, reading and comparing rely on both.
 */
#include "query/text_blocks.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <new>

void CTextBlocks::Unmap::operator()(char* block) const { munmap(block, kBlockSize); }

void CTextBlocks::NewBlock() {
    // Pages are touched only as bytes are written.
    void* memory =
        mmap(nullptr, kBlockSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap reports failure as MAP_FAILED, not as null. used_ is still that of the old last block
    // here, so the bytes already held stay readable.
    if (memory == MAP_FAILED) throw std::bad_alloc();
    blocks_.emplace_back(static_cast<char*>(memory));
    used_ = 0;
}

void CTextBlocks::Append(std::string_view text) {
    changed_ = true;
    while (!text.empty()) {
        if (blocks_.empty() || used_ == kBlockSize) NewBlock();
        // With 10 bytes free and a text of 25, the first pass copies 10 and the second puts 15
        // into a new block.
        const std::size_t piece = std::min(text.size(), kBlockSize - used_);
        std::memcpy(blocks_.back().get() + used_, text.data(), piece);
        used_ += piece;
        size_ += piece;
        text.remove_prefix(piece);
    }
}

void CTextBlocks::clear() {
    blocks_.clear();
    blocks_.shrink_to_fit();
    used_ = 0;
    size_ = 0;
    changed_ = true;
}

std::string_view CTextBlocks::BlockText(std::size_t i) const {
    return {blocks_[i].get(), i + 1 == blocks_.size() ? used_ : kBlockSize};
}

std::string CTextBlocks::str() const {
    std::string text;
    text.reserve(size_);
    for (std::size_t i = 0; i < blocks_.size(); ++i) text.append(BlockText(i));
    return text;
}

void CTextBlocks::Drain(const std::function<void(std::string_view)>& sink) {
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
        sink(BlockText(i));
        // The view given to the sink is dead from here on, so a sink must copy what it wants to
        // keep.
        blocks_[i].reset();
    }
    blocks_.clear();
    blocks_.shrink_to_fit();
    used_ = 0;
    size_ = 0;
    changed_ = false;
}

bool operator==(const CTextBlocks& blocks, std::string_view text) {
    // Equal sizes also keep `at` within the text, so that substr below cannot throw.
    if (blocks.size_ != text.size()) return false;
    std::size_t at = 0;
    for (std::size_t i = 0; i < blocks.blocks_.size(); ++i) {
        const std::string_view block = blocks.BlockText(i);
        if (text.substr(at, block.size()) != block) return false;
        at += block.size();
    }
    return true;
}
