#pragma once
// The plan of a build: every file the new site will hold, each with where
// it comes from and its name, worked out before anything is written. The
// build then stages the plan's files (site/stage_files.h) and switches the
// new site in. Adding a kind of file to every site is adding it here.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "site/build.h"
#include "site/folder_walk.h"

namespace quorvane::site {

// Where a file of the new site comes from.
enum class FileSource {
    kKept,        // a file, link or folder of the old site, kept as it is
    kTemplate,    // a file of the template folder
    kBackground,  // the selected background image
    kGenerated,   // made by the build: sitemap.xml and robots.txt of a site with an address
};

struct PlannedFile {
    FileSource source;
    std::filesystem::path name{};       // below the site folder
    std::filesystem::path from{};       // the file it copies; "" for generated files
    EntryKind kind = EntryKind::kFile;  // kept entries: a file, a link or a folder
    unsigned mode = 0;                  // kept folders: their permission bits
    std::string bytes{};                // background and generated files
    bool replaces_kept = false;         // template files: a kept entry has its name
    // Generated files made from the pages written (sitemap.xml), instead of
    // `bytes`.
    std::function<std::string(const std::vector<PageWritten>&)> make{};
};

// A page of the new site, in writing order.
struct PlannedPage {
    std::string name;       // "index.html" or the article's page file name
    std::string article;    // the page's article (its full path)
    std::size_t boxes = 0;  // the row of SitePlan::boxes its featured boxes show
    bool index_page = false;
    // Another page of the plan has the same name: both are written by one
    // writer, the later over the earlier.
    bool name_shared = false;
    // Another article took the name first: the page is not written (its
    // failure is among the plan's page failures).
    bool refused = false;
};

// A failure found while planning, with the place in writing order of the
// page it concerns, so that it is listed among the page failures in order.
using NumberedFailure = std::pair<std::size_t, BuildFailure>;

struct SitePlan {
    // The rest lists as the build leaves them: names and full paths.
    std::vector<std::string> lstNotFeatured;
    std::vector<std::string> lstNotFeatured2;
    // Every page: the index page, the four featured pages, then the rest.
    std::vector<PlannedPage> pages;
    // The articles that featured boxes show, a row of four for each page of a
    // slot; the rest pages share the last row, and hold only its number.
    std::vector<decltype(PageInput::linkedArticlePaths)> boxes;
    std::vector<NumberedFailure> page_failures;
    // The old site's entries the new site keeps, each folder before what it
    // holds; and what keeps the old site from being kept whole (the build
    // cannot finish: the old site goes at the switch).
    std::vector<PlannedFile> kept;
    bool old_site = false;   // there is an old site folder
    unsigned site_mode = 0;  // its permission bits
    std::vector<WalkProblem> keep_problems;
    // The template folder's files and folders (kind kFolder) but its two page
    // templates and what the background replaces, and what of it is not copied.
    std::vector<PlannedFile> template_files;
    std::vector<WalkProblem> template_problems;
    // True when template files would replace kept files: the front end is
    // asked first.
    bool template_replaces_kept = false;
    // The background and the files the build generates.
    std::vector<PlannedFile> made;
};

// The path of the background in every site.
inline const std::filesystem::path kBackgroundName = "assets/images/bg.jpg";

// The pages of `request` and the rest lists; `site` names pages in failures.
// Two articles that make one page name: the earlier keeps it, the later is
// refused. The index page is the main article's alone, even for the same
// article in another slot. The same article in two featured slots writes its
// page twice, the later over the earlier. Reads nothing.
void PlanPages(const BuildRequest& request, const std::filesystem::path& site, SitePlan* plan);

// What the new site keeps of the old one, from the old site's entries: every
// entry but the pages (regular files, or links to regular files, whose name
// ends in ".html" in any letter case). A folder on another file system is a
// keep problem. Reads nothing.
void PlanKeptFiles(const std::vector<FolderEntry>& old_site, const std::filesystem::path& site,
                   SitePlan* plan);

// The template's files, from the entries of the template folder `root`
// (resolved): every file and folder but its two page templates, the file the
// background replaces, links that lead out of it or to a folder, and what is
// no regular file; those are template problems. Reads nothing.
void PlanTemplateFiles(const std::vector<FolderEntry>& entries, const std::filesystem::path& root,
                       SitePlan* plan);

// The whole plan of `request` for the site `paths`: walks the old site and
// the template folder, takes the background's bytes, and with a site address
// adds sitemap.xml and robots.txt. Of the old site's sitemap.xml and
// robots.txt it reads the first bytes: one an earlier build made goes, one of
// the user's own is kept, and then the build makes none by that name. Writes
// nothing.
SitePlan PlanSite(const BuildRequest& request, const SitePaths& paths,
                  const std::filesystem::path& template_folder, std::string background_bytes);

}  // namespace quorvane::site
