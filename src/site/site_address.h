#pragma once
// What a build makes of the site's address (the setting site_url): each
// page's canonical link, sitemap.xml and robots.txt. With no address the
// build makes none of them.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::site {

// The files the build makes at the top of a site with an address. Each
// begins with a mark that says the build made it: a file of that name that
// the build made is never kept from an old site, but one the user put there
// is kept, and the build then makes none in its place.
inline constexpr const char* kSitemapName = "sitemap.xml";
inline constexpr const char* kRobotsName = "robots.txt";

// Whether `head`, the first bytes of a sitemap.xml or robots.txt, begins as
// the build writes them (MarkOfTheBuild bytes at most are needed).
bool MadeByTheBuild(std::string_view head);
inline constexpr std::size_t kMarkOfTheBuild = 160;

// "" when `site_url` can be a site's address (an absolute http:// or
// https:// address with a host, of printable ASCII, with no query or
// fragment; the closing "/" may be missing), otherwise why not.
std::string CheckSiteUrl(std::string_view site_url);

// The address of a site from its setting: with a closing "/", added when
// missing; "" for "".
std::string SiteAddress(std::string_view site_url);

// The absolute address of the page `page_name` as HTML and XML text ("&" as
// "&amp;"): its href (percent-encoded as the links between pages are)
// resolved against the site address `address`.
std::string PageAddress(std::string_view address, std::string_view page_name);

// The page's <link rel="canonical" href="..."> for the site at `address`;
// "" when the site has no address.
std::string CanonicalLink(std::string_view address, std::string_view page_name);

// sitemap.xml (sitemaps.org 0.9) of the site at `address`: every page of
// `page_names`, once each in the order given, with `date` ("YYYY-MM-DD") as
// its last change.
std::string SitemapXml(std::string_view address, const std::vector<std::string>& page_names,
                       std::string_view date);

// robots.txt of the site at `address`: every robot may read everything, and
// the sitemap is named.
std::string RobotsTxt(std::string_view address);

// Today's date in UTC as "YYYY-MM-DD".
std::string TodayUtc();

}  // namespace quorvane::site
