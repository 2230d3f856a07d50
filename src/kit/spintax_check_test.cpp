/*
 * Checks the counts, brace positions and saturation of the spintax check through the text that
 * Describe returns.
 */
#include "kit/spintax_check.h"

#include <gtest/gtest.h>

namespace quorvane::kit {
namespace {

TEST(SpintaxCheck, Table) {
    const struct {
        std::string text;
        const char* want;
    } cases[] = {
        {"plain", "1 variant"},
        {"{a|b} {c|d|e}", "6 variants"},
        {"{a|{b|c}}", "3 variants"},
        {"{}", "1 variant"},
        {"{a|}", "2 variants"},
        {"{a|b", "line 1, column 1: \"{\" is never closed"},
        {"ok\r\nx }", "line 2, column 3: \"}\" was never opened"},
        {"\xC3\xA9\xC3\xA9{", "line 1, column 3: \"{\" is never closed"},
        {"a\rb\n{ {x}", "line 3, column 1: \"{\" is never closed"},
        {"} {", "line 1, column 1: \"}\" was never opened"},
        {"{ }}", "line 1, column 4: \"}\" was never opened"},
    };
    for (const auto& c : cases) EXPECT_EQ(CheckSpintax(c.text).Describe(), c.want) << c.text;
}

TEST(SpintaxCheck, LargeCountsAreCappedNotWrapped) {
    std::string text;
    // Eighteen groups of ten options make exactly 10^18, the largest count still printed as a
    // number; the two-option group added next doubles it past the cap.
    for (int i = 0; i < 18; ++i) text += "{a|b|c|d|e|f|g|h|i|j}";
    EXPECT_EQ(CheckSpintax(text).Describe(), "1000000000000000000 variants");
    text += "{a|b}";
    EXPECT_EQ(CheckSpintax(text).Describe(), "more than 10^18 variants");
    // Unsaturated, a hundred more factors of three would wrap 64 bits many times over, so this
    // shows that a count past the cap stays there.
    for (int i = 0; i < 100; ++i) text += "{a|b|c}";
    EXPECT_EQ(CheckSpintax(text).Describe(), "more than 10^18 variants");
}

}  // namespace
}  // namespace quorvane::kit
