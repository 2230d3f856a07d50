#include "site/site_pages.h"

#include <gtest/gtest.h>

#include <map>

#include "kit/text_kit.h"
#include "kit/tool_kit.h"
#include "support/tag_reference.h"
#include "support/temp_dir.h"

namespace quorvane::site {
namespace {

using quorvane::testing::ReadAll;
using quorvane::testing::TempDir;

TEST(TagPlan, FillsEachTagOfTheTemplateOnce) {
    const struct {
        const char* name;
        const char* tmpl;
        int row;  // the row whose value is set (from 1)
        const char* value;
        const char* want;
    } cases[] = {
        {"a later row's tag in a value stays literal", "[#SITENAME#]", 1, "#FOOTERTEXT#",
         "[#FOOTERTEXT#]"},
        {"an earlier row's tag in a value stays literal", "[#FOOTERTEXT#]", 9, "#SITENAME#",
         "[#SITENAME#]"},
        {"a value's own tag stays literal", "[#OC#]", 26, "#OC#", "[#OC#]"},
        {"markup passes unescaped", "<h1>#SITENAME#</h1>", 1, "<b>x</b> & \"y\"",
         "<h1><b>x</b> & \"y\"</h1>"},
        {"a tag twice", "#SITENAME#|#SITENAME#", 1, "S", "S|S"},
        {"#ADCTA# is not part of #ADCTA_URL#", "#ADCTA#/#ADCTA_URL#", 6, "Go", "Go/U"},
        {"unknown tags pass", "#NOTATAG# #sitename#", 1, "S", "#NOTATAG# #sitename#"},
        {"of two overlapping tags the earlier row's is filled", "#FOOTERTEXT#SITENAME#", 1, "S",
         "#FOOTERTEXTS"},
        {"a value ending in \"#\" makes no tag with the text after it", "x#ARTICLE_TITLE#OC#", 14,
         " #", "x #OC#"},
        {"nor one starting with it", "x##ARTICLE_TITLE#y", 14, "OC# ", "x#OC# y"},
        {"nor with text on both sides", "#O#ARTICLE_TITLE#y", 14, "C# ", "#OC# y"},
        {"nor tag-name letters alone", "#ARTICLE#ARTICLE_TITLE#_1#", 14, "TITLE",
         "#ARTICLETITLE_1#"},
        {"nor an empty value", "#O#ARTICLE_TITLE#C#", 14, "", "#OC#"},
        {"a reference passes", "x##ARTICLE_TITLE#y", 14, "It&#39;s ", "x#It&#39;s y"},
    };
    for (const auto& c : cases) {
        std::array<std::string, kTags.size()> values;
        values[8] = "F";     // #FOOTERTEXT#
        values[6] = "U";     // #ADCTA_URL#
        values[16] = "T1";   // #ARTICLETITLE_1#
        values[25] = "OPT";  // #OC#
        values[c.row - 1] = c.value;
        EXPECT_EQ(TagPlan(c.tmpl, 1, 26).Fill(values), c.want) << c.name;
    }
}

// The rows applied one after the other over the whole text, as pages were
// once filled.
std::string SubstituteTagsLiterally(std::string text, const std::array<std::string, kTags.size()>& values,
                                    int first, int last) {
    for (int row = first; row <= last; ++row)
        text = kit::Replace(text, kTags[row - 1], values[row - 1], 0);
    return text;
}

TEST(TagPlan, SameAsTheRowsInTurnUnlessAValueMakesATag) {
    // Pieces that join into tags around values: "#ARTICLE" + "TITLE" + "_1#"
    // is "#ARTICLETITLE_1#" once row 14 has put "TITLE" in.
    const std::string pieces[] = {"#",
                                  "#ARTICLE",
                                  "TITLE",
                                  "_1#",
                                  "#ARTICLE_TITLE#",
                                  "#ARTICLETITLE_1#",
                                  "#ARTICLE_CONTENT#",
                                  "#READMORE#",
                                  "READMORE",
                                  "#READ",
                                  "MORE#",
                                  "#OC#",
                                  "OC",
                                  "#ARTICLELINK_1#",
                                  "ARTICLES_HEADLINE#",
                                  "#FOOTERTEXT#",
                                  "#SITENAME#",
                                  "<p>",
                                  "x y",
                                  "\x01",
                                  "\n"};
    // Values with "#" that can start or end no tag ("&#39;", "x#y"); now and
    // then, below, one with a tag or a "#" that can make one.
    const std::string value_pieces[] = {"",
                                        "TITLE",
                                        "A",
                                        "_1",
                                        "OC",
                                        "Read more",
                                        "b",
                                        "&#39;",
                                        "x#y",
                                        "&#34;OC",
                                        "a long value of more than nineteen bytes"};
    const std::string risky[] = {"#OC#",   "#",   "A#",         "OC# ",
                                 "x#OC#y", "#OC", "#READMORE#", "#ARTICLE_CONTENT#"};
    kit::Random random(23);
    auto text_of = [&](const auto& from, std::size_t count, std::uint32_t parts) {
        std::string text;
        for (std::uint32_t i = 0; i < parts; ++i) text += from[random.RandomNumber(count)];
        return text;
    };
    int same = 0;
    int changed = 0;
    for (int round = 0; round < 8000; ++round) {
        std::array<std::string, kTags.size()> values;
        for (std::string& v : values)
            v = text_of(value_pieces, std::size(value_pieces), random.RandomNumber(3));
        if (random.RandomNumber(2) == 0)
            values[random.RandomNumber(26)] += risky[random.RandomNumber(std::size(risky))];
        const std::string tmpl = text_of(pieces, std::size(pieces), 2 + random.RandomNumber(12));
        const int first = 1 + static_cast<int>(random.RandomNumber(15));
        const int last = 20 + static_cast<int>(random.RandomNumber(7));
        const auto ref = testing::SubstituteTagsBothWays(tmpl, values, first, last);
        // The reference of the rows in turn is the rows in turn.
        ASSERT_EQ(ref.rows_in_turn, SubstituteTagsLiterally(tmpl, values, first, last)) << tmpl;
        const std::string page = TagPlan(tmpl, first, last).Fill(values);
        EXPECT_EQ(page, ref.one_pass)
            << "template: " << tmpl << " rows " << first << " to " << last;
        if (!ref.value_made_a_tag) {
            EXPECT_EQ(page, ref.rows_in_turn) << "template: " << tmpl;
            ++same;
        } else if (page != ref.rows_in_turn) {
            ++changed;
        }
    }
    // Both kinds of page are met.
    EXPECT_GT(same, 2000);
    EXPECT_GT(changed, 50);
}

TEST(TagPlan, FixedRowsFillAsTheRestDo) {
    const std::string tmpl = "#SITENAME#|#ARTICLE_TITLE#|#FOOTERTEXT##SITENAME#|#OC#";
    std::array<std::string, kTags.size()> values;
    for (int row = 1; row <= 26; ++row) values[row - 1] = "v" + std::to_string(row) + "#OC#";
    TagValues settings;
    for (int row = 1; row <= 9; ++row) settings[row - 1] = values[row - 1];
    TagPlan fixed(tmpl, 1, 26);
    fixed.FixRows(settings, 9);
    for (int row = 1; row <= 9; ++row) values[row - 1] += "not read";
    // The fixed rows keep the values they were given.
    EXPECT_EQ(fixed.Fill(values), "v1#OC#|v14#OC#|v9#OC#v1#OC#|v26#OC#");
}

TEST(TagPlan, FillsThePagesOfTheShippedTemplatesAsTheRowsInTurn) {
    std::array<std::string, kTags.size()> values;
    for (int row = 1; row <= 26; ++row) values[row - 1] = "value of row " + std::to_string(row);
    // A body with quotes, which the formatting turns into "&#39;" and "&#34;".
    values[14] = "It&#39;s &#34;quoted&#34;.<br><br>\n";
    TagValues settings;
    for (int row = 1; row <= 9; ++row) settings[row - 1] = values[row - 1];
    for (const char* name :
         {"template1/index.html", "template1/article.html", "template1_novideo/index.html",
          "template1_novideo/article.html", "template2/index.html", "template2/article.html"}) {
        const std::string tmpl =
            ReadAll(std::filesystem::path(QUORVANE_SOURCE_DIR) / "data" / name);
        ASSERT_FALSE(tmpl.empty()) << name;
        TagPlan plan(tmpl, 1, 26);
        plan.FixRows(settings, 9);
        const auto ref = testing::SubstituteTagsBothWays(tmpl, values, 1, 26);
        EXPECT_FALSE(ref.value_made_a_tag) << name;
        EXPECT_EQ(plan.Fill(values), ref.rows_in_turn) << name;
    }
}

TEST(EmphasisAndQuotes, SameAsEveryRowInTurnOverTheWholeText) {
    // The two tables row after row, each over the whole text.
    const std::pair<const char*, const char*> rows[] = {
        {"is very important", "<b>is very important</b>"},
        {"is important", "<b>is important</b>"},
        {"never", "<b>never</b>"},
        {"extremely", "<u>extremely</u>"},
        {"highly", "<u>highly</u>"},
        {"to consider", "<b>to consider</b>"},
        {"you need the ability", "<b>you need the ability</b>"},
        {"you must", "<b>you must</b>"},
        {"Step one:", "<b>Step one:</b>"},
        {"Step two:", "<b>Step two:</b>"},
        {"Step three:", "<b>Step three:</b>"},
        {"freedom", "<u>freedom</u>"},
        {"nothing to do", "<u>nothing to do</u>"},
        {"not necessary", "<u>not necessary</u>"},
        {"i love", "<u>i love</u>"},
        {"'", "&#39;"},
        {"\"", "&#34;"},
        {"\xE2\x80\x9C", "&#34;"},
        {"\xE2\x80\x9D", "&#34;"},
        {"\xE2\x80\x99", "&#39;"}};
    // The one-pass replacement rests on this: no row holds a byte that
    // begins or ends what a replacement adds.
    for (const auto& [find, replacement] : rows) {
        EXPECT_EQ(std::string_view(find).find_first_of("<>&;"), std::string_view::npos) << find;
    }
    const std::string pieces[] = {
        "is ", "very ", "important", "never", "ever", "extremely", "high", "ly", "to ", "consider",
        "you ", "need ", "the ability", "must", "Step ", "one:", "two:", "three:", "freedom",
        "nothing ", "do", "not ", "necessary", "i ", "love", "'", "\"", "\xE2\x80", "\x9C", "\x9D",
        "\x99", "<b>", "&#", "x",
        // Cut rows, so that occurrences overlap: "not
        // necessaryou must", "i lovextremely".
        "necessar", "i lov", "extremel", "you mus", "is importan", "abilit", "\r\n"};
    kit::Random random(5);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        for (std::uint32_t n = random.RandomNumber(12); n > 0; --n)
            text += pieces[random.RandomNumber(std::size(pieces))];
        std::string want = text;
        for (const auto& [find, replacement] : rows)
            want = kit::Replace(want, find, replacement, 0);
        EXPECT_EQ(ApplyEmphasisAndQuotes(text), want) << text;
    }
}

TEST(OptIn, Block) {
    EXPECT_EQ(OptInBlock(""), "");
    EXPECT_EQ(OptInBlock("<form>\r\n</form>"), "<br><center><form>\r\n</form></center><br><br>");
}

TEST(LineBreaks, EveryKindBecomesBreaks) {
    EXPECT_EQ(LineBreaksToHtml("a\r\nb\nc\rd\r\n"), "a<br><br>\nb<br><br>\nc<br><br>\nd<br><br>\n");
    EXPECT_EQ(LineBreaksToHtml("no break"), "no break");
    EXPECT_EQ(LineBreaksToHtml(""), "");
    EXPECT_EQ(LineBreaksToHtml("\r\r\n\n\r"), "<br><br>\n<br><br>\n<br><br>\n<br><br>\n");
}

TEST(LineBreaks, SameAsByteByByte) {
    auto byte_by_byte = [](const std::string& text) {
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '\r' && text[i] != '\n') {
                out += text[i];
                continue;
            }
            out += "<br><br>\n";
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        }
        return out;
    };
    const std::string pieces[] = {"\r", "\n", "\r\n", "\n\r", "a", "line of text", ""};
    kit::Random random(9);
    for (int round = 0; round < 5000; ++round) {
        std::string text;
        for (std::uint32_t n = random.RandomNumber(16); n > 0; --n)
            text += pieces[random.RandomNumber(std::size(pieces))];
        EXPECT_EQ(LineBreaksToHtml(text), byte_by_byte(text)) << text;
    }
}

