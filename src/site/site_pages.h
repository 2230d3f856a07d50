#pragma once
// The pages of a site: the tag table, the index page, the article pages and
// the formatting of article bodies. Each page is built from its own input
// (the article of the page and the four linked articles); the rest list and
// its cursor are the state carried from page to page.

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kit/tool_kit.h"
#include "site/article_cache.h"
#include "site/settings.h"
#include "site/templates.h"

namespace quorvane::site {

// Rewrites a body into spintax and spins it into one variant.
class BodyRewriter {
public:
    virtual ~BodyRewriter() = default;
    virtual std::string RewriteAndSpin(const std::string& body, kit::Random& random) = 0;
};

// A BodyRewriter that hands each body to `rewrite(body, random)`; the front
// ends give it the rewriting engine, which the site build does not know.
template <class Rewrite>
std::unique_ptr<BodyRewriter> MakeBodyRewriter(Rewrite rewrite) {
    class Rewriter : public BodyRewriter {
    public:
        explicit Rewriter(Rewrite r) : rewrite_(std::move(r)) {}
        std::string RewriteAndSpin(const std::string& body, kit::Random& random) override {
            return rewrite_(body, random);
        }

    private:
        Rewrite rewrite_;
    };
    return std::make_unique<Rewriter>(std::move(rewrite));
}

// The tags of the rows of the tag table, in table order.
inline constexpr auto kTags =
    std::to_array<const char*>({"#SITENAME#",          "#SITEHEADLINE#",
                                "#SITEDESCRIPTION#",   "#ADTITLE#",
                                "#ADDESCRIPTION#",     "#ADCTA#",
                                "#ADCTA_URL#",         "#ADTUBEID#",
                                "#FOOTERTEXT#",        "#ARTICLESUMMARY_1#",
                                "#ARTICLESUMMARY_2#",  "#ARTICLESUMMARY_3#",
                                "#ARTICLESUMMARY_4#",  "#ARTICLE_TITLE#",
                                "#ARTICLE_CONTENT#",   "#ARTICLETITLE_1#",
                                "#ARTICLETITLE_2#",    "#ARTICLETITLE_3#",
                                "#ARTICLETITLE_4#",    "#ARTICLELINK_1#",
                                "#ARTICLELINK_2#",     "#ARTICLELINK_3#",
                                "#ARTICLELINK_4#",     "#READMORE#",
                                "#ARTICLES_HEADLINE#", "#OC#",
                                "#CANONICAL#"});
// The values of one page, row by row of the tag table.
using TagValues = std::array<std::string_view, kTags.size()>;

// The tags of one template, rows `first` to `last` (from 1) of the tag table,
// found once for the pages of a build: the places of the tags that the rows
// applied one after the other find in the template's own text (a tag that
// overlaps an earlier row's is not one), and the text between them. A page is
// the pieces with each tag's value put in, in one pass: what a value brings is
// never searched for tags, so a page is never larger than the template and its
// values, and tag text in an article or a setting shows as written.
class TagPlan {
public:
    TagPlan() = default;  // an empty template
    TagPlan(std::string_view text, int first, int last);
    // Puts the values of the plan's rows up to `last` into the pieces once, for
    // templates whose first rows hold the same values on every page.
    void FixRows(const TagValues& values, int last);
    // The page for `values` (only the plan's rows not fixed are read).
    std::string Fill(const TagValues& values) const;
    std::string Fill(const std::array<std::string, kTags.size()>& values) const {
        TagValues views;
        for (std::size_t i = 0; i < views.size(); ++i) views[i] = values[i];
        return Fill(views);
    }

private:
    struct Piece {
        std::string text;
        int row = 0;  // the row whose value follows the text; 0 after the last
    };
    std::vector<Piece> pieces_ = {Piece{}};
};

// The opt-in block that replaces "#OC#" on the index page.
std::string OptInBlock(const std::string& optinCode);

// Every line break (CRLF, LF or a lone CR) becomes "<br><br>" and a line feed.
std::string LineBreaksToHtml(std::string_view text);

// Steps 1 and 2 of the body formatting: the emphasis and quotation tables.
std::string ApplyEmphasisAndQuotes(std::string body);

// What a page problem concerns: the page itself (it could not be made), or
// an article it links whose summary or first line is missing.
enum class PageStep { kPage, kLink, kSummary };

// Why a page that ran out of memory was given up.
inline constexpr const char* kNoPageMemory = "there is not enough memory to make the page";

// A page that could not be written, or an article a page could not use.
struct PageProblem {
    PageStep step;
    std::string path;  // the file concerned
    std::string reason;
};

// What one page shows: its article and the four articles of its featured
// boxes, in box order.
struct PageInput {
    std::string currentArticlePath;
    std::array<std::string, 4> linkedArticlePaths;  // linkedArticlePath1 to linkedArticlePath4
};

// A page whose random choices are made: everything but its body's formatting
// and the tag substitution, which RenderPage does on any thread.
struct PreparedPage {
    bool index_page = false;
    std::string page_name;
    std::string article_path;
    // Rows of the tag table from 10 on but 14 and 15: views of text that
    // outlives the page (the linked articles' summaries, titles and links,
    // the settings), kept in place by the SitePages and its article cache
    // for their whole life.
    TagValues values;
    std::string title;          // row 14; row 15 (the body) is made by RenderPage
    std::string_view text;      // the article's text as read, in the article cache
    std::string formatted;      // its body already formatted, rewritten and spun (which
    bool text_formatted = false;  // draws random numbers), when rewriting is on
    std::string related_links;    // the "More Articles" block, chosen in page order
};

class SitePages {
public:
    // `main_article_path` is the article shown on the index page: a featured
    // box showing it links to "index.html", since it has no page of its own.
    // Problems name pages in `site_folder`.
    SitePages(const SiteSettings& settings, const TemplateSet& templates,
              std::filesystem::path site_folder, std::string main_article_path,
              ArticleCache& articles, kit::Random& random, BodyRewriter* rewriter);

