#include "site/site_pages.h"

#include <algorithm>
#include <new>

#include "kit/file_kit.h"
#include "kit/text_kit.h"
#include "site/derive.h"

namespace quorvane::site {
namespace {

struct Pair {
    const char* find;
    const char* replacement;
};

// Applied in this order: "is very important" is bolded whole before row 2 runs.
constexpr Pair kEmphasis[] = {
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
};

// Rows of the tag table (from 1) that the page builders fill.
constexpr int kRowSummary1 = 10;  // to 13
constexpr int kRowArticleTitle = 14;
constexpr int kRowArticleContent = 15;
constexpr int kRowTitle1 = 16;  // to 19
constexpr int kRowLink1 = 20;   // to 23
constexpr int kRowReadMore = 24;
constexpr int kRowArticlesHeadline = 25;
constexpr int kRowOptIn = 26;

constexpr const char* kNoMemory = "there is not enough memory to make the page";

constexpr Pair kQuotes[] = {
    {"'", "&#39;"},
    {"\"", "&#34;"},
    {"\xE2\x80\x9C", "&#34;"},  // left double quotation mark
    {"\xE2\x80\x9D", "&#34;"},  // right double quotation mark
    {"\xE2\x80\x99", "&#39;"},  // right single quotation mark
};

}  // namespace

std::string SubstituteTags(std::string text, const std::array<std::string, 26>& values,
                           int first, int last) {
    for (int row = first; row <= last; ++row) {
        text = kit::Replace(text, kTags[row - 1], values[row - 1], 0);
    }
    return text;
}

std::string OptInBlock(const std::string& optinCode) {
    if (optinCode.empty()) return "";
    return "<br><center>" + optinCode + "</center><br><br>";
}

std::string LineBreaksToHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') continue;
        out.append(text.substr(start, i - start));
        out.append("<br><br>\n");
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    out.append(text.substr(start));
    return out;
}

std::string ApplyEmphasisAndQuotes(std::string body) {
    for (const Pair& p : kEmphasis) body = kit::Replace(body, p.find, p.replacement, 0);
    for (const Pair& p : kQuotes) body = kit::Replace(body, p.find, p.replacement, 0);
    return body;
}

SitePages::SitePages(const SiteSettings& settings, const TemplateSet& templates,
                     std::filesystem::path site_folder, std::string main_article_path,
                     ArticleCache& articles, kit::Random& random, BodyRewriter* rewriter)
    : settings_(settings),
      site_folder_(std::move(site_folder)),
      main_article_path_(std::move(main_article_path)),
      articles_(articles),
      random_(random),
      rewriter_(rewriter) {
    // Rows 1 to 9 depend on the settings alone and run first on every page, so
    // they are applied to the templates once.
    const std::array<std::string, 26> values = {
        settings.txtSiteName,      settings.txtSiteHeadline, settings.txtSiteDescription,
        settings.txtAdTitle,       settings.txtAdDescription, settings.txtButtonText,
        settings.txtButtonUrl,     settings.txtVideoUrl,     settings.txtFooter};
    index_after_settings_ = SubstituteTags(templates.txtIndexTemplate, values, 1, 9);
    article_after_settings_ = SubstituteTags(templates.txtInnerPageTemplate, values, 1, 9);
}

void SitePages::SetRestList(std::vector<std::string> lstNotFeatured2,
                            std::optional<std::size_t> cursor) {
    lstNotFeatured2_ = std::move(lstNotFeatured2);
    lstNotFeatured2Cursor_ = cursor;
}

void SitePages::NoteUnreadable(const std::string& step, const std::string& path,
                               const std::string& reason) {
    if (std::find(noted_.begin(), noted_.end(), path) != noted_.end()) return;
    noted_.push_back(path);
    problems_.push_back({step, path, reason});
}

std::string SitePages::LinkToArticle(const std::string& path) const {
    return HrefFromPageFileName(path == main_article_path_ ? "index.html" : PageFileNameFromPath(path));
}

std::optional<std::string> SitePages::BuildIndexPage(const PageInput& page) {
    return BuildPage(page, true);
}

std::optional<std::string> SitePages::BuildArticlePage(const PageInput& page) {
    return BuildPage(page, false);
}

