#pragma once
// The site build: from the five selected articles, the article folder and the
// settings to a complete site in <program folder>/output/template<variation>.

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/tool_kit.h"
#include "site/settings.h"
#include "site/site_pages.h"
#include "site/staging.h"

namespace quorvane::site {

// The selection slots: 0 the main article, 1 to 4 the featured articles.
inline constexpr std::size_t kSlotCount = 5;

// One selection slot.
struct Slot {
    std::string path;        // the article's full path; "" when empty
    std::string shown_name;  // the file name shown for it
};

struct BuildFailure {
    std::string step;
    std::string path;
    std::string reason;
};

struct BuildRequest {
    std::filesystem::path program_folder;
    // Where the site goes: an absolute path whose parent exists, or empty for
    // <program_folder>/output/template<variation>. A folder of its own is
    // refused when it is not empty and holds no site the build made there.
    std::filesystem::path site_folder;
    SiteSettings settings;
    std::array<Slot, kSlotCount> slots;
    // The article folder and its listed ".txt" files, in list order.
    std::filesystem::path article_folder;
    std::vector<std::string> article_files;
    // The full path of the selected background image; "" when none.
    std::string background;
    // When articles are to be rewritten but the rule base cannot be used:
    // the failed rule load, listed among the failed steps of the build
    // (step "" when the rules are fine).
    BuildFailure rules_failure;
    // Threads that render and write pages besides the build's own; 0 for
    // DefaultPageThreads(). The site is the same whatever the number.
    unsigned page_threads = 0;
    // The date ("YYYY-MM-DD") sitemap.xml gives as every page's last change;
    // "" for today's in UTC.
    std::string build_date;
};

enum class BuildStatus { kDone, kFailedSteps, kRefused };

struct PageWritten {
    std::string file;     // the page file name in the site folder
    std::string article;  // the article it shows
};

struct BuildReport {
    BuildStatus status = BuildStatus::kRefused;
    std::string title;    // of the closing message
    std::string message;  // the closing message
    std::filesystem::path site;
    std::vector<PageWritten> pages;
    std::vector<BuildFailure> failures;
    std::vector<std::string> warnings;
    // The rest lists as the build left them.
    std::vector<std::string> lstNotFeatured;
    std::vector<std::string> lstNotFeatured2;
    // True when the new site replaced the old one; a build that could not
    // finish (kFailedSteps) leaves the old site as it was.
    bool switched = false;
    double seconds = 0;
};

// The moments of a build, in this order, that tests wait for.
enum class BuildStage {
    kStaging,       // the site is locked; the staging folder is made and filled next
    kWritingPages,  // the first page is written next
    kPagesWritten,  // every page is written; the background is copied next
    kSwitching,     // the new site is complete; the two change places next
    // Only where the file system cannot exchange two folders: the old site
    // is under its aside name; the new one moves in next.
    kOldSiteAside,
    kSwitched,  // the new site is in place; the old one is removed next
};

// What the build tells its front end while it runs.
class BuildObserver {
public:
    virtual ~BuildObserver() = default;
    // Pages written (or given up) so far, of the pages to write. Called from
    // the threads that write pages, one call at a time.
    virtual void Progress(std::size_t done, std::size_t total) { (void)done, (void)total; }
    // Asked once, before the template's files replace files of the old site
    // in the new one: false keeps the old site's versions.
    virtual bool ConfirmReplace(const std::string& question) {
        (void)question;
        return true;
    }
    // True when the front end wants the build to stop; asked before each page.
    // A stopped build writes no further page and no background, and reports
    // the step "stop" as failed.
    virtual bool StopRequested() { return false; }
    // The build reached `stage`.
    virtual void Reached(BuildStage stage) { (void)stage; }
};

// The messages of the build.
inline constexpr const char* kMissingInfoTitle = "Missing Info";
inline constexpr const char* kMissingInfoText = "You need to select more articles for your site.";
inline constexpr const char* kNoBackgroundTitle = "Error";
inline constexpr const char* kNoBackgroundText = "Please select a background.";
inline constexpr const char* kDoneTitle = "Done";
inline constexpr const char* kDoneText =
    "Done! Process complete. Click the 'Open Output Folder' to see the site";
inline constexpr const char* kBusyTitle = "Error";
inline constexpr const char* kBusyText = "another build of this site is running";
inline constexpr const char* kNotFinishedTitle = "Error";

// The failed step of a rule file that cannot be used for rewriting, and its
// reason when the file was read but holds no rule.
inline constexpr const char* kLoadRulesStep = "load rules";

// The site folder of a variation.
std::filesystem::path SiteFolder(const std::filesystem::path& program_folder,
                                 const std::string& variation);
// The site folder of `request`: its own, or that of its variation.
std::filesystem::path SiteFolder(const BuildRequest& request);

// The rest articles of `request`: its listed files whose name is no slot's
// shown name, in list order. The build writes a page for each.
std::vector<std::string> RestArticles(const BuildRequest& request);

// The number of pages the build of `request` writes: the index page, the four
// featured pages and one page per rest article.
std::size_t PagesToWrite(const BuildRequest& request);

// Runs the whole build: checks the request, takes the site's lock and clears
// what an interrupted build left, works out the plan of every file of the
// new site (site/site_plan.h), stages it (site/stage_files.h) and switches
// the new site in (site/staging.h). Nothing in the output folder changes when the request
// is refused (an empty slot, no background, a missing template, a variation
// that is no folder name, another build of the same site running). Past that
// point the new site is made in a staging folder, a failing step is reported
// and the build goes on; at the end the new site replaces the old one in one
// step. A build that cannot finish (no staging folder, a full disk, a switch
// that fails) leaves the old site as it was. Article files are only ever read.
BuildReport BuildSite(const BuildRequest& request, kit::Random& random, BodyRewriter* rewriter,
                      BuildObserver& observer);
// The same through the file-system calls `files`.
BuildReport BuildSite(const BuildRequest& request, kit::Random& random, BodyRewriter* rewriter,
                      BuildObserver& observer, BuildFiles& files);

}  // namespace quorvane::site