TEST(EmphasisAndQuotes, Table) {
    const struct {
        const char* in;
        const char* want;
    } cases[] = {
        {"It is very important to consider it.",
         "It <b>is very important</b> <b>to consider</b> it."},
        {"nevertheless", "<b>never</b>theless"},
        {"Never say never", "Never say <b>never</b>"},
        {"you need to consider", "you need <b>to consider</b>"},
        {"is important, extremely highly", "<b>is important</b>, <u>extremely</u> <u>highly</u>"},
        {"Step one: go. Step two: stay. Step three: rest.",
         "<b>Step one:</b> go. <b>Step two:</b> stay. <b>Step three:</b> rest."},
        {"you must, you need the ability", "<b>you must</b>, <b>you need the ability</b>"},
        {"freedom, nothing to do, not necessary, i love",
         "<u>freedom</u>, <u>nothing to do</u>, <u>not necessary</u>, <u>i love</u>"},
        {"don't \"say\" \xE2\x80\x9Cit\xE2\x80\x9D \xE2\x80\x98so\xE2\x80\x99",
         "don&#39;t &#34;say&#34; &#34;it&#34; \xE2\x80\x98so&#39;"},
    };
    for (const auto& c : cases) EXPECT_EQ(ApplyEmphasisAndQuotes(c.in), c.want) << c.in;
}

