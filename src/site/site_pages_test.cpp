/*
 * Checks the names and HTML that SitePages gives for small article files written to a temporary
 * folder. The fixture writes the articles and sets default templates and settings; a test may then
 * change these before it builds a SitePages, and passes each page through MakePage to compare the
 * result with literal text. The block of rest-list links varies with a random draw and with a
 * cursor that moves from link to link, so the tests that compare this block pick their seed by its
 * first draw. Each test gets a new fixture, so files, cache and settings never carry over.
 */
#include "site/site_pages.h"

#include <gtest/gtest.h>

#include <map>

#include "kit/tool_kit.h"
#include "support/temp_dir.h"

namespace quorvane::site {
namespace {

using quorvane::testing::TempDir;

// A page as the build makes it: prepared in page order (every random choice),
// then rendered. nullopt when it cannot be made (the reason is among the
// problems).
struct Page {
    std::string name;
    std::string html;
};
// Prepares and renders in one go, so a test that makes several pages with one SitePages draws its
// random numbers and moves the rest-list cursor in call order.
std::optional<Page> MakePage(SitePages& pages, const PageInput& input, bool index_page) {
    std::optional<PreparedPage> prepared = pages.PreparePage(input, index_page);
    if (!prepared) return std::nullopt;
    const std::string name = prepared->page_name;
    return Page{name, pages.RenderPage(*prepared)};
}

// A small folder of articles, for the pages.
class PagesTest : public ::testing::Test {
protected:
    // Each article is a title line, a CRLF and two sentences, so that a summary (up to the first
    // period) differs from the whole body.
    PagesTest() {
        for (const char* name :
             {"main.txt", "f1.txt", "f2.txt", "f3.txt", "f4.txt", "a.txt", "b.txt", "c.txt"}) {
            // The text before the first dot is the key in paths_: "f1.txt" is stored under "f1".
            const std::string stem = std::string(name).substr(0, std::string(name).find('.'));
            paths_[stem] = dir_.Write(std::string("arts/") + name,
                                      "Title of " + stem + "\r\nFirst of " + stem + ". Then more.")
                               .string();
        }
        std::filesystem::create_directories(dir_ / "site");
        // The bars keep neighbouring values apart in the expected text, and the boxes are sampled
        // with a different tag each: summary 1, title 2, link 4.
        templates_.txtIndexTemplate =
            "I|#SITENAME#|#ARTICLESUMMARY_1#|#ARTICLE_TITLE#|#ARTICLE_CONTENT#|#ARTICLETITLE_2#|"
            "#ARTICLELINK_4#|#READMORE#|#ARTICLES_HEADLINE#|#OC#";
        templates_.txtInnerPageTemplate =
            "A|#ARTICLE_TITLE#|#ARTICLE_CONTENT#|#ARTICLELINK_1#|#ARTICLELINK_2#|"
            "#ARTICLELINK_3#|#ARTICLELINK_4#|#OC#";
        settings_.txtSiteName = "Site";
        settings_.optinCode = "OPT";
    }

    // Templates and settings have to be set before this call, as the tests do. The article "main"
    // is passed as the home article, which is why links to it read "./index.html" and not
    // "./main.html".
    SitePages Pages(kit::Random& random) {
        return SitePages(settings_, templates_, dir_ / "site", paths_["main"], cache_, random,
                         nullptr);
    }

    // The body of the article `stem` as a page shows it.
    static std::string Body(const std::string& stem) {
        // Fits just the articles the constructor wrote: the CRLF after the title comes out as
        // "<br><br>" and a bare line feed.
        return "Title of " + stem + "<br><br>\nFirst of " + stem + ". Then more.";
    }

