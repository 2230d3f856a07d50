#include "site/site_pages.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>
#include <vector>

#include "kit/text_kit.h"
#include "site/derive.h"
#include "site/site_address.h"

namespace quorvane::site {
namespace {

struct Pair {
    std::string_view find;
    std::string_view replacement;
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
constexpr int kRowSettingsLast = 9;  // rows 1 to 9 hold settings
constexpr int kRowSummary1 = 10;     // to 13
constexpr int kRowArticleTitle = 14;
constexpr int kRowArticleContent = 15;
constexpr int kRowTitle1 = 16;  // to 19
constexpr int kRowLink1 = 20;   // to 23
constexpr int kRowReadMore = 24;
constexpr int kRowArticlesHeadline = 25;
constexpr int kRowOptIn = 26;
constexpr int kRowCanonical = static_cast<int>(kTags.size());  // the last row

constexpr Pair kQuotes[] = {
    {"'", "&#39;"},
    {"\"", "&#34;"},
    {"\xE2\x80\x9C", "&#34;"},  // left double quotation mark
    {"\xE2\x80\x9D", "&#34;"},  // right double quotation mark
    {"\xE2\x80\x99", "&#39;"},  // right single quotation mark
};

// The first `tag` in `text` from `from`, or npos. Every tag starts with "#",
// which pages hold rarely, so the search goes from one "#" to the next.
std::size_t FindTag(std::string_view text, std::string_view tag, std::size_t from = 0) {
    while (from + tag.size() <= text.size()) {
        const void* hash =
            std::memchr(text.data() + from, '#', text.size() - tag.size() + 1 - from);
        if (hash == nullptr) return std::string_view::npos;
        const auto at = static_cast<std::size_t>(static_cast<const char*>(hash) - text.data());
        if (text.compare(at, tag.size(), tag) == 0) return at;
        from = at + 1;
    }
    return std::string_view::npos;
}

constexpr std::size_t kEmphasisRows = std::size(kEmphasis);
constexpr std::size_t kRows = kEmphasisRows + std::size(kQuotes);

const Pair& Row(std::size_t row) {
    return row < kEmphasisRows ? kEmphasis[row] : kQuotes[row - kEmphasisRows];
}

struct RowAt {
    std::size_t at;
    std::size_t row;
};

// Every occurrence of every row in `body`, in text order, into `found`.
// Returns false when two of them overlap: then the order of the rows decides
// and the rows must be applied one after the other.
bool FindRows(std::string_view body, std::vector<RowAt>* found) {
    // Which pairs of bytes start a row (a row of one byte: with any second
    // byte), and the rows whose first byte is b.
    struct Tables {
        std::array<std::uint64_t, 65536 / 64> starts{};
        std::array<std::uint32_t, 256> first{};
    };
    static const Tables tables = [] {
        Tables t;
        for (std::size_t row = 0; row < kRows; ++row) {
            const std::string_view find = Row(row).find;
            const auto b0 = static_cast<unsigned char>(find[0]);
            t.first[b0] |= 1u << row;
            for (unsigned b1 = 0; b1 < 256; ++b1) {
                if (find.size() == 1 || static_cast<unsigned char>(find[1]) == b1) {
                    const unsigned pair = b0 << 8 | b1;
                    t.starts[pair / 64] |= std::uint64_t{1} << (pair % 64);
                }
            }
        }
        return t;
    }();
    const auto* bytes = reinterpret_cast<const unsigned char*>(body.data());
    const std::size_t size = body.size();
    // The next place from `i` where a row may start: a starting pair, or the
    // last byte. Kept apart so that its loop runs in registers.
    auto next_start = [bytes, size, starts = tables.starts.data()](std::size_t i) {
        for (; i + 1 < size; ++i) {
            const unsigned pair = static_cast<unsigned>(bytes[i]) << 8 | bytes[i + 1];
            if ((starts[pair / 64] >> (pair % 64) & 1) != 0) return i;
        }
        return i;
    };
    std::size_t free_from = 0;  // the end of the last occurrence
    for (std::size_t i = next_start(0); i < size; i = next_start(i + 1)) {
        for (std::uint32_t rows = tables.first[bytes[i]]; rows != 0; rows &= rows - 1) {
            const auto row = static_cast<std::size_t>(__builtin_ctz(rows));
            const std::string_view find = Row(row).find;
            if (size - i < find.size() || std::memcmp(bytes + i, find.data(), find.size()) != 0)
                continue;
            if (i < free_from) return false;
            found->push_back({i, row});
            free_from = i + find.size();
        }
    }
    return true;
}

}  // namespace

TagPlan::TagPlan(std::string_view text, int first, int last) {
    pieces_ = {Piece{std::string(text), 0}};
    // Each row splits the template text left between the places found so far,
    // as applying it to the whole page would, but never the values.
    for (int row = first; row <= last; ++row) {
        const std::string_view tag = kTags[row - 1];
        std::vector<Piece> split;
        split.reserve(pieces_.size());
        for (Piece& piece : pieces_) {
            const std::string_view piece_text = piece.text;
            std::size_t from = 0;
            for (std::size_t hit = FindTag(piece_text, tag); hit != std::string_view::npos;
                 hit = FindTag(piece_text, tag, from)) {
                split.push_back({std::string(piece_text.substr(from, hit - from)), row});
                from = hit + tag.size();
            }
            split.push_back({std::string(piece_text.substr(from)), piece.row});
        }
        pieces_ = std::move(split);
    }
}

void TagPlan::FixRows(const TagValues& values, int last) {
    std::vector<Piece> joined;
    std::string text;
    for (Piece& piece : pieces_) {
        text += piece.text;
        if (piece.row != 0 && piece.row <= last) {
            text += values[piece.row - 1];
        } else {
            joined.push_back({std::move(text), piece.row});
            text.clear();
        }
    }
    pieces_ = std::move(joined);
}

std::string TagPlan::Fill(const TagValues& values) const {
    std::size_t size = 0;
    for (const Piece& piece : pieces_)
        size += piece.text.size() + (piece.row != 0 ? values[piece.row - 1].size() : 0);
    std::string page;
    page.reserve(size);
    for (const Piece& piece : pieces_) {
        page.append(piece.text);
        if (piece.row != 0) page.append(values[piece.row - 1]);
    }
    return page;
}

std::string OptInBlock(const std::string& optinCode) {
    if (optinCode.empty()) return "";
    return "<br><center>" + optinCode + "</center><br><br>";
}

std::string LineBreaksToHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    const char* at = text.data();
    const char* const end = at + text.size();
    // The next line feed and carriage return, each searched for again only
    // once passed, so that a text of one kind of break is read once.
    auto next = [end](const char* from, char c) {
        const void* hit = std::memchr(from, c, static_cast<std::size_t>(end - from));
        return hit != nullptr ? static_cast<const char*>(hit) : end;
    };
    const char* lf = next(at, '\n');
    const char* cr = next(at, '\r');
    for (;;) {
        const char* brk = std::min(lf, cr);
        out.append(at, static_cast<std::size_t>(brk - at));
        if (brk == end) break;
        out.append("<br><br>\n");
        at = brk + 1;
        if (*brk == '\r' && at < end && *at == '\n') ++at;
        if (lf < at) lf = next(at, '\n');
        if (cr < at) cr = next(at, '\r');
    }
    return out;
}

std::string ApplyEmphasisAndQuotes(std::string body) {
    // What a replacement adds ("<b>", "</b>", "<u>", "</u>", "&#39;", "&#34;")
    // begins with "<" or "&" and ends with ">" or ";", which no row holds, and
    // no row fits inside it: a replacement never makes an occurrence of a
    // later row, and breaks one only where two occurrences overlap. When none
    // do, the rows applied one after the other come to replacing each
    // occurrence in place.
    std::vector<RowAt> found;
    if (!FindRows(body, &found)) {
        for (std::size_t row = 0; row < kRows; ++row) {
            if (body.find(Row(row).find) != std::string::npos)
                body = kit::Replace(body, Row(row).find, Row(row).replacement, 0);
        }
        return body;
    }
    if (found.empty()) return body;
    std::string out;
    out.reserve(body.size() + found.size() * 8);
    std::size_t from = 0;
    for (const RowAt& hit : found) {
        const Pair& row = Row(hit.row);
        out.append(body, from, hit.at - from);
        out.append(row.replacement);
        from = hit.at + row.find.size();
    }
    out.append(body, from);
    return out;
}

SitePages::SitePages(const SiteSettings& settings, const TemplateSet& templates,
                     std::filesystem::path site_folder, std::string main_article_path,
                     ArticleCache& articles, kit::Random& random, BodyRewriter* rewriter)
    : settings_(settings),
      site_folder_(std::move(site_folder)),
      main_article_path_(std::move(main_article_path)),
      articles_(articles),
      random_(random),
      rewriter_(rewriter),
      site_address_(SiteAddress(settings.site_url)) {
    // Rows 1 to 9 depend on the settings alone: they are put in once.
    const TagValues values = {
        settings.txtSiteName,  settings.txtSiteHeadline,  settings.txtSiteDescription,
        settings.txtAdTitle,   settings.txtAdDescription, settings.txtButtonText,
        settings.txtButtonUrl, settings.video_id,         settings.txtFooter};
    // Row 26, the opt-in block, is substituted on the index page only (an
    // article page keeps its tag as written).
    index_plan_ = TagPlan(templates.txtIndexTemplate, 1, kRowCanonical);
    index_plan_.FixRows(values, kRowSettingsLast);
    article_plan_ = TagPlan(templates.txtInnerPageTemplate, 1, kRowCanonical);
    article_plan_.FixRows(values, kRowSettingsLast);
    opt_in_block_ = OptInBlock(settings.optinCode);
}

void SitePages::SetRestList(std::vector<std::string> lstNotFeatured2,
                            std::optional<std::size_t> cursor) {
    lstNotFeatured2_ = std::move(lstNotFeatured2);
    lstNotFeatured2Cursor_ = cursor;
    rest_links_.assign(lstNotFeatured2_.size(), std::string());
}

void SitePages::NoteUnreadable(PageStep step, const std::string& path, const std::string& reason) {
    if (std::find(noted_.begin(), noted_.end(), path) != noted_.end()) return;
    noted_.push_back(path);
    problems_.push_back({step, path, reason});
}

std::string SitePages::LinkToArticle(const std::string& path) const {
    return HrefFromPageFileName(path == main_article_path_ ? "index.html"
                                                           : PageFileNameFromPath(path));
}

std::optional<PreparedPage> SitePages::PreparePage(const PageInput& input, bool index_page) {
    const std::string& article = input.currentArticlePath;
    const std::array<std::string, 4>& linked = input.linkedArticlePaths;
    PreparedPage page;
    page.index_page = index_page;
    page.page_name = index_page ? "index.html" : PageFileNameFromPath(article);
    page.article_path = article;

    std::string_view text;
    std::string reason;
    if (!articles_.Text(article, &text, &reason)) {
        problems_.push_back({PageStep::kPage, (site_folder_ / page.page_name).string(),
                             "cannot read article '" + article + "': " + reason});
        noted_.push_back(article);
        return std::nullopt;
    }

    TagValues& values = page.values;
    auto set = [&values](int row, std::string_view value) { values[row - 1] = value; };
    for (int k = 0; k < 4; ++k) {
        const ArticleCache::Info& info = articles_.Get(linked[k]);
        if (!info.readable) NoteUnreadable(PageStep::kSummary, linked[k], info.error);
        set(kRowSummary1 + k, info.summary);
    }
    page.title = PageTitleFromPath(article);
    for (int k = 0; k < 4; ++k) {
        // Pages link the same few articles over and over: their title and
        // link are made once.
        auto [it, fresh] = linked_.try_emplace(linked[k]);
        if (fresh) it->second = {PageTitleFromPath(linked[k]), LinkToArticle(linked[k])};
        set(kRowTitle1 + k, it->second.title);
        set(kRowLink1 + k, it->second.link);
    }
    set(kRowReadMore, settings_.txtReadMore);
    set(kRowArticlesHeadline, settings_.txtRelatedArticles);
    set(kRowOptIn, opt_in_block_);

    // The random choices in their order: the rewriter's spin first, then
    // the related links.
    if (settings_.rewrite_articles && rewriter_ != nullptr) {
        page.formatted =
            rewriter_->RewriteAndSpin(ApplyEmphasisAndQuotes(LineBreaksToHtml(text)), random_);
        page.text_formatted = true;
    } else {
        page.text = text;  // formatted by RenderPage, on a writer's thread
    }
    if (!index_page && !lstNotFeatured2_.empty()) page.related_links = RelatedLinks(article);
    return page;
}

std::string SitePages::RenderPage(PreparedPage& page) const {
    std::string body = page.text_formatted ? std::move(page.formatted)
                                           : ApplyEmphasisAndQuotes(LineBreaksToHtml(page.text));
    body += page.related_links;
    TagValues values = page.values;
    values[kRowArticleTitle - 1] = page.title;
    values[kRowArticleContent - 1] = body;
    if (!page.index_page) values[kRowOptIn - 1] = kTags[kRowOptIn - 1];
    const std::string canonical = CanonicalLink(site_address_, page.page_name);
    values[kRowCanonical - 1] = canonical;
    return (page.index_page ? index_plan_ : article_plan_).Fill(values);
}

std::string SitePages::RelatedLinks(const std::string& pageArticlePath) {
    std::string body = "<h3>" + settings_.txtMoreArticles + "</h3>";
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
            NoteUnreadable(PageStep::kLink, e, info.error);
            continue;
        }
        // Each rest article is linked from several pages: its link is made once.
        std::string& link = rest_links_[*lstNotFeatured2Cursor_];
        if (link.empty()) {
            link = "<a href=\"" + HrefFromPageFileName(PageFileNameFromPath(e)) + "\">";
            link.append(info.first_line).append("</a><br>");
        }
        body += link;
    }
    return body;
}

}  // namespace quorvane::site
