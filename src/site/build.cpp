#include "site/build.h"

#include <chrono>
#include <map>
#include <system_error>

#include "kit/file_kit.h"
#include "site/build_checks.h"
#include "site/closing_message.h"
#include "site/copy_tree.h"
#include "site/derive.h"
#include "site/folder_listing.h"
#include "site/templates.h"

namespace quorvane::site {
namespace {

namespace fs = std::filesystem;

BuildReport Refused(std::string title, std::string message) {
    BuildReport report;
    report.status = BuildStatus::kRefused;
    report.title = std::move(title);
    report.message = std::move(message);
    return report;
}

// For page k (0 the index page, 1 to 4 the featured pages), the slots its
// four featured boxes show. Rest pages keep the row of page 4.
constexpr int kLinkedSlots[5][4] = {
    {1, 2, 3, 4}, {2, 3, 4, 0}, {3, 4, 1, 0}, {4, 0, 1, 2}, {0, 1, 2, 3}};

void DeleteOldPages(const fs::path& site, BuildReport* report) {
    std::error_code ec;
    if (!fs::is_directory(site, ec)) return;
    std::vector<std::string> pages;
    std::string error;
    if (!ListFiles(site, ".html", &pages, &error)) {
        report->failures.push_back({"delete old pages", site.string(), error});
        return;
    }
    for (const std::string& name : pages) {
        std::error_code remove_ec;
        if (!fs::remove(site / name, remove_ec) && remove_ec) {
            report->failures.push_back({"delete old page", (site / name).string(), remove_ec.message()});
        }
    }
}

}  // namespace

fs::path SiteFolder(const fs::path& program_folder, const std::string& variation) {
    return program_folder / "output" / ("template" + variation);
}

BuildReport BuildSite(const BuildRequest& request, kit::Random& random, BodyRewriter* rewriter,
                      BuildObserver& observer) {
    const auto started = std::chrono::steady_clock::now();
    const SiteSettings& settings = request.settings;

    if (std::optional<BuildReport> refused = CheckBuildRequest(request)) return *refused;
    const std::string& variation = settings.cboVariation;
    if (variation.find('/') != std::string::npos || variation.find('\0') != std::string::npos) {
        return Refused("Error", "The template variation '" + variation +
                                    "' cannot be used: it must not contain \"/\".");
    }

    TemplateSet templates;
    std::string error;
    if (!LoadTemplates(request.program_folder, variation, settings.txtVideoUrl, &templates, &error)) {
        return Refused("Error", "Cannot build the site: " + error);
    }
    const fs::path template_folder = TemplateFolder(request.program_folder, variation);
    std::error_code ec;
    if (!fs::is_directory(template_folder, ec)) {
        return Refused("Error", "Cannot build the site: the template folder '" +
                                    template_folder.string() + "' does not exist");
    }

    if (request.background.empty()) return Refused(kNoBackgroundTitle, kNoBackgroundText);
    std::string background_bytes;
    if (!kit::ReadFileBytes(request.background, &background_bytes, &error)) {
        return Refused(kNoBackgroundTitle, "Cannot use the background image '" +
                                               request.background + "': " + error);
    }

    // From here on the output folder changes; a failing step is reported and
    // the build goes on.
    BuildReport report;
    const fs::path site = SiteFolder(request.program_folder, variation);
    report.site = site;
    if (settings.chkRewriteArticles && !request.rules_failure.step.empty()) {
        report.failures.push_back(request.rules_failure);
    }
    DeleteOldPages(site, &report);

    CopyOptions copy;
    copy.skip_top_level = {"index.html", "article.html"};
    copy.confirm_replace = [&] {
        return observer.ConfirmReplace("Some files in '" + site.string() +
                                       "' will be replaced by the files of the template. "
                                       "Replace them?");
    };
    for (const CopyProblem& p : CopyTree(template_folder, site, copy)) {
        report.failures.push_back({"copy template", p.path.string(), p.reason});
    }
    if (!fs::is_directory(site, ec)) {
        report.failures.push_back({"create site folder", site.string(),
                                   ec ? ec.message() : "it is not a folder"});
        SetClosingMessage(&report);
        return report;
    }

    // The rest lists are rebuilt before any page, with the cursor at the
    // start, so that the same input always gives the same site.
    for (const std::string& name : request.article_files) {
        bool selected = false;
        for (const Slot& slot : request.lblSelected) selected = selected || slot.shown_name == name;
        if (selected) continue;
        report.lstNotFeatured.push_back(name);
        report.lstNotFeatured2.push_back((request.article_folder / name).string());
    }

    std::array<std::string, 5> slot_paths;
    for (int k = 0; k < 5; ++k) slot_paths[k] = request.lblSelected[k].path;

    // Two articles with the same page name: the later page replaces the earlier.
    std::map<std::string, std::string> page_owner;
    auto plan = [&](const std::string& page, const std::string& article) {
        auto [it, fresh] = page_owner.emplace(page, article);
        if (!fresh && it->second != article) {
            report.warnings.push_back("'" + article + "' and '" + it->second +
                                      "' both make the page '" + page +
                                      "': the later one replaces the earlier");
        }
    };
    plan("index.html", slot_paths[0]);
    for (int k = 1; k < 5; ++k) plan(PageFileNameFromPath(slot_paths[k]), slot_paths[k]);
    for (const std::string& path : report.lstNotFeatured2) plan(PageFileNameFromPath(path), path);

    ArticleCache articles;
    SitePages pages(settings, templates, site, slot_paths[0], articles, random, rewriter);
    pages.SetRestList(report.lstNotFeatured2);
    const std::size_t total = 5 + report.lstNotFeatured2.size();
    std::size_t done = 0;
    bool stopped = false;
    auto write = [&](const PageInput& input, bool index_page) {
        if (stopped || (stopped = observer.StopRequested())) return;
        const auto written = index_page ? pages.BuildIndexPage(input) : pages.BuildArticlePage(input);
        if (written) report.pages.push_back({*written, input.currentArticlePath});
        observer.Progress(++done, total);
    };

    PageInput input;
    for (int k = 0; k < 5; ++k) {
        input.currentArticlePath = slot_paths[k];
        for (int box = 0; box < 4; ++box) input.linkedArticlePaths[box] = slot_paths[kLinkedSlots[k][box]];
        write(input, k == 0);
    }
    // Every rest page links the boxes of the last featured page.
    for (const std::string& path : report.lstNotFeatured2) {
        input.currentArticlePath = path;
        write(input, false);
    }

    for (const PageProblem& p : pages.problems()) {
        if (p.step == "page") {
            report.failures.push_back({"write page", p.path, p.reason});
        } else {
            report.warnings.push_back("cannot read article '" + p.path + "': " + p.reason);
        }
    }

    if (stopped) {
        report.failures.push_back({"stop", site.string(), "the build was stopped before it finished"});
        SetClosingMessage(&report);
        return report;
    }

    const fs::path bg = site / "assets" / "images" / "bg.jpg";
    fs::create_directories(bg.parent_path(), ec);
    if (!kit::SaveBytesFile(bg, background_bytes, &error)) {
        report.failures.push_back({"copy background", bg.string(), error});
    }

    SetClosingMessage(&report);
    report.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return report;
}

}  // namespace quorvane::site