    TempDir dir_;
    // Full path of each article by its stem, such as "f1".
    std::map<std::string, std::string> paths_;
    TemplateSet templates_;
    SiteSettings settings_;
    // Shared by all SitePages objects of one test, so an article's text should be in place before
    // the first of them reads it.
    ArticleCache cache_;
};

TEST_F(PagesTest, IndexPageWhole) {
    kit::Random random(1);
    SitePages pages = Pages(random);
    // One rest article is on offer, so the missing link block below comes from the page being the
    // index page and not from an empty list.
    pages.SetRestList({paths_["a"]});
    const std::optional<Page> page = MakePage(
        pages, {paths_["main"], {paths_["f1"], paths_["f2"], paths_["f3"], paths_["f4"]}}, true);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->name, "index.html");
    // The summary keeps its raw CRLF while the content has it turned into breaks. "Main" and "F2"
    // come from the file names, not from the articles' first lines.
    EXPECT_EQ(page->html,
              "I|Site|Title of f1\r\nFirst of f1.|Main|Title of main<br><br>\nFirst of main. Then "
              "more.|F2|./f4.html|Read More|Featured Articles|<br><center>OPT</center><br><br>");
    EXPECT_TRUE(pages.problems().empty());
    EXPECT_FALSE(
        pages.lstNotFeatured2Cursor().has_value());  // the index page links no rest article
}

TEST_F(PagesTest, ArticlePageLinksBoxesAndKeepsOptInTag) {
    kit::Random random(1);
    SitePages pages = Pages(random);
    const std::optional<Page> page = MakePage(
        pages, {paths_["f3"], {paths_["f4"], paths_["main"], paths_["f1"], paths_["f2"]}}, false);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->name, "f3.html");
    // No rest list is set, so no link block follows the content. The opt-in code is "OPT" here
    // too, yet an article page leaves #OC# as it stands.
    EXPECT_EQ(page->html,
              "A|F3|Title of f3<br><br>\nFirst of f3. Then "
              "more.|./f4.html|./index.html|./f1.html|./f2.html|#OC#");
}

TEST_F(PagesTest, RelatedLinksWalkTheRestListCyclically) {
    // Rest list A, B and a run of five attempts on a third article's page,
    // starting with nothing selected: A, B, A, B, A; the cursor ends on A.
    const std::vector<std::string> rest = {paths_["a"], paths_["b"]};
    templates_.txtInnerPageTemplate = "#ARTICLE_CONTENT#";
    std::string body;
    // Draw seeds until the run has five attempts: the walk itself is fixed.
    for (std::uint64_t seed = 0;; ++seed) {
        // The number of attempts is 3 plus a draw from 0 to 2. The probe uses up its first draw,
        // so the run needs a fresh generator with the same seed; this holds as long as the attempt
        // count is the first number drawn for the page.
        kit::Random probe(seed);
        if (3 + probe.RandomNumber(3) != 5) continue;
        kit::Random draw(seed);
        SitePages run(settings_, templates_, dir_ / "site", paths_["main"], cache_, draw, nullptr);
        run.SetRestList(rest);
        body = MakePage(run, {paths_["c"], {}}, false).value().html;
        EXPECT_EQ(run.lstNotFeatured2Cursor(), 0u);
        break;
    }
    EXPECT_EQ(body,
              Body("c") +
                  "<h3>More Articles</h3>"
                  "<a href=\"./a.html\">Title of a</a><br><a href=\"./b.html\">Title of b</a><br>"
                  "<a href=\"./a.html\">Title of a</a><br><a href=\"./b.html\">Title of b</a><br>"
                  "<a href=\"./a.html\">Title of a</a><br>");
}

TEST_F(PagesTest, RelatedLinksCases) {
    const struct {
        const char* name;
        std::vector<std::string> rest;
        // Index in the rest list where the walk starts; nullopt means nothing selected yet, so the
        // first step lands on entry 0.
        std::optional<std::size_t> cursor;
        bool index_page;
        std::string page;
        std::string want;  // after the page's body
        std::optional<std::size_t> cursor_after;
    } cases[] = {
        {"index page: no block", {"a"}, std::nullopt, true, "c", "", std::nullopt},
        {"empty rest list: no block", {}, std::nullopt, false, "c", "", std::nullopt},
        {"only entry is the page itself: heading only",
         {"c"},
         std::nullopt,
         false,
         "c",
         "<h3>More Articles</h3>",
         0},
        {"three entries, cursor on the second, four attempts",
         {"a", "b", "c"},
         1,
         false,
         "main",
         "<h3>More Articles</h3><a href=\"./c.html\">Title of c</a><br><a href=\"./a.html\">Title "
         "of "
         "a</a><br><a href=\"./b.html\">Title of b</a><br><a href=\"./c.html\">Title of c</a><br>",
         2},
    };
    // A seed whose first draw gives four attempts.
    std::uint64_t seed = 0;
    while (kit::Random(seed).RandomNumber(3) != 1) ++seed;
    // With the content as the whole template, the page is exactly its body plus whatever link
    // block follows.
    templates_.txtIndexTemplate = "#ARTICLE_CONTENT#";
    templates_.txtInnerPageTemplate = "#ARTICLE_CONTENT#";
    for (const auto& c : cases) {
        kit::Random random(seed);
        SitePages pages = Pages(random);
        std::vector<std::string> rest;
        // A stem the constructor did not write would silently add an empty path to the map, so new
        // cases must use its names.
        for (const std::string& r : c.rest) rest.push_back(paths_[r]);
        pages.SetRestList(rest, c.cursor);
        const std::optional<Page> page = MakePage(pages, {paths_[c.page], {}}, c.index_page);
        ASSERT_TRUE(page) << c.name;
        EXPECT_EQ(page->html, Body(c.page) + c.want) << c.name;
        EXPECT_EQ(pages.lstNotFeatured2Cursor(), c.cursor_after) << c.name;
    }
}

