/*
 * Checks the splitter against a table, the folder test against a temporary folder, and the
 * generator for range, even spread and repeatability.
 */
#include "kit/tool_kit.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace quorvane::kit {
namespace {

TEST(ToolKit, SplitToListTable) {
    using Pieces = std::vector<std::string>;
    const struct {
        const char* text;
        Pieces want;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a|b|c", {"a", "b", "c"}},
        {"a||b", {"a", "", "b"}},
        {"|", {"", ""}},
        {"in order to|to", {"in order to", "to"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitToList(c.text, '|'), c.want) << c.text;
}

TEST(ToolKit, FolderExists) {
    quorvane::testing::TempDir dir;
    const auto file = dir.Write("f.txt", "x");
    EXPECT_TRUE(FolderExists(dir.path()));
    EXPECT_FALSE(FolderExists(file));
    EXPECT_FALSE(FolderExists(dir / "missing"));
}

TEST(ToolKit, RandomNumberIsUniformAndRepeatable) {
    Random random(99);
    int counts[3] = {0, 0, 0};
    for (int i = 0; i < 30000; ++i) {
        const auto v = random.RandomNumber(3);
        // A failed ASSERT leaves the test, so `v` cannot index past the three counts.
        ASSERT_LT(v, 3u);
        ++counts[v];
    }
    // The seed is fixed, so the counts do not vary from run to run. The margin of 500 is about six
    // standard deviations (about 82 each) for 30,000 even draws.
    for (int c : counts) EXPECT_NEAR(c, 10000, 500);
    // Equal seeds must keep two separate generators in step.
    Random a(5), b(5);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(a.RandomNumber(1000), b.RandomNumber(1000));
    EXPECT_EQ(random.RandomNumber(0), 0u);
    EXPECT_EQ(random.RandomNumber(1), 0u);
}

}  // namespace
}  // namespace quorvane::kit
