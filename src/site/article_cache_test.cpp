#include "site/article_cache.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace quorvane::site {
namespace {

using quorvane::testing::TempDir;

// Pages hold views into what Get returns while the cache goes on reading
// other articles: an Info stays at its address with its bytes.
TEST(ArticleCache, WhatGetReturnsStaysPutWhileTheCacheGrows) {
    TempDir dir;
    ArticleCache cache;
    const std::string first =
        dir.Write("first.txt", "First line\r\nSummary of the first.").string();
    const ArticleCache::Info& info = cache.Get(first);
    const ArticleCache::Info copy = info;
    const char* summary = info.summary.data();
    for (int i = 0; i < 2000; ++i) {
        cache.Get(dir.Write("a" + std::to_string(i) + ".txt", "Line\r\nText.").string());
    }
    std::string_view text;
    std::string error;
    ASSERT_TRUE(cache.Text(first, &text, &error)) << error;
    EXPECT_EQ(text, "First line\r\nSummary of the first.");
    EXPECT_EQ(&cache.Get(first), &info);
    EXPECT_EQ(info.summary.data(), summary);
    EXPECT_EQ(info.summary, copy.summary);
    EXPECT_EQ(info.first_line, "First line");
    EXPECT_EQ(cache.reads(), 2001u);
}

}  // namespace
}  // namespace quorvane::site
