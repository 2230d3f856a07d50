/*
 * Runs whole builds on small sites in temporary folders and compares what the build reports with
 * what it leaves on disk. A test first changes the fixture's request, articles or templates, then
 * builds, then reads the pages back from the site folder. Tests that call BuildSite or
 * RestArticles directly must first fill the request's article list, since both work from that
 * list. The refusal and page name tables use a new fixture for each case, so no output of one case
 * can hide a fault in the next. Texts are compared in full in many places, so a changed message or
 * template needs a change here too.
 */
#include "site/build.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>

#include "kit/text_kit.h"
#include "kit/unicode.h"
#include "site/build_test_fixture.h"
#include "site/folder_listing.h"
#include "support/temp_dir.h"

namespace quorvane::site {
namespace {

using quorvane::testing::ReadAll;

// Spoils a request that would otherwise build in one way per case, and expects the exact title and
// message of the refusal. The last check matters most: a refused build may not even create the
// output folder.
TEST(BuildRefusal, ChangesNothing) {
    struct Case {
        const char* name;
        std::function<void(SiteFixture*)> spoil;
        const char* title;
        // A function and not a text, because some messages contain the path of the fixture's
        // temporary folder, which is known only once the fixture of the case exists.
        std::function<std::string(const SiteFixture&)> message;
    };
    // Makes a message that is the same for every fixture.
    auto fixed = [](const char* text) {
        return [text](const SiteFixture&) { return std::string(text); };
    };
    // Makes the message for a template file that is not there, with its full path below the
    // fixture's home folder.
    auto unreadable = [](const char* file) {
        return [file](const SiteFixture& t) {
            return "Cannot build the site: cannot read template '" + (t.home_ / file).string() +
                   "': No such file or directory";
        };
    };
    // The NUL case passes the length 5 explicitly, since a string made from the literal alone
    // would end at the NUL after "1". It also contains a "/", and the expected message shows that
    // the NUL check comes first. Both control bytes must appear escaped, as \x00 and \x01. With
    // variation "3" the index template is the one named, so it is looked for before the article
    // template.
    const Case cases[] = {
        {"empty slot 2", [](SiteFixture* t) { t->request_.slots[2] = {}; }, "Missing Info",
         fixed("You need to select more articles for your site.")},
        {"no background", [](SiteFixture* t) { t->request_.background = ""; }, "Error",
         fixed("Please select a background.")},
        {"missing template file",
         [](SiteFixture* t) { fs::remove(t->home_ / "template1_novideo" / "article.html"); },
         "Error", unreadable("template1_novideo/article.html")},
        {"missing template variation", [](SiteFixture* t) { t->request_.settings.variation = "3"; },
         "Error", unreadable("template3_novideo/index.html")},
        {"variation that leaves the output folder",
         [](SiteFixture* t) { t->request_.settings.variation = "/../../x"; }, "Error",
         fixed("The template variation '/../../x' cannot be used: it must not contain \"/\".")},
        {"variation with a NUL byte",
         [](SiteFixture* t) { t->request_.settings.variation = std::string("1\0/x\x01", 5); },
         "Error",
         fixed("The template variation '1\\x00/x\\x01' cannot be used: it must not contain a NUL "
               "byte.")},
        {"site address that is not absolute",
         [](SiteFixture* t) { t->request_.settings.site_url = "example.com"; }, "Error",
         fixed("The site address (the setting site_url) 'example.com' cannot be used: it must be "
               "an absolute address that starts with http:// or https://.")},
    };
    for (const Case& c : cases) {
        SiteFixture fresh;
        c.spoil(&fresh);
        const BuildReport report = fresh.Build();
        EXPECT_EQ(report.status, BuildStatus::kRefused) << c.name;
        EXPECT_EQ(report.title, c.title) << c.name;
        EXPECT_EQ(report.message, c.message(fresh)) << c.name;
        EXPECT_FALSE(fs::exists(fresh.home_ / "output")) << c.name;
    }
}

// The file a browser finds for `href` on a page in `folder`: the page is
// read as UTF-8 (a byte that is not becomes U+FFFD, whose bytes the URL then
// carries), "&amp;" is "&", the percent escapes are decoded and the path is
// resolved against the page's folder.
fs::path BrowserTarget(const fs::path& folder, std::string_view href) {
    // First pass: valid UTF-8 sequences are copied whole, and a byte that fits no sequence becomes
    // the three bytes of U+FFFD. Only one byte is skipped then, so a valid character right after a
    // bad byte is still read correctly.
    std::string text;
    for (std::size_t at = 0; at < href.size();) {
        const std::size_t length = kit::DecodeUtf8At(href, at).length;
        if (kit::IsValidUtf8(href.substr(at, length))) {
            text.append(href.substr(at, length));
            at += length;
        } else {
            text += "\xEF\xBF\xBD";
            ++at;
        }
    }
    // Must come before the percent escapes are decoded. For the href "a%26amp;b.html" this step
    // finds nothing and the next gives "a&amp;b.html", a name that really contains "&amp;". In the
    // other order the result would be "a&b.html", another file.
    text = kit::Replace(text, "&amp;", "&", 0);
    std::string path;
    for (std::size_t at = 0; at < text.size(); ++at) {
        // An escape needs two hex digits after the "%": "%20" becomes the value 32, a blank. A "%"
        // without them is copied as it stands. Together with the loop's own step, the jump of 2
        // passes all three characters.
        if (text[at] == '%' && at + 2 < text.size() && std::isxdigit(text[at + 1]) &&
            std::isxdigit(text[at + 2])) {
            path.push_back(static_cast<char>(std::stoi(text.substr(at + 1, 2), nullptr, 16)));
            at += 2;
        } else {
            path.push_back(text[at]);
        }
    }
    // Works on the text alone: "./f1.html" in the site folder becomes the folder's f1.html.
    // Whether such a file exists is for the caller to check.
    return (folder / path).lexically_normal();
}

TEST_F(BuildTest, EveryLinkOfASiteWithNamesThatAreNotAsciiFindsItsPage) {
    // Names that break careless links: a lone byte E9 and the pair FF FE are not valid UTF-8, the
    // second name is. "%", "#" and "?" have a meaning of their own in a URL, "&amp;" is here part
    // of the file name, and a tab may not stand in a link unescaped.
    const char* names[] = {"caf\xE9.txt",  "na\xC3\xAFve caf\xC3\xA9.txt",
                           "\xFF\xFE.txt", "50% off #1 why?.txt",
                           "a&amp;b.txt",  "tab\there.txt"};
    for (const char* name : names) AddArticle(name);
    // Two of the names go into slots, so that links to featured pages are tested as well as links
    // to rest pages.
    request_.slots[1] = {(dir_ / "arts" / names[0]).string(), names[0]};
    request_.slots[2] = {(dir_ / "arts" / names[1]).string(), names[1]};
    const BuildReport report = Build();
    ASSERT_TRUE(report.failures.empty()) << report.message;
    int links = 0;
    for (const std::string& file : SiteFiles()) {
        if (!file.ends_with(".html")) continue;
        const std::string page = ReadAll(Site() / file);
        for (std::size_t at = page.find("href=\""); at != std::string::npos;
             at = page.find("href=\"", at + 1)) {
            // The 6 is the length of the searched text up to and including its opening quote; the
            // href runs from there to the next quote.
            const std::size_t start = at + 6;
            const std::string href = page.substr(start, page.find('"', start) - start);
            for (const char c : href) {
                // Only visible ASCII may appear in an href. Where char is signed, a byte above
                // 0x7F is negative and fails the first comparison; where it is unsigned, it fails
                // the second.
                EXPECT_TRUE(c > 0x20 && c < 0x7F) << file << ": " << href;
            }
            EXPECT_TRUE(fs::is_regular_file(BrowserTarget(Site(), href))) << file << ": " << href;
            ++links;
        }
    }
    // The page files keep their names.
    for (const char* page : {"caf\xE9.html", "na\xC3\xAFve-caf\xC3\xA9.html", "\xFF\xFE.html"})
        EXPECT_TRUE(fs::is_regular_file(Site() / page)) << page;
    // Without this count the test would pass on pages with no links at all, as the checks in the
    // loop would never run.
    EXPECT_GT(links, 20);
}

// The plain case that the other tests vary: only the five selected articles are listed, so both
// rest lists stay empty and there is no page beyond the index and the four featured ones.
TEST_F(BuildTest, FiveArticlesGiveIndexAndFourPages) {
    const BuildReport report = Build();
    ASSERT_EQ(report.status, BuildStatus::kDone) << report.message;
    EXPECT_EQ(report.message,
              "Done! Process complete. Click the 'Open Output Folder' to see the site");
    EXPECT_EQ(SiteFiles(),
              (std::vector<std::string>{"assets/images/bg.jpg", "assets/style.css", "f1.html",
                                        "f2.html", "f3.html", "f4.html", "index.html"}));
    EXPECT_TRUE(report.lstNotFeatured.empty());
    EXPECT_TRUE(report.lstNotFeatured2.empty());
    // The pages come from the no-video templates, the assets from the video folder.
    EXPECT_EQ(ReadAll(Site() / "index.html"), "INDEX plain M");
    EXPECT_EQ(ReadAll(Site() / "assets" / "style.css"), "css");
    EXPECT_EQ(ReadAll(Site() / "assets" / "images" / "bg.jpg"), "picture bytes");
    // Featured page 3 links items 4, 0, 1, 2; the main article's box goes to the index.
    EXPECT_EQ(
        ReadAll(Site() / "f3.html"),
        "ARTICLE plain [./f4.html ./index.html ./f1.html ./f2.html] Line of f3.txt<br><br>\nBody.");
    // The report lists the pages as index first and then by slot. This order must hold even though
    // several threads may write the pages and finish in another order.
    std::vector<std::string> order;
    for (const PageWritten& p : report.pages) order.push_back(p.file);
    EXPECT_EQ(order,
              (std::vector<std::string>{"index.html", "f1.html", "f2.html", "f3.html", "f4.html"}));
}

// A single blank is not an empty id, so it already selects the video templates: the index starts
// with "INDEX video" where the other tests get "INDEX plain".
TEST_F(BuildTest, VideoIdChoosesTheVideoTemplates) {
    request_.settings.video_id = " ";
    ASSERT_EQ(Build().status, BuildStatus::kDone);
    EXPECT_EQ(ReadAll(Site() / "index.html"), "INDEX video   M ./f1.html");
}

// Rest pages have no slot from which to work out their four boxes, so they show those of featured
// page 4: the index, f1, f2 and f3.
TEST_F(BuildTest, RestPagesLinkTheBoxesOfTheLastFeaturedPage) {
    AddArticle("rest a.txt");
    AddArticle("Rest_B.TXT");
    const BuildReport report = Build();
    ASSERT_EQ(report.status, BuildStatus::kDone) << report.message;
    // "Rest_B.TXT" counts as an article although its ending is in capitals. It comes second, while
    // plain byte order would put the capital "R" first.
    EXPECT_EQ(report.lstNotFeatured, (std::vector<std::string>{"rest a.txt", "Rest_B.TXT"}));
    // The page name has a hyphen for the blank. In the same way "Rest_B.TXT" gives "Rest-B.html"
    // further down: the underscore changes too, but the capitals stay.
    const std::string page = ReadAll(Site() / "rest-a.html");
    // Compares only up to the first "]", the end of the boxes, so that the article text and the
    // list of rest links do not matter here.
    EXPECT_EQ(page.substr(0, page.find(']') + 1),
              "ARTICLE plain [./index.html ./f1.html ./f2.html ./f3.html]");
    EXPECT_NE(page.find("<a href=\"./Rest-B.html\">Line of Rest_B.TXT</a>"), std::string::npos);
    EXPECT_TRUE(fs::exists(Site() / "Rest-B.html"));
}

TEST_F(BuildTest, OldPagesGoOtherFilesStay) {
    // This old site is written by hand and has no lock file. That is enough in the default output
    // folder; CheckSiteFolder asks for the lock only when the request names a site folder of its
    // own.
    dir_.Write("home/output/template1/old page.html", "old");
    dir_.Write("home/output/template1/OLD.HTML", "old");
    dir_.Write("home/output/template1/keep.txt", "kept");
    dir_.Write("home/output/template1/assets/images/mine.png", "kept");
    dir_.Write("home/output/template1/sub/deep.html", "kept");
    observer_.answer = false;  // keep the files the template would replace
    dir_.Write("home/output/template1/assets/style.css", "mine");
    ASSERT_EQ(Build().status, BuildStatus::kDone);
    // The old pages go although the observer says no: its answer covers only the files that the
    // template would replace.
    EXPECT_FALSE(fs::exists(Site() / "old page.html"));
    EXPECT_FALSE(fs::exists(Site() / "OLD.HTML"));
    EXPECT_EQ(ReadAll(Site() / "keep.txt"), "kept");
    EXPECT_EQ(ReadAll(Site() / "assets" / "images" / "mine.png"), "kept");
    EXPECT_EQ(ReadAll(Site() / "sub" / "deep.html"), "kept");
    EXPECT_EQ(observer_.questions, 1);
    EXPECT_EQ(ReadAll(Site() / "assets" / "style.css"), "mine");
    EXPECT_EQ(ReadAll(Site() / "assets" / "images" / "bg.jpg"), "picture bytes");
}

// The rest articles and the page count that the window shows before the
// build starts, against the pages the build then writes.
TEST_F(BuildTest, RestArticlesAndPagesToWriteMatchTheBuild) {
    const struct {
        std::vector<std::string> extra;  // listed articles besides the five selected
        std::vector<std::string> rest;   // the rest articles, in list order
        std::size_t pages;
    } cases[] = {
        {{}, {}, 5},
        {{"a.txt"}, {"a.txt"}, 6},
        {{"b.txt", "z.txt"}, {"b.txt", "z.txt"}, 7},
    };
    // The cases share one fixture, so each build also runs over the site of the case before. The
    // added articles are removed at the end of a round, which brings the list back to the five
    // selected ones.
    for (const auto& c : cases) {
        for (const std::string& name : c.extra) AddArticle(name);
        std::string error;
        // RestArticles and PagesToWrite look at the list in the request and not at the folder, so
        // it is read again before they are called.
        ListFiles(request_.article_folder, ".txt", &request_.article_files, &error);
        EXPECT_EQ(RestArticles(request_), c.rest) << c.pages;
        EXPECT_EQ(PagesToWrite(request_), c.pages);
        const BuildReport report = Build();
        EXPECT_EQ(report.lstNotFeatured, c.rest) << c.pages;
        EXPECT_EQ(report.pages.size(), c.pages);
        for (const std::string& name : c.extra) fs::remove(dir_ / "arts" / name);
    }
    // A slot whose shown name is listed keeps that article out of the rest,
    // wherever the slot's file lies.
    request_.slots[1] = {(dir_ / "other" / "f1.txt").string(), "f1.txt"};
    // Only names are compared, so these need no files on disk. "m.txt" belongs to slot 0 and
    // "f1.txt" to slot 1, which leaves "x.txt": five selected pages and one rest page make 6.
    request_.article_files = {"m.txt", "f1.txt", "x.txt"};
    EXPECT_EQ(RestArticles(request_), std::vector<std::string>{"x.txt"});
    EXPECT_EQ(PagesToWrite(request_), 6u);
}

TEST_F(BuildTest, RestArticlesAreRecognisedByName) {
    // Slot 1 holds an article of another folder that has the same name as a
    // listed article: the listed one is not a rest article.
    dir_.Write("other/f1.txt", "Other f1\nText.");
    request_.slots[1] = {(dir_ / "other" / "f1.txt").string(), "f1.txt"};
    const BuildReport report = Build();
    EXPECT_TRUE(report.lstNotFeatured.empty());
    // The 48 characters end inside the fourth box, before the article text, which differs here
    // because the slot's file is the one in the other folder. Page name and boxes stay as they are
    // for the usual f1.txt.
    EXPECT_EQ(ReadAll(Site() / "f1.html").substr(0, 48),
              "ARTICLE plain [./f2.html ./f3.html ./f4.html ./i");
}

// Mixes one good rest article with three problems: a name that claims the home page, a folder
// named like an article, and an article that is gone when the build reads it. The folder never
// gets into the list; the other two each cost only their own page.
TEST_F(BuildTest, ProblemsAreReportedAndTheRestIsWritten) {
    AddArticle("a.txt");
    dir_.Write("arts/index.txt", "Index article\nIt replaces the index page.");
    fs::create_directory(dir_ / "arts" / "folder.txt");
    const std::string gone = (dir_ / "arts" / "gone.txt").string();
    std::string error;
    ListFiles(request_.article_folder, ".txt", &request_.article_files, &error);
    // Listed, then gone before the build reads it.
    request_.article_files.push_back("gone.txt");
    kit::Random random(7);
    // Called directly, so that the build works on the list exactly as it stands, with "gone.txt"
    // at its end.
    const BuildReport report = BuildSite(request_, random, nullptr, observer_);
    EXPECT_EQ(report.status, BuildStatus::kFailedSteps);
    const std::string index_failure = "'" + (dir_ / "arts" / "index.txt").string() +
                                      "' would make the page 'index.html', the home page of '" +
                                      (dir_ / "arts" / "m.txt").string() +
                                      "', which is never replaced";
    // An ASSERT, because the checks below read both entries. The failures follow the list order,
    // "index.txt" before "gone.txt".
    ASSERT_EQ(report.failures.size(), 2u);
    EXPECT_EQ(report.failures[0].step, "write page");
    EXPECT_EQ(report.failures[0].reason, index_failure);
    EXPECT_EQ(report.failures[1].step, "write page");
    EXPECT_EQ(report.failures[1].reason,
              "cannot read article '" + gone + "': No such file or directory");
    EXPECT_EQ(report.message,
              "Some steps failed, and the site was built without them. Click the 'Open Output "
              "Folder' to see the site\n\n"
              "These steps failed:\n- write page '" +
                  (Site() / "index.html").string() + "': " + index_failure + "\n- write page '" +
                  (Site() / "gone.html").string() + "': cannot read article '" + gone +
                  "': No such file or directory");
    // Only the article that could not be read also gives a warning. A clash of page names is
    // reported as a failed step and nowhere else.
    EXPECT_EQ(report.warnings, (std::vector<std::string>{"cannot read article '" + gone +
                                                         "': No such file or directory"}));
    EXPECT_EQ(ReadAll(Site() / "index.html").rfind("INDEX plain", 0), 0u);
    EXPECT_TRUE(fs::exists(Site() / "a.html"));
    // The rest list tells which articles were not selected, not which pages were made, so the two
    // that failed are still in it.
    EXPECT_EQ(report.lstNotFeatured, (std::vector<std::string>{"a.txt", "index.txt", "gone.txt"}));
}

TEST(BuildPageNames, TheEarlierArticleKeepsAPageNameAndTheHomePageIsNeverReplaced) {
    const struct {
        const char* name;
        std::vector<std::string> rest;  // rest articles, in list order
        const char* later;              // the article refused its page
        const char* earlier;            // the article that keeps it ("" for the main article)
        const char* page;
    } cases[] = {
        {"a rest article named like the home page", {"index.txt"}, "index.txt", "", "index.html"},
        {"a name cut at its first dot",
         {"report.2023.txt", "report.2024.txt"},
         "report.2024.txt",
         "report.2023.txt",
         "report.html"},
        {"a blank and a hyphen", {"a b.txt", "a-b.txt"}, "a-b.txt", "a b.txt", "a-b.html"},
    };
    // Both names of a clash are reduced to the same page: "report.2023.txt" and "report.2024.txt"
    // are cut to "report", and "a b" becomes "a-b". The first in the list wins, except that the
    // home page belongs to the main article whatever the list says.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SiteFixture t;
        for (const std::string& name : c.rest) t.AddArticle(name);
        const BuildReport report = t.Build();
        const std::string arts = (t.dir_ / "arts").string() + "/";
        const std::string later = arts + c.later;
        const std::string earlier = *c.earlier != 0 ? arts + c.earlier : arts + "m.txt";
        const std::string page = (t.Site() / c.page).string();
        // There are two wordings: one for a clash with the home page, one for a clash between two
        // rest articles, which also says whose text the page shows.
        const std::string reason =
            std::string(c.page) == "index.html"
                ? "'" + later + "' would make the page 'index.html', the home page of '" + earlier +
                      "', which is never replaced"
                : "'" + later + "' and '" + earlier + "' both make the page '" + c.page +
                      "'; it shows '" + earlier + "', the earlier one";
        EXPECT_EQ(report.status, BuildStatus::kFailedSteps);
        ASSERT_EQ(report.failures.size(), 1u);
        EXPECT_EQ(report.failures[0].step, "write page");
        EXPECT_EQ(report.failures[0].path, page);
        EXPECT_EQ(report.failures[0].reason, reason);
        EXPECT_EQ(report.message,
                  "Some steps failed, and the site was built without them. Click the 'Open "
                  "Output Folder' to see the site\n\nThese steps failed:\n- write page '" +
                      page + "': " + reason);
        EXPECT_EQ(report.warnings, std::vector<std::string>{});
        // The report may name the later article for no page, so that a reader of the list does not
        // take it for published.
        for (const PageWritten& written : report.pages) EXPECT_NE(written.article, later);
        const std::string html = ReadAll(page);
        if (std::string(c.page) == "index.html") {
            EXPECT_EQ(html.rfind("INDEX plain", 0), 0u) << html;
        } else {
            // The "<br>" after the title line marks the article's body. In a list of links the
            // same title is followed by "</a>", so a mere link does not satisfy the search.
            EXPECT_NE(html.find("Line of " + std::string(c.earlier) + "<br>"), std::string::npos)
                << html;
        }
        // The later article's body is on no page (its title may be in a link list).
        EXPECT_EQ(html.find("Line of " + std::string(c.later) + "<br>"), std::string::npos) << html;
    }
}

TEST_F(BuildTest, ArticlesAreNeverChangedAndSeededBuildsRepeat) {
    AddArticle("a.txt");
    AddArticle("b.txt");
    // The bytes EF BB BF stand at the end, where they are no byte order mark. Read as Windows-1252
    // they are three ordinary characters, which the page must show as C3 AF, C2 BB and C2 BF.
    dir_.Write("arts/quotes.txt", "\x93Quoted\x94 it\x92s \xEF\xBB\xBF");
    std::map<std::string, std::string> before;
    for (const auto& e : fs::directory_iterator(dir_ / "arts"))
        before[e.path()] = ReadAll(e.path());
    Build();
    std::map<std::string, std::string> first;
    for (const auto& f : SiteFiles()) first[f] = ReadAll(Site() / f);
    // The second build runs over the site of the first, so this also shows that an existing site
    // has no influence on the new pages.
    Build();
    // A file that only the second build made would be compared with the empty text that the map
    // gives for an unknown name, and so fail unless it is empty.
    for (const auto& f : SiteFiles()) EXPECT_EQ(ReadAll(Site() / f), first[f]) << f;
    for (const auto& [path, bytes] : before) EXPECT_EQ(ReadAll(path), bytes) << path;
    // A Windows-1252 article reaches its page as UTF-8 with its quotes turned into references.
    EXPECT_NE(first["quotes.html"].find("&#34;Quoted&#34; it&#39;s \xC3\xAF\xC2\xBB\xC2\xBF"),
              std::string::npos);
}

// With an address the site gets canonical links, sitemap.xml and robots.txt;
// without one, none of them, and the old site's generated files go too.
TEST_F(BuildTest, ASiteWithAnAddressGetsCanonicalLinksASitemapAndRobots) {
    // Templates this small let whole pages be compared. They go into the no-video folder because
    // the request has no video id.
    dir_.Write("home/template1_novideo/index.html", "<head>#CANONICAL#</head>INDEX");
    dir_.Write("home/template1_novideo/article.html", "<head>#CANONICAL#</head>#ARTICLE_TITLE#");
    // The address has no "/" at its end and already contains an escape. The build must add the
    // slash itself and leave "%20" alone; escaping it again would give "%2520".
    request_.settings.site_url = "https://example.com/my%20site";
    // Fixed here, because an empty date means today's and the expected sitemap would then change
    // every day.
    request_.build_date = "2026-12-17";
    ASSERT_EQ(Build().status, BuildStatus::kDone);
    // The sitemap line of one page. The expected text joins five of them in page order, index
    // first.
    auto loc = [](const char* page) {
        return "  <url><loc>https://example.com/my%20site/" + std::string(page) +
               "</loc><lastmod>2026-12-17</lastmod></url>\n";
    };
    EXPECT_EQ(ReadAll(Site() / "sitemap.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<!-- Made by Quorvane from the site address; the next build makes it again. -->\n"
              "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n" +
                  loc("index.html") + loc("f1.html") + loc("f2.html") + loc("f3.html") +
                  loc("f4.html") + "</urlset>\n");
    EXPECT_EQ(ReadAll(Site() / "robots.txt"),
              "# Made by Quorvane from the site address; the next build makes it again.\n"
              "User-agent: *\nAllow: /\n\nSitemap: https://example.com/my%20site/sitemap.xml\n");
    EXPECT_EQ(ReadAll(Site() / "index.html"),
              "<head><link rel=\"canonical\" href=\"https://example.com/my%20"
              "site/index.html\"></head>INDEX");
    EXPECT_EQ(ReadAll(Site() / "f2.html"),
              "<head><link rel=\"canonical\" href=\"https://example.com/my%20"
              "site/f2.html\"></head>F2");

    // The second build goes over the site that has the address. The two generated files do not end
    // in ".html", so removing old pages does not cover them: the build has to recognise them as
    // its own.
    request_.settings.site_url = "";
    ASSERT_EQ(Build().status, BuildStatus::kDone);
    EXPECT_FALSE(fs::exists(Site() / "sitemap.xml"));
    EXPECT_FALSE(fs::exists(Site() / "robots.txt"));
    // Without an address the placeholder is replaced by nothing; it must not be left standing in
    // the page.
    EXPECT_EQ(ReadAll(Site() / "index.html"), "<head></head>INDEX");
    EXPECT_EQ(ReadAll(Site() / "f2.html"), "<head></head>F2");
}

// A robots.txt or sitemap.xml the user put into the site is the user's: every
// build keeps it, with or without an address, and makes none in its place.
TEST_F(BuildTest, TheUsersOwnRobotsAndSitemapAreKept) {
    // The first build makes the site folder, which the streams below need, as opening a file does
    // not create its folder.
    ASSERT_EQ(Build().status, BuildStatus::kDone);
    const std::string robots = "User-agent: *\nDisallow: /drafts/\n";
    const std::string sitemap = "<?xml version=\"1.0\"?>\n<urlset>mine</urlset>\n";
    // The stream is a temporary that closes at the end of the statement, so the bytes are on file
    // before the next build starts.
    std::ofstream(Site() / "robots.txt", std::ios::binary) << robots;
    std::ofstream(Site() / "sitemap.xml", std::ios::binary) << sitemap;
    // The address is switched on and off again. The last round shows that a build with an address
    // did not take the user's files for its own, which a build without one would then remove.
    for (const char* address : {"", "https://example.com/", ""}) {
        request_.settings.site_url = address;
        ASSERT_EQ(Build().status, BuildStatus::kDone) << address;
        EXPECT_EQ(ReadAll(Site() / "robots.txt"), robots) << address;
        EXPECT_EQ(ReadAll(Site() / "sitemap.xml"), sitemap) << address;
    }
}

}  // namespace
}  // namespace quorvane::site