TEST_F(PagesTest, LinksToArticlesWithHostileNamesReachTheirPages) {
    auto article = [&](const std::string& name, const std::string& text) {
        return dir_.Write("arts/" + name, text).string();
    };
    const std::string signs = article("Depression: Signs.txt", "Signs\r\nWatch for them.");
    const std::string script = article("javascript:alert(1).txt", "Script\r\nNo.");
    const std::string tab = article("tab\there.txt", "Tab\r\nT.");
    const std::string amp = article("a&amp;b.txt", "Amp\r\nA.");
    const std::string quotes = article("say \"hi\".txt", "Quotes\r\nSay it.");
    const std::string angles = article("x<y>z.txt", "Angles\r\nX.");
    templates_.txtInnerPageTemplate =
        "<a href=\"#ARTICLELINK_1#\">#ARTICLETITLE_1#</a>|<a "
        "href=\"#ARTICLELINK_2#\">#ARTICLETITLE_2#</a>|"
        "<a href=\"#ARTICLELINK_3#\">#ARTICLETITLE_3#</a>|<a "
        "href=\"#ARTICLELINK_4#\">#ARTICLETITLE_4#</a>|"
        "#ARTICLE_CONTENT#";
    std::uint64_t seed = 0;  // a seed whose first draw gives three attempts
    while (kit::Random(seed).RandomNumber(3) != 0) ++seed;
    kit::Random random(seed);
    SitePages pages = Pages(random);
    pages.SetRestList({quotes, angles});
    const std::optional<Page> page =
        MakePage(pages, {signs, {script, tab, amp, paths_["main"]}}, false);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->name, "Depression:-Signs.html");
    // Box titles come from file names, but the titles in the link block come from each article's
    // first line. The leading "./" keeps a browser from reading "javascript:" as a scheme. A name
    // that literally holds "&amp;" has its ampersand escaped again, so it decodes back to the same
    // name. Three attempts over two entries give quotes, angles, quotes.
    EXPECT_EQ(
        page->html,
        "<a href=\"./javascript:alert(1).html\">Javascript:alert(1)</a>|"
        "<a href=\"./tab%09here.html\">Tab\there</a>|"
        "<a href=\"./a&amp;amp;b.html\">A&amp;amp;b</a>|"
        "<a href=\"./index.html\">Main</a>|"
        "Signs<br><br>\nWatch for them.<h3>More Articles</h3>"
        "<a href=\"./say-%22hi%22.html\">Quotes</a><br><a href=\"./x%3Cy%3Ez.html\">Angles</a><br>"
        "<a href=\"./say-%22hi%22.html\">Quotes</a><br>");
    // The pages themselves keep the names the links resolve to.
    std::vector<std::string> names;
    // Only the space became a hyphen in these names; the tab, quotes and angle brackets stay, and
    // are what %09, %22, %3C and %3E in the links decode to.
    for (const std::string& path : {script, tab, amp, quotes, angles}) {
        const std::optional<Page> made = MakePage(pages, {path, {signs, script, tab, amp}}, false);
        ASSERT_TRUE(made) << path;
        names.push_back(made->name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"javascript:alert(1).html", "tab\there.html",
                                               "a&amp;b.html", "say-\"hi\".html", "x<y>z.html"}));
}