std::optional<std::string> SitePages::BuildPage(const PageInput& input, bool index_page) {
    std::string page_name;
    try {
        page_name = index_page ? "index.html" : PageFileNameFromPath(input.currentArticlePath);
        return WritePage(input, index_page, page_name);
    } catch (const std::bad_alloc&) {
        // The article is given up; the build goes on with the next page.
        problems_.push_back({"page", (site_folder_ / page_name).string(),
                             "cannot make the page of '" + input.currentArticlePath + "': " + kNoMemory});
        return std::nullopt;
    }
}

std::optional<std::string> SitePages::WritePage(const PageInput& input, bool index_page,
                                                const std::string& page_name) {
    const std::string& article = input.currentArticlePath;
    const std::array<std::string, 4>& linked = input.linkedArticlePaths;
    std::string text;
    std::string reason;
    if (!articles_.TakeText(article, &text, &reason)) {
        problems_.push_back({"page", (site_folder_ / page_name).string(),
                             "cannot read article '" + article + "': " + reason});
        noted_.push_back(article);
        return std::nullopt;
    }

    std::array<std::string, 26> values;
    auto set = [&values](int row, std::string value) { values[row - 1] = std::move(value); };
    for (int k = 0; k < 4; ++k) {
        const ArticleCache::Info& info = articles_.Get(linked[k]);
        if (!info.readable) NoteUnreadable("summary", linked[k], info.error);
        set(kRowSummary1 + k, info.summary);
    }
    set(kRowArticleTitle, ArticleTitleFromPath(article));
    set(kRowArticleContent, FormatArticleBody(LineBreaksToHtml(text), !index_page, article));
    text.clear();
    text.shrink_to_fit();
    for (int k = 0; k < 4; ++k) set(kRowTitle1 + k, ArticleTitleFromPath(linked[k]));
    for (int k = 0; k < 4; ++k) set(kRowLink1 + k, LinkToArticle(linked[k]));
    set(kRowReadMore, settings_.txtReadMore);
    set(kRowArticlesHeadline, settings_.txtRelatedArticles);
    set(kRowOptIn, OptInBlock(settings_.optinCode));

    // Row 26, the opt-in block, is substituted on the index page only.
    std::string page = SubstituteTags(index_page ? index_after_settings_ : article_after_settings_,
                                      values, kRowSummary1, index_page ? kRowOptIn : kRowArticlesHeadline);
    const std::filesystem::path target = site_folder_ / page_name;
    if (!kit::SaveTextFile(target, page, &reason)) {
        problems_.push_back({"page", target.string(), "cannot write the page: " + reason});
        return std::nullopt;
    }
    return page_name;
}

std::string SitePages::FormatArticleBody(std::string body, bool addRelatedLinks,
                                         const std::string& pageArticlePath) {
    body = ApplyEmphasisAndQuotes(std::move(body));
    if (settings_.chkRewriteArticles && rewriter_ != nullptr) {
        body = rewriter_->RewriteAndSpin(body, random_);
    }
    if (!addRelatedLinks || lstNotFeatured2_.empty()) return body;

    body += "<h3>" + settings_.txtMoreArticles + "</h3>";
    const std::uint32_t attempts = 3 + random_.RandomNumber(3);
    for (std::uint32_t n = 0; n < attempts; ++n) {
        if (!lstNotFeatured2Cursor_ || *lstNotFeatured2Cursor_ + 1 >= lstNotFeatured2_.size()) {
            lstNotFeatured2Cursor_ = 0;
        } else {
            ++*lstNotFeatured2Cursor_;
        }
        const std::string& e = lstNotFeatured2_[*lstNotFeatured2Cursor_];
        if (e == pageArticlePath) continue;
        const ArticleCache::Info& info = articles_.Get(e);
        if (!info.readable) {
            // Its page cannot exist either: no link to it.
            NoteUnreadable("link", e, info.error);
            continue;
        }
        body += "<a href=\"" + HrefFromPageFileName(PageFileNameFromPath(e)) + "\">" +
                info.first_line + "</a><br>";
    }
    return body;
}

}  // namespace quorvane::site
