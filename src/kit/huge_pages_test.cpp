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

}  // namespace
}  // namespace quorvane::kit
