/*
 * Checks that a text stored in fixed-size blocks behaves like one plain string. The same pieces
 * are appended to a CTextBlocks and to a std::string, which serves as the reference for size,
 * comparison, joined text and drained blocks. Draining empties the blocks and resets the changed
 * flag, so the contents must be checked before Drain runs.
 */
#include "query/text_blocks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr std::size_t kBlock = CTextBlocks::kBlockSize;

// A text of `size` bytes that differs from place to place, so a misplaced byte shows.
std::string Pattern(std::size_t size, char salt) {
    std::string text(size, ' ');
    // Since 7 and 26 share no factor, the letters repeat only every 26 bytes. The salt shifts the
    // start: salt 0 gives "aho", salt 1 gives "bip".
    for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + (i * 7 + salt) % 26);
    return text;
}

TEST(TextBlocks, GrowsAcrossBlocksAndKeepsEveryByteInOrder) {
    struct Case {
        const char* name;
        std::vector<std::size_t> pieces;
    };
    const Case cases[] = {
        {"empty", {}},
        {"small pieces", {1, 2, 3, 0, 5}},
        {"exactly one block", {kBlock}},
        {"one byte over a block", {kBlock - 1, 2}},
        {"a piece longer than two blocks", {10, 2 * kBlock + 17, 3}},
        {"ending at a block's end", {kBlock / 2, kBlock / 2, kBlock}},
    };
    for (const Case& c : cases) {
        CTextBlocks blocks;
        std::string expected;
        char salt = 0;
        for (std::size_t size : c.pieces) {
            const std::string piece = Pattern(size, salt++);
            blocks += piece;
            expected += piece;
        }
        // After "exactly one block" this byte has no room left and must open a second block.
        blocks += '!';
        expected += '!';
        EXPECT_EQ(blocks.size(), expected.size()) << c.name;
        EXPECT_TRUE(blocks == expected) << c.name;
        EXPECT_EQ(blocks.str(), expected) << c.name;
        std::string drained;
        std::size_t calls = 0;
        blocks.Drain([&](std::string_view block) {
            EXPECT_LE(block.size(), kBlock) << c.name;
            drained.append(block);
            ++calls;
        });
        EXPECT_EQ(drained, expected) << c.name;
        // Rounds up: kBlock + 1 bytes give 2 calls, so an extra empty block would fail here.
        EXPECT_EQ(calls, (expected.size() + kBlock - 1) / kBlock) << c.name;
        EXPECT_TRUE(blocks.empty()) << c.name;
        EXPECT_FALSE(blocks.Changed()) << c.name;
        EXPECT_EQ(blocks.str(), "") << c.name;
    }
}

TEST(TextBlocks, ComparesByContent) {
    CTextBlocks blocks = "abc";
    EXPECT_TRUE(blocks == "abc");
    EXPECT_FALSE(blocks == "abd");
    EXPECT_FALSE(blocks == "ab");
    std::string big = Pattern(kBlock + 5, 3);
    blocks = big;
    EXPECT_TRUE(blocks == big);
    // The length stays equal, and Pattern writes only letters, so '#' is certain to differ.
    big[kBlock + 2] = '#';  // a difference in the second block
    EXPECT_FALSE(blocks == big);
}

// Whether the box must be given the text again: set, emptied or added to since it was drained.
TEST(TextBlocks, TellsWhetherItChangedSinceItWasDrained) {
    CTextBlocks blocks;
    EXPECT_FALSE(blocks.Changed());
    blocks.clear();
    EXPECT_TRUE(blocks.Changed()) << "emptied on purpose: an empty box to show";
    blocks.Drain([](std::string_view) {});
    EXPECT_FALSE(blocks.Changed());
    blocks += "x";
    EXPECT_TRUE(blocks.Changed());
    blocks.MarkUnchanged();
    EXPECT_FALSE(blocks.Changed());
    // Assigning an empty text still counts as a change.
    blocks = "";
    EXPECT_TRUE(blocks.Changed());
}

}  // namespace
