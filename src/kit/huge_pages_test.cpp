#include "kit/huge_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace quorvane::kit {
namespace {

// Texts added later, into the same block or into new ones when a text does
// not fit what is left, leave every earlier text where it is, byte for byte.
TEST(TextPool, EveryTextStaysInPlaceWhileMoreAreAdded) {
    TextPool pool;
    std::vector<std::string> texts = {"", "a", std::string(3u << 20, 'b'), "cd",
                                      std::string(5u << 20, 'e'), std::string(1u << 20, 'f')};
    std::vector<std::string_view> views;
    for (const std::string& text : texts) {
        views.push_back(pool.Add(text));
        EXPECT_NE(views.back().data(), text.data());
    }
    for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(views[i], texts[i]) << i;
    for (int i = 0; i < 3000; ++i) pool.Add(std::string(4000, 'x'));
    for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(views[i], texts[i]) << i;
}

// A table grows from the heap into huge pages and on: what it holds moves
// with it, and a block of kHugeFrom bytes or more starts on a huge page.
TEST(HugePageAllocator, TablesKeepWhatTheyHoldAsTheyGrowIntoHugePages) {
    HugeVector<std::uint32_t> table;
    HugeString text;
    for (std::uint32_t i = 0; i < 3'000'000; ++i) {
        table.push_back(i * 7);
        text.push_back(static_cast<char>('a' + i % 26));
    }
    for (std::uint32_t i = 0; i < table.size(); ++i) ASSERT_EQ(table[i], i * 7) << i;
    for (std::size_t i = 0; i < text.size(); ++i)
        ASSERT_EQ(text[i], static_cast<char>('a' + i % 26)) << i;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(table.data()) % (std::uintptr_t{2} << 20), 0u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(text.data()) % (std::uintptr_t{2} << 20), 0u);
    HugeVector<std::uint32_t> moved = std::move(table);
    EXPECT_EQ(moved.at(2'999'999), 2'999'999u * 7);
    moved.shrink_to_fit();
    moved.resize(10);
    moved.shrink_to_fit();
    EXPECT_EQ(moved.back(), 63u);
}

}  // namespace
}  // namespace quorvane::kit