TEST_F(PagesTest, TagTextInValuesIsPutInAsItStands) {
    // Four featured articles of about 1 KB whose summaries are tags of the
    // next box's summary, and a main article that holds every tag: each value
    // goes into the page as written, so the page is the template's text and
    // its values, a few KB, whatever tags the values hold.
    std::array<std::string, 4> boxes;
    std::array<std::string, 4> summaries;
    for (int k = 0; k < 4; ++k) {
        std::string tags;
        // A tag is 18 characters, so the loop stops after 56 of them, at 1008. Box 0 names summary
        // 2 and box 3 names summary 1, which closes a circle: expanding tags inside values would
        // multiply the text by 56 at each round.
        while (tags.size() < 1000)
            tags += "#ARTICLESUMMARY_" + std::to_string((k + 1) % 4 + 1) + "#";
        // The period ends the summary, so " More." in the file must not show on the page.
        summaries[k] = tags + ".";
        boxes[k] =
            dir_.Write("arts/box" + std::to_string(k) + ".txt", summaries[k] + " More.").string();
    }
    std::string every_tag;
    for (const char* tag : kTags) every_tag += tag;
    // Takes the place of the fixture's main article before anything has been read through cache_.
    const std::string main = dir_.Write("arts/main.txt", every_tag).string();
    settings_.txtSiteName = "#ARTICLE_CONTENT#";
    settings_.txtReadMore = "#ARTICLESUMMARY_1#";
    templates_.txtIndexTemplate =
        "<h1>#SITENAME#</h1>#ARTICLESUMMARY_1#|#ARTICLESUMMARY_2#|#ARTICLESUMMARY_3#|"
        "#ARTICLESUMMARY_4#|#ARTICLE_CONTENT#|#READMORE#|#OC#";
    kit::Random random(1);
    SitePages pages(settings_, templates_, dir_ / "site", main, cache_, random, nullptr);
    const std::optional<Page> made = MakePage(pages, {main, boxes}, true);
    ASSERT_TRUE(made);
    ASSERT_EQ(made->name, "index.html");
    const std::string& page = made->html;
    EXPECT_EQ(page, "<h1>#ARTICLE_CONTENT#</h1>" + summaries[0] + "|" + summaries[1] + "|" +
                        summaries[2] + "|" + summaries[3] + "|" + every_tag +
                        "|#ARTICLESUMMARY_1#|<br><center>OPT</center><br><br>");
    // The four summaries take 4 times 1009, or 4036 characters, which leaves under 2000 for the
    // rest.
    EXPECT_LT(page.size(), 6000u);
}

TEST_F(PagesTest, TitlesFromFileNamesAreEscaped) {
    const struct {
        const char* name;
        const char* title;  // as the page shows it
    } cases[] = {
        {"x<b>y<i>.txt", "X&lt;b&gt;y&lt;i&gt;"},
        {"say \"hi\" & go.txt", "Say &quot;hi&quot; &amp; Go"},
        {"a&amp;b.txt", "A&amp;amp;b"},
        {"it's fine.txt", "It's Fine"},
    };
    templates_.txtInnerPageTemplate =
        "<title>#ARTICLE_TITLE#</title><h1>#ARTICLE_TITLE#</h1>|#ARTICLETITLE_1#|#ARTICLETITLE_4#";
    for (const auto& c : cases) {
        const std::string path = dir_.Write(std::string("arts/") + c.name, "T\r\nBody.").string();
        kit::Random random(1);
        SitePages pages = Pages(random);
        const std::optional<Page> written =
            MakePage(pages, {path, {path, paths_["f2"], paths_["f3"], paths_["f4"]}}, false);
        ASSERT_TRUE(written) << c.name;
        EXPECT_EQ(written->html, std::string("<title>") + c.title + "</title><h1>" + c.title +
                                     "</h1>|" + c.title + "|F4")
            << c.name;
    }
}

TEST_F(PagesTest, UnreadableArticlesAreReportedNotLinked) {
    kit::Random random(4);
    SitePages pages = Pages(random);
    // This path is never written, so reading it fails.
    const std::string gone = (dir_ / "arts" / "gone.txt").string();
    pages.SetRestList({gone});
    const std::array<std::string, 4> boxes = {paths_["f1"], paths_["f2"], paths_["f3"],
                                              paths_["f4"]};
    EXPECT_FALSE(MakePage(pages, {gone, boxes}, false));
    // Every attempt on the rest list meets the missing article, yet the page is still made, just
    // without a link to it.
    const std::optional<Page> page = MakePage(pages, {paths_["a"], boxes}, false);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->name, "a.html");
    EXPECT_EQ(page->html.find("gone.html"), std::string::npos);
    // The missing article is asked for as a page and is also the rest list's one entry, but is
    // reported once.
    ASSERT_EQ(pages.problems().size(), 1u);
    EXPECT_EQ(pages.problems()[0].reason,
              "cannot read article '" + gone + "': No such file or directory");
}

}  // namespace
}  // namespace quorvane::site