// A page as the build makes it: prepared in page order (every random choice),
// then rendered. nullopt when it cannot be made (the reason is among the
// problems).
struct Page {
    std::string name;
    std::string html;
};
std::optional<Page> MakePage(SitePages& pages, const PageInput& input, bool index_page) {
    std::optional<PreparedPage> prepared = pages.PreparePage(input, index_page);
    if (!prepared) return std::nullopt;
    const std::string name = prepared->page_name;
    return Page{name, pages.RenderPage(std::move(*prepared))};
}

// A small folder of articles, for the pages.
class PagesTest : public ::testing::Test {
protected:
    PagesTest() {
        for (const char* name :
             {"main.txt", "f1.txt", "f2.txt", "f3.txt", "f4.txt", "a.txt", "b.txt", "c.txt"}) {
            const std::string stem = std::string(name).substr(0, std::string(name).find('.'));
            paths_[stem] = dir_.Write(std::string("arts/") + name,
                                      "Title of " + stem + "\r\nFirst of " + stem + ". Then more.")
                               .string();
        }
        std::filesystem::create_directories(dir_ / "site");
        templates_.txtIndexTemplate =
            "I|#SITENAME#|#ARTICLESUMMARY_1#|#ARTICLE_TITLE#|#ARTICLE_CONTENT#|#ARTICLETITLE_2#|"
            "#ARTICLELINK_4#|#READMORE#|#ARTICLES_HEADLINE#|#OC#";
        templates_.txtInnerPageTemplate =
            "A|#ARTICLE_TITLE#|#ARTICLE_CONTENT#|#ARTICLELINK_1#|#ARTICLELINK_2#|"
            "#ARTICLELINK_3#|#ARTICLELINK_4#|#OC#";
        settings_.txtSiteName = "Site";
        settings_.optinCode = "OPT";
    }

