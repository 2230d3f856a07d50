/*
 * Checks a site's address and builds from it the canonical link of a page, the sitemap and
 * robots.txt. CheckSiteUrl only judges the setting and SiteAddress only adds the closing "/"; the
 * builders join names straight onto the address, so they need it in the form SiteAddress gives.
 * The two generated files open with fixed heads, by which MadeByTheBuild knows them again.
 */
#include "site/site_address.h"

#include <ctime>
#include <set>

#include "site/derive.h"

namespace quorvane::site {

std::string CheckSiteUrl(std::string_view site_url) {
    std::string_view rest = site_url;
    if (rest.substr(0, 7) == "http://") {
        rest.remove_prefix(7);
    } else if (rest.substr(0, 8) == "https://") {
        rest.remove_prefix(8);
    } else {
        return "it must be an absolute address that starts with http:// or https://";
    }
    if (rest.empty() || rest.front() == '/') return "it names no host";
    // Runs over the whole address, and the first byte that breaks a rule decides the reason given.
    for (const char c : site_url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F) {
            return "it must be printable ASCII without blanks (percent-encode the rest)";
        }
        if (c == '?' || c == '#') return "it must have no query or fragment (\"?\", \"#\")";
        if (c == '"' || c == '<' || c == '>' || c == '\\') {
            return "it must not contain '" + std::string(1, c) + "'";
        }
    }
    return "";
}

std::string SiteAddress(std::string_view site_url) {
    std::string address(site_url);
    if (!address.empty() && address.back() != '/') address += '/';
    return address;
}

std::string PageAddress(std::string_view address, std::string_view page_name) {
    // The href is written for markup already ("&" as "&amp;").
    std::string href = HrefFromPageFileName(page_name);
    if (href.compare(0, 2, "./") == 0) href.erase(0, 2);
    return MarkupEscaped(address) + href;
}

std::string CanonicalLink(std::string_view address, std::string_view page_name) {
    if (address.empty()) return "";
    return "<link rel=\"canonical\" href=\"" + PageAddress(address, page_name) + "\">";
}

namespace {

constexpr std::string_view kSitemapHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!-- Made by Quorvane from the site address; the next build makes it again. -->\n";
constexpr std::string_view kRobotsHead =
    "# Made by Quorvane from the site address; the next build makes it again.\n";

// A caller that reads only kMarkOfTheBuild bytes must still get a whole head, or MadeByTheBuild
// would not know the build's own file. The heads are 119 and 73 bytes long.
static_assert(kSitemapHead.size() <= kMarkOfTheBuild && kRobotsHead.size() <= kMarkOfTheBuild);

}  // namespace

bool MadeByTheBuild(std::string_view head) {
    return head.starts_with(kSitemapHead) || head.starts_with(kRobotsHead);
}

std::string SitemapXml(std::string_view address, const std::vector<std::string>& page_names,
                       std::string_view date) {
    std::string xml = std::string(kSitemapHead) +
                      "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n";
    // Holds views into `page_names`, which outlives it. A repeated name is skipped, so a page
    // keeps its first place.
    std::set<std::string_view> listed;
    for (const std::string& name : page_names) {
        if (!listed.insert(name).second) continue;
        xml += "  <url><loc>" + PageAddress(address, name) + "</loc><lastmod>" + std::string(date) +
               "</lastmod></url>\n";
    }
    return xml + "</urlset>\n";
}

std::string RobotsTxt(std::string_view address) {
    // The address goes in unescaped, as robots.txt is plain text and not markup.
    return std::string(kRobotsHead) + "User-agent: *\nAllow: /\n\nSitemap: " +
           std::string(address) + kSitemapName + "\n";
}

std::string TodayUtc() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &utc);
    return text;
}

}  // namespace quorvane::site
