#pragma once
// The site settings record: what the Step 2 fields hold, and the settings
// file that gives them on the command line.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::site {

// Every setting with the window's start value. Values are used exactly as
// typed: no trimming, no escaping, no check.
struct SiteSettings {
    std::string txtSiteName;
    std::string txtSiteHeadline;
    std::string txtSiteDescription;
    std::string txtFooter;
    std::string txtRelatedArticles = "Featured Articles";
    std::string txtReadMore = "Read More";
    std::string txtMoreArticles = "More Articles";
    std::string txtAdTitle = "Learn How to YXZ.";
    std::string txtAdDescription = "Learn How to XYZ with just some clicks.";
    std::string txtButtonText = "Learn More";
    std::string txtButtonUrl = "http://";
    std::string video_id;
    std::string variation = "1";
    std::string background;  // a file name in <home>/appimages or a path; "" = the first there
    std::string optinCode;
    // The site's address ("https://example.com/"): with one, every page gets a
    // canonical link and the site a sitemap.xml and a robots.txt; "" for none.
    std::string site_url;
    bool rewrite_articles = false;
    // How the rewrite dresses its groups (rewrite::RewriteOptions; the front
    // ends map these onto it, as this library does not use the engine).
    bool keep_capitals = false;
    bool keep_original = false;
};

// Every settings-file key, in the order of the settings file.
std::vector<std::string> SettingKeys();

// Sets the setting named by its settings-file key ("site_name", ...) from
// plain text; "true"/"false" for rewrite_articles, keep_capitals and
// keep_original. Returns false with the
// reason when the key is unknown (the reason then names every key) or the
// value does not fit.
bool ApplySetting(SiteSettings* settings, std::string_view key, std::string_view value,
                  std::string* error);

// Applies "KEY=VALUE".
bool ApplySettingAssignment(SiteSettings* settings, std::string_view assignment,
                            std::string* error);

// Reads a TOML settings file over `settings`. Every key is optional; an
// unknown key or a value of the wrong type is an error naming the key.
bool LoadSettingsFile(const std::filesystem::path& path, SiteSettings* settings,
                      std::string* error);

}  // namespace quorvane::site
