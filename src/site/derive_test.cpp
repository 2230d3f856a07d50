/*
 * Checks the derived titles, page file names, summaries and links against tables of literal inputs
 * and results. Most cases are plain string calls; the summary test also goes through ArticleCache
 * with a real file in a temporary folder. The link test feeds the page file name it has just
 * derived into the href step, so the two are checked as a chain.
 */
#include "site/derive.h"

#include <gtest/gtest.h>

#include "site/article_cache.h"
#include "support/temp_dir.h"

namespace quorvane::site {
namespace {

// One path drives both results, which shows where they differ: "HOW TO cook.txt" is re-cased for
// the title but keeps its capitals in the page name. An empty stem gives an empty title, yet the
// page name is still ".html".
TEST(Derive, TitleAndPageNameTable) {
    const struct {
        const char* path;
        const char* title;
        const char* page;
    } cases[] = {
        {"/articles/dangers of depression.txt", "Dangers Of Depression",
         "dangers-of-depression.html"},
        {"step-by-step guide.txt", "Step By Step Guide", "step-by-step-guide.html"},
        {"my_article.TXT", "My Article", "my-article.html"},
        {"HOW TO cook.txt", "How To Cook", "HOW-TO-cook.html"},
        {"a.b.txt", "A", "a.html"},
        {"readme", "Readme", "readme.html"},
        {".txt", "", ".html"},
        {"", "", ".html"},
        {"o'neil's tips.txt", "O'neil's Tips", "o'neil's-tips.html"},
        {" two  blanks .txt", " Two  Blanks ", "-two--blanks-.html"},
        {"/home/x.y/notes/z.txt", "Z", "z.html"},  // only the name is cut at "."
        {"C:\\articles\\a b.txt", "C:\\articles\\a B",
         "C:\\articles\\a-b.html"},  // "\" is no separator here
        {"/a/\xC3\xA9t\xC3\xA9 \xC3\xBC"
         "ber.txt",
         "\xC3\x89t\xC3\xA9 \xC3\x9C"
         "ber",
         "\xC3\xA9t\xC3\xA9-\xC3\xBC"
         "ber.html"},
        {"/a/tab\tword.txt", "Tab\tword", "tab\tword.html"},
    };
    for (const auto& c : cases) {
        // The path is streamed so that a failure tells which row it came from.
        EXPECT_EQ(ArticleTitleFromPath(c.path), c.title) << c.path;
        EXPECT_EQ(PageFileNameFromPath(c.path), c.page) << c.path;
    }
}

TEST(Derive, TitleCaseKeepsEveryCharacter) {
    // The euro sign takes three bytes but counts as one character. The opening quotation mark
    // stands right after a space and so uses up the word start, which leaves the "q" in lower
    // case.
    EXPECT_EQ(TitleCase("\xE2\x82\xAC uro \xE2\x80\x9Cquoted\xE2\x80\x9D"),
              "\xE2\x82\xAC Uro \xE2\x80\x9Cquoted\xE2\x80\x9D");
    EXPECT_EQ(TitleCase("a  b"), "A  B");
    EXPECT_EQ(TitleCase("ABC DEF"), "Abc Def");
}

// The first "." ends the summary whatever it stands for, so "3.5 percent" gives "3.", and line
// breaks before it are kept.
TEST(Derive, SummaryTable) {
    const struct {
        const char* text;
        const char* want;
    } cases[] = {
        {"Intro text. More.", "Intro text."},
        {"no period here", ""},
        {"3.5 percent", "3."},
        {"\r\nTitle line\r\nFirst sentence. Second.", "\r\nTitle line\r\nFirst sentence."},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ArticleSummaryFromText(c.text), c.want) << c.text;

    quorvane::testing::TempDir dir;
    // The three bytes in front of "One." are the UTF-8 byte order mark; the expected summary holds
    // only what follows them.
    const auto file = dir.Write("a.txt", "\xEF\xBB\xBFOne. Two.");
    // The build takes an article's summary from its file, BOM dropped; an
    // article that cannot be read has none.
    ArticleCache articles;
    EXPECT_EQ(articles.Get(file.string()).summary, "One.");
    EXPECT_EQ(articles.Get((dir / "missing.txt").string()).summary, "");
}

// Each row gives the raw page name and its link. An "&amp;" already in a name becomes "&amp;amp;",
// so that a browser decoding the attribute gets the name back unchanged; bytes that are not valid
// UTF-8, such as 0xE9, are encoded one by one.
TEST(Derive, HrefIsARelativePathToThePageFile) {
    const struct {
        const char* article;
        const char* page;
        const char* href;
    } cases[] = {
        {"Depression: Signs.txt", "Depression:-Signs.html", "./Depression:-Signs.html"},
        {"javascript:alert(1).txt", "javascript:alert(1).html", "./javascript:alert(1).html"},
        {"50% off #1 why? \"now\".txt", "50%-off-#1-why?-\"now\".html",
         "./50%25-off-%231-why%3F-%22now%22.html"},
        {"a&amp;b & c.txt", "a&amp;b-&-c.html", "./a&amp;amp;b-&amp;-c.html"},
        {"tab\there.txt", "tab\there.html", "./tab%09here.html"},
        {"x<y>z.txt", "x<y>z.html", "./x%3Cy%3Ez.html"},
        {"back\\slash\x7F\x01.txt", "back\\slash\x7F\x01.html", "./back%5Cslash%7F%01.html"},
        {"o'neil's caf\xC3\xA9.txt", "o'neil's-caf\xC3\xA9.html", "./o'neil's-caf%C3%A9.html"},
        {"caf\xE9 \xFF.txt", "caf\xE9-\xFF.html", "./caf%E9-%FF.html"},
        {"index.txt", "index.html", "./index.html"},
    };
    for (const auto& c : cases) {
        // The folder in front must leave no trace in the page name or the link.
        const std::string page = PageFileNameFromPath(std::string("/arts/") + c.article);
        EXPECT_EQ(page, c.page) << c.article;  // the file name itself stays as it is
        EXPECT_EQ(HrefFromPageFileName(page), c.href) << c.article;
    }
}

}  // namespace
}  // namespace quorvane::site