    // The rest list (full paths of the rest articles), whose cursor the
    // interlinking walks from page to page; `cursor` is the entry the walk
    // last stopped on (none: it starts at the first entry).
    void SetRestList(std::vector<std::string> lstNotFeatured2,
                     std::optional<std::size_t> cursor = std::nullopt);
    const std::vector<std::string>& lstNotFeatured2() const { return lstNotFeatured2_; }
    std::optional<std::size_t> lstNotFeatured2Cursor() const { return lstNotFeatured2Cursor_; }

    // The first half of a page ("index.html" for the index page, else the
    // page of input.currentArticlePath): reads the article and makes, in
    // order, every random choice of the page. Pages must be
    // prepared in writing order. Returns nullopt when the article cannot be
    // read (the reason is among problems()).
    std::optional<PreparedPage> PreparePage(const PageInput& input, bool index_page);
    // The second half: the page's HTML. Reads only the templates and the
    // settings, so pages may be rendered on several threads at once. Takes
    // the page's formatted body; the rest of the page stays as it was.
    std::string RenderPage(PreparedPage& page) const;

    // Problems met so far, in the order met; each article's read failure once.
    const std::vector<PageProblem>& problems() const { return problems_; }

    // The page file names of rows 20 to 23 as they go into an href.
    std::string LinkToArticle(const std::string& path) const;

private:
    void NoteUnreadable(PageStep step, const std::string& path, const std::string& reason);
    // The "More Articles" block of a page: walks the rest list's cursor and
    // draws the number of attempts.
    std::string RelatedLinks(const std::string& pageArticlePath);

    const SiteSettings& settings_;
    TagPlan index_plan_;        // rows 1 to 26, those of the settings (1 to 9) fixed
    TagPlan article_plan_;      // rows 1 to 25, those of the settings fixed
    std::string opt_in_block_;  // row 26 of every index page
    std::filesystem::path site_folder_;
    std::string main_article_path_;
    ArticleCache& articles_;
    kit::Random& random_;
    BodyRewriter* rewriter_;
    std::vector<std::string> lstNotFeatured2_;
    std::optional<std::size_t> lstNotFeatured2Cursor_;
    std::vector<std::string> rest_links_;  // the link to each rest article, once made
    std::vector<PageProblem> problems_;
    std::string site_address_;        // "" when the site has none
    std::vector<std::string> noted_;  // articles whose read failure is noted
    struct Linked {
        std::string title;
        std::string link;
    };
    std::unordered_map<std::string, Linked> linked_;  // the articles of featured boxes so far
};

}  // namespace quorvane::site