    SitePages Pages(kit::Random& random) {
        return SitePages(settings_, templates_, dir_ / "site", paths_["main"], cache_, random,
                         nullptr);
    }

    // The body of the article `stem` as a page shows it.
    static std::string Body(const std::string& stem) {
        return "Title of " + stem + "<br><br>\nFirst of " + stem + ". Then more.";
    }

    TempDir dir_;
    std::map<std::string, std::string> paths_;
    TemplateSet templates_;
    SiteSettings settings_;
    ArticleCache cache_;
};

TEST_F(PagesTest, IndexPageWhole) {
    kit::Random random(1);
    SitePages pages = Pages(random);
    pages.SetRestList({paths_["a"]});
    const std::optional<Page> page = MakePage(
        pages, {paths_["main"], {paths_["f1"], paths_["f2"], paths_["f3"], paths_["f4"]}}, true);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->name, "index.html");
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
    templates_.txtIndexTemplate = "#ARTICLE_CONTENT#";
    templates_.txtInnerPageTemplate = "#ARTICLE_CONTENT#";
    for (const auto& c : cases) {
        kit::Random random(seed);
        SitePages pages = Pages(random);
        std::vector<std::string> rest;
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
        while (tags.size() < 1000)
            tags += "#ARTICLESUMMARY_" + std::to_string((k + 1) % 4 + 1) + "#";
        summaries[k] = tags + ".";
        boxes[k] =
            dir_.Write("arts/box" + std::to_string(k) + ".txt", summaries[k] + " More.").string();
    }
    std::string every_tag;
    for (const char* tag : kTags) every_tag += tag;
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
    const std::string gone = (dir_ / "arts" / "gone.txt").string();
    pages.SetRestList({gone});
    const std::array<std::string, 4> boxes = {paths_["f1"], paths_["f2"], paths_["f3"],
                                              paths_["f4"]};
    EXPECT_FALSE(MakePage(pages, {gone, boxes}, false));
    const std::optional<Page> page = MakePage(pages, {paths_["a"], boxes}, false);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->name, "a.html");
    EXPECT_EQ(page->html.find("gone.html"), std::string::npos);
    ASSERT_EQ(pages.problems().size(), 1u);
    EXPECT_EQ(pages.problems()[0].reason,
              "cannot read article '" + gone + "': No such file or directory");
}

}  // namespace
}  // namespace quorvane::site
