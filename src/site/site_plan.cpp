#include "site/site_plan.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string_view>
#include <system_error>
#include <unordered_map>

#include "site/derive.h"
#include "site/folder_listing.h"
#include "site/site_address.h"

namespace quorvane::site {
namespace {

namespace fs = std::filesystem;

// For page k (0 the index page, 1 to 4 the featured pages), the slots its
// four featured boxes show. Rest pages keep the row of page 4.
constexpr int kLinkedSlots[][std::tuple_size_v<decltype(PageInput::linkedArticlePaths)>] = {
    {1, 2, 3, 4}, {2, 3, 4, 0}, {3, 4, 1, 0}, {4, 0, 1, 2}, {0, 1, 2, 3}};
static_assert(std::size(kLinkedSlots) == std::tuple_size_v<decltype(BuildRequest::slots)>);

constexpr const char* kIndexPage = "index.html";

// Why a folder is neither kept nor copied.
constexpr const char* kAnotherFileSystem =
    "another file system is mounted there; the build never crosses into it";

// Refuses every page whose name an earlier page of another article took.
void RefuseTakenNames(const fs::path& site, SitePlan* plan) {
    // Each name and the article of the first page to take it, as views of
    // the planned pages, which stay in place meanwhile.
    std::unordered_map<std::string_view, std::string_view> owner;
    owner.reserve(plan->pages.size());
    for (std::size_t number = 0; number < plan->pages.size(); ++number) {
        PlannedPage& page = plan->pages[number];
        const std::string& article = page.article;
        const auto [it, fresh] = owner.emplace(page.name, article);
        if (fresh) continue;
        if (it->second == article && !page.index_page && page.name != kIndexPage) {
            page.name_shared = true;
            for (std::size_t earlier = 0; earlier < number; ++earlier) {
                if (plan->pages[earlier].name == page.name) plan->pages[earlier].name_shared = true;
            }
            continue;
        }
        page.refused = true;
        const std::string owner_article(it->second);
        const std::string reason =
            page.name == kIndexPage
                ? "'" + article + "' would make the page 'index.html', the home page of '" +
                      owner_article + "', which is never replaced"
                : "'" + article + "' and '" + owner_article + "' both make the page '" + page.name +
                      "'; it shows '" + owner_article + "', the earlier one";
        plan->page_failures.push_back(
            {number, {"write page", (site / page.name).string(), reason}});
    }
}

bool IsTopLevel(const fs::path& rel) { return std::next(rel.begin()) == rel.end(); }

// The old site's pages, which the new site never keeps, as the walk of the
// old site passes them over (PlanKeptFiles leaves them out all the same).
bool IsPageName(std::string_view name) { return EndsWithIgnoringCase(name, ".html"); }

}  // namespace

void PlanPages(const BuildRequest& request, const fs::path& site, SitePlan* plan) {
    // The rest lists are rebuilt before any page, with the cursor at the
    // start, so that the same input always gives the same site.
    plan->lstNotFeatured = RestArticles(request);
    // The folder is joined as text: a listed name holds no "/".
    std::string folder = request.article_folder.string();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    plan->lstNotFeatured2.reserve(plan->lstNotFeatured.size());
    for (const std::string& name : plan->lstNotFeatured)
        plan->lstNotFeatured2.push_back(folder + name);

    // The index page, the featured pages, then the rest; every rest page
    // links the boxes of the last featured page.
    plan->pages.reserve(std::size(request.slots) + plan->lstNotFeatured2.size());
    plan->boxes.resize(std::size(request.slots));
    for (std::size_t k = 0; k < std::size(request.slots); ++k) {
        for (std::size_t box = 0; box < std::size(plan->boxes[k]); ++box)
            plan->boxes[k][box] = request.slots[kLinkedSlots[k][box]].path;
        const std::string& article = request.slots[k].path;
        const bool index_page = k == 0;
        plan->pages.push_back(
            {index_page ? kIndexPage : PageFileNameFromPath(article), article, k, index_page});
    }
    const std::size_t last_row = plan->boxes.size() - 1;
    for (const std::string& path : plan->lstNotFeatured2)
        plan->pages.push_back({PageFileNameFromPath(path), path, last_row, false});
    RefuseTakenNames(site, plan);
}

namespace {

// Up to `size` first bytes of the file at `path`; "" when it cannot be read.
std::string FileHead(const fs::path& path, std::size_t size) {
    std::ifstream in(path, std::ios::binary);
    std::string head(size, '\0');
    in.read(head.data(), static_cast<std::streamsize>(size));
    head.resize(static_cast<std::size_t>(in.gcount()));
    return head;
}

}  // namespace

void PlanKeptFiles(const std::vector<FolderEntry>& old_site, const fs::path& site, SitePlan* plan) {
    for (const FolderEntry& entry : old_site) {
        // The old pages, most of a site, go: regular files or links to one.
        if (IsTopLevel(entry.rel) && EndsWithIgnoringCase(entry.rel.string(), ".html") &&
            (entry.kind == EntryKind::kFile ||
             (entry.kind == EntryKind::kLink && entry.target_is_file))) {
            continue;
        }
        if (entry.kind == EntryKind::kFolder && entry.other_file_system) {
            plan->keep_problems.push_back({site / entry.rel, kAnotherFileSystem});
            continue;
        }
        plan->kept.push_back(
            {FileSource::kKept, entry.rel, site / entry.rel, entry.kind, entry.mode, {}});
    }
}

void PlanTemplateFiles(const std::vector<FolderEntry>& entries, const fs::path& root,
                       SitePlan* plan) {
    std::vector<fs::path> passed_over;  // the page templates, should they be folders
    for (const FolderEntry& entry : entries) {
        const fs::path from = root / entry.rel;
        if (IsTopLevel(entry.rel) && (entry.rel == "index.html" || entry.rel == "article.html")) {
            passed_over.push_back(entry.rel);
            continue;
        }
        if (std::any_of(passed_over.begin(), passed_over.end(),
                        [&](const fs::path& p) { return IsInside(entry.rel, p); })) {
            continue;
        }
        switch (entry.kind) {
            case EntryKind::kFolder:
                if (entry.other_file_system) {
                    plan->template_problems.push_back(
                        {from, std::string("skipped: ") + kAnotherFileSystem});
                    continue;
                }
                plan->template_files.push_back(
                    {FileSource::kTemplate, entry.rel, from, EntryKind::kFolder, 0, {}});
                continue;
            case EntryKind::kLink:
                // A link to a file inside the template: the file's content is copied.
                if (entry.target.empty()) {
                    plan->template_problems.push_back(
                        {from, "skipped: a link that leads nowhere (" + entry.target_error + ")"});
                } else if (!IsInside(entry.target, root)) {
                    plan->template_problems.push_back(
                        {from, "skipped: a link that leads out of the template folder"});
                } else if (!entry.target_is_file) {
                    plan->template_problems.push_back({from, "skipped: a link to a folder"});
                } else {
                    break;
                }
                continue;
            case EntryKind::kOther:
                plan->template_problems.push_back({from, "skipped: not a regular file"});
                continue;
            case EntryKind::kFile: break;
        }
        plan->template_files.push_back(
            {FileSource::kTemplate, entry.rel, from, EntryKind::kFile, 0, {}});
    }
}

SitePlan PlanSite(const BuildRequest& request, const SitePaths& paths,
                  const fs::path& template_folder, std::string background_bytes) {
    SitePlan plan;
    PlanPages(request, paths.site, &plan);

    struct stat st {};
    if (::stat(paths.site.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        plan.old_site = true;
        plan.site_mode = st.st_mode & 07777u;
        std::vector<FolderEntry> old_site;
        WalkFolder(paths.site, &old_site, &plan.keep_problems, IsPageName);
        // The sitemap.xml and robots.txt an earlier build made go; the
        // user's own stay.
        std::erase_if(old_site, [&](const FolderEntry& entry) {
            return entry.kind == EntryKind::kFile &&
                   (entry.rel == kSitemapName || entry.rel == kRobotsName) &&
                   MadeByTheBuild(FileHead(paths.site / entry.rel, kMarkOfTheBuild));
        });
        PlanKeptFiles(old_site, paths.site, &plan);
    }

    std::error_code ec;
    const fs::path root = fs::canonical(template_folder, ec);
    if (ec) {
        plan.template_problems.push_back({template_folder, ec.message()});
    } else {
        std::vector<FolderEntry> entries;
        WalkFolder(root, &entries, &plan.template_problems);
        PlanTemplateFiles(entries, root, &plan);
    }
    std::set<fs::path> kept_names;
    for (const PlannedFile& f : plan.kept) kept_names.insert(f.name);
    for (PlannedFile& f : plan.template_files) {
        f.replaces_kept = f.kind == EntryKind::kFile && kept_names.count(f.name) != 0;
        plan.template_replaces_kept = plan.template_replaces_kept || f.replaces_kept;
    }
    // The background takes the place of the template's own.
    std::erase_if(plan.template_files,
                  [](const PlannedFile& f) { return f.name == kBackgroundName; });
    plan.made.push_back({FileSource::kBackground, kBackgroundName, request.background,
                         EntryKind::kFile, 0, std::move(background_bytes)});
    // With an address, sitemap.xml and robots.txt, each unless the old site
    // keeps one of the user's own by that name.
    if (const std::string address = SiteAddress(request.settings.site_url); !address.empty()) {
        const std::string date = request.build_date.empty() ? TodayUtc() : request.build_date;
        if (kept_names.count(kSitemapName) == 0) {
            PlannedFile sitemap{FileSource::kGenerated, kSitemapName, {}, EntryKind::kFile, 0, {}};
            sitemap.make = [address, date](const std::vector<PageWritten>& pages) {
                std::vector<std::string> names;
                for (const PageWritten& page : pages) names.push_back(page.file);
                return SitemapXml(address, names, date);
            };
            plan.made.push_back(std::move(sitemap));
        }
        if (kept_names.count(kRobotsName) == 0) {
            plan.made.push_back(
                {FileSource::kGenerated, kRobotsName, {}, EntryKind::kFile, 0, RobotsTxt(address)});
        }
    }
    return plan;
}

}  // namespace quorvane::site
