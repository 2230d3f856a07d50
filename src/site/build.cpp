#include "site/build.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <new>
#include <set>
#include <system_error>
#include <unordered_map>

#include "kit/file_kit.h"
#include "site/build_checks.h"
#include "site/closing_message.h"
#include "site/copy_tree.h"
#include "site/derive.h"
#include "site/page_writer.h"
#include "site/templates.h"

namespace quorvane::site {
namespace {

namespace fs = std::filesystem;
using kit::ErrnoText;

// For page k (0 the index page, 1 to 4 the featured pages), the slots its
// four featured boxes show. Rest pages keep the row of page 4.
constexpr int kLinkedSlots[5][4] = {
    {1, 2, 3, 4}, {2, 3, 4, 0}, {3, 4, 1, 0}, {4, 0, 1, 2}, {0, 1, 2, 3}};

// A path in the staging folder as the user will find it: in the site folder.
std::string ShownPath(const fs::path& path, const fs::path& staging, const fs::path& site) {
    const fs::path rel = path.lexically_relative(staging);
    if (rel.empty() || *rel.begin() == "..") return path.string();
    return rel == "." ? site.string() : (site / rel).string();
}

// Keeps SIGINT, SIGTERM, SIGHUP and SIGQUIT of this thread waiting while the
// switch runs, so that an interrupt between its two renames (where the file
// system cannot exchange) does not
// leave the site under its aside name.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&held, signal);
        pthread_sigmask(SIG_BLOCK, &held, &before_);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t before_;
};

// The staging folder goes on every way out of the build that does not switch
// it in.
class StagingFolder {
public:
    explicit StagingFolder(fs::path path) : path_(std::move(path)) {}
    ~StagingFolder() {
        if (path_.empty()) return;
        std::string ignored;
        RemoveTree(path_, &ignored);
    }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    void SwitchedIn() { path_.clear(); }

private:
    fs::path path_;
};

// The report of a build that stopped before its switch, its failed steps
// listed: the old site stays.
BuildReport NotFinished(BuildReport report, std::chrono::steady_clock::time_point started) {
    report.status = BuildStatus::kFailedSteps;
    report.switched = false;
    report.pages.clear();
    report.title = kNotFinishedTitle;
    report.message = "The site could not be finished, so '" + report.site.string() +
                     "' is left as it was." + FailureList(report);
    report.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return report;
}

// The same, with the step that stopped it last in the list.
BuildReport NotFinished(BuildReport report, BuildFailure failure,
                        std::chrono::steady_clock::time_point started) {
    report.failures.push_back(std::move(failure));
    return NotFinished(std::move(report), started);
}

// Which pages a build writes, by their place in writing order.
struct PagePlan {
    std::vector<bool> refused;           // the page is not written
    std::set<std::string> shared_names;  // pages written more than once
};

// Plans the pages of `articles`, the article of each page in writing order
// (the index page first). Two articles that make one page name: the earlier
// keeps it, the later is a failed step (appended to `failures` with its
// place). The index page is the main article's alone, even for the same
// article in another slot. The same article in two featured slots writes
// its page twice, the later over the earlier.
PagePlan PlanPages(const std::vector<std::string>& articles, const fs::path& site,
                   std::vector<std::pair<std::size_t, BuildFailure>>* failures) {
    PagePlan plan;
    plan.refused.assign(articles.size(), false);
    std::unordered_map<std::string, std::string> owner;
    for (std::size_t number = 0; number < articles.size(); ++number) {
        const std::string& article = articles[number];
        const std::string page = number == 0 ? "index.html" : PageFileNameFromPath(article);
        const auto [it, fresh] = owner.emplace(page, article);
        if (fresh) continue;
        if (it->second == article && page != "index.html") {
            plan.shared_names.insert(page);
            continue;
        }
        plan.refused[number] = true;
        const std::string reason =
            page == "index.html"
                ? "'" + article + "' would make the page 'index.html', the home page of '" +
                      it->second + "', which is never replaced"
                : "'" + article + "' and '" + it->second + "' both make the page '" + page +
                      "'; it shows '" + it->second + "', the earlier one";
        failures->push_back({number, {"write page", (site / page).string(), reason}});
    }
    return plan;
}

// The switch where the file system cannot exchange two folders: the old
// site moves aside, the new one in. Between the two renames there is no site
// folder; the next start of either program puts the old one back should the
// build die there. Returns the report of a switch that failed.
std::optional<BuildReport> SwitchByRenames(const BuildReport& report, const SitePaths& paths,
                                           bool replacing, BuildFiles& files,
                                           BuildObserver& observer,
                                           std::chrono::steady_clock::time_point started) {
    if (replacing) {
        if (const int err = files.Rename(paths.site, paths.aside); err != 0) {
            return NotFinished(report,
                               {"replace site", paths.site.string(),
                                "cannot move the old site aside to '" + paths.aside.string() +
                                    "': " + ErrnoText(err)},
                               started);
        }
        observer.Reached(BuildStage::kOldSiteAside);
    }
    if (const int err = files.Rename(paths.staging, paths.site); err != 0) {
        std::string reason = "cannot move the new site in: " + ErrnoText(err);
        if (replacing) {
            if (const int back = files.Rename(paths.aside, paths.site); back != 0) {
                reason += "; the old site is in '" + paths.aside.string() + "' (" +
                          ErrnoText(back) + ") and is put back when the program starts next";
            }
        }
        return NotFinished(report, {"replace site", paths.site.string(), reason}, started);
    }
    return std::nullopt;
}

}  // namespace

fs::path SiteFolder(const fs::path& program_folder, const std::string& variation) {
    return program_folder / "output" / ("template" + variation);
}

fs::path SiteFolder(const BuildRequest& request) {
    return request.site_folder.empty()
               ? SiteFolder(request.program_folder, request.settings.cboVariation)
               : request.site_folder;
}

std::vector<std::string> RestArticles(const BuildRequest& request) {
    std::vector<std::string> rest;
    for (const std::string& name : request.article_files) {
        bool selected = false;
        for (const Slot& slot : request.lblSelected) selected = selected || slot.shown_name == name;
        if (!selected) rest.push_back(name);
    }
    return rest;
}

std::size_t PagesToWrite(const BuildRequest& request) { return 5 + RestArticles(request).size(); }

BuildReport BuildSite(const BuildRequest& request, kit::Random& random, BodyRewriter* rewriter,
                      BuildObserver& observer) {
    return BuildSite(request, random, rewriter, observer, RealBuildFiles());
}

BuildReport BuildSite(const BuildRequest& request, kit::Random& random, BodyRewriter* rewriter,
                      BuildObserver& observer, BuildFiles& files) {
    const auto started = std::chrono::steady_clock::now();
    const SiteSettings& settings = request.settings;

    if (std::optional<BuildReport> refused = CheckBuildRequest(request)) return *refused;
    const std::string& variation = settings.cboVariation;

    TemplateSet templates;
    std::string error;
    if (!LoadTemplates(request.program_folder, variation, settings.txtVideoUrl, &templates,
                       &error)) {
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
        return Refused(kNoBackgroundTitle,
                       "Cannot use the background image '" + request.background + "': " + error);
    }

    const SitePaths paths = PathsOfSiteFolder(SiteFolder(request));
    BuildReport report;
    report.site = paths.site;
    fs::create_directories(paths.output, ec);
    if (ec || !fs::is_directory(paths.output, ec)) {
        return NotFinished(
            report,
            {"create site folder", paths.output.string(), ec ? ec.message() : "it is not a folder"},
            started);
    }
    SiteLock lock;
    switch (lock.TryLock(paths.lock, &error)) {
        case SiteLock::Result::kLocked: break;
        case SiteLock::Result::kBusy: return Refused(kBusyTitle, kBusyText);
        case SiteLock::Result::kFailed:
            return NotFinished(report, {"lock site", paths.lock.string(), error}, started);
    }
    observer.Reached(BuildStage::kStaging);
    if (!RecoverSite(paths, files, &error)) {
        return NotFinished(report, {"clear earlier build", paths.output.string(), error}, started);
    }

    // The old site: a folder the build may change, or nothing yet.
    struct stat old_site {};
    const bool has_old_site = ::stat(paths.site.c_str(), &old_site) == 0;
    if ((has_old_site && !S_ISDIR(old_site.st_mode)) ||
        (!has_old_site && fs::is_symlink(paths.site, ec))) {
        return NotFinished(
            report, {"create site folder", paths.site.string(), "it is not a folder"}, started);
    }
    if (has_old_site && ::faccessat(AT_FDCWD, paths.site.c_str(), W_OK, AT_EACCESS) != 0) {
        return NotFinished(report, {"write site folder", paths.site.string(), ErrnoText(errno)},
                           started);
    }

    // From here on the new site is made in the staging folder; a failing step
    // is reported and the build goes on.
    if (const int err = files.MakeFolder(paths.staging, 0777); err != 0) {
        return NotFinished(report, {"create site folder", paths.staging.string(), ErrnoText(err)},
                           started);
    }
    StagingFolder staging(paths.staging);
    if (settings.chkRewriteArticles && !request.rules_failure.step.empty()) {
        report.failures.push_back(request.rules_failure);
    }
    try {
        std::vector<FolderMode> folder_modes;
        std::vector<KeepProblem> kept;
        if (!KeepOldSite(paths.site, paths.staging, files, &kept, &folder_modes, &error)) {
            return NotFinished(report, {"keep old files", paths.site.string(), error}, started);
        }
        // The old site goes at the switch, and with it whatever the new site
        // does not hold: a file that cannot be kept keeps the old site.
        if (!kept.empty()) {
            for (const KeepProblem& p : kept)
                report.failures.push_back({"keep old file", p.path.string(), p.reason});
            return NotFinished(report, started);
        }

        CopyOptions copy;
        copy.skip_top_level = {"index.html", "article.html"};
        copy.confirm_replace = [&] {
            return observer.ConfirmReplace("Some files in '" + paths.site.string() +
                                           "' will be replaced by the files of the template. "
                                           "Replace them?");
        };
        for (const CopyProblem& p : CopyTree(template_folder, paths.staging, copy)) {
            report.failures.push_back(
                {"copy template", ShownPath(p.path, paths.staging, paths.site), p.reason});
        }

        // The rest lists are rebuilt before any page, with the cursor at the
        // start, so that the same input always gives the same site.
        report.lstNotFeatured = RestArticles(request);
        // The folder is joined as text: a listed name holds no "/".
        std::string folder = request.article_folder.string();
        if (!folder.empty() && folder.back() != '/') folder += '/';
        report.lstNotFeatured2.reserve(report.lstNotFeatured.size());
        for (const std::string& name : report.lstNotFeatured)
            report.lstNotFeatured2.push_back(folder + name);

        std::array<std::string, 5> slot_paths;
        for (int k = 0; k < 5; ++k) slot_paths[k] = request.lblSelected[k].path;

        // Pages in writing order: the index page, the featured pages, the rest.
        std::vector<std::string> page_articles(slot_paths.begin(), slot_paths.end());
        page_articles.insert(page_articles.end(), report.lstNotFeatured2.begin(),
                             report.lstNotFeatured2.end());
        std::vector<std::pair<std::size_t, BuildFailure>> page_failures;
        const PagePlan page_plan = PlanPages(page_articles, paths.site, &page_failures);
        // Every random choice is made here, page after page in writing order;
        // the writer renders and writes the pages on its own threads.
        ArticleCache articles;
        SitePages pages(settings, templates, paths.site, slot_paths[0], articles, random, rewriter);
        pages.SetRestList(report.lstNotFeatured2);
        const std::size_t total = page_articles.size();
        std::vector<std::optional<PageWritten>> handed(total);
        observer.Reached(BuildStage::kWritingPages);
        PageWriter writer(pages, files, paths.staging, paths.site,
                          request.page_threads != 0 ? request.page_threads : DefaultPageThreads(),
                          [&observer, total](std::size_t done) { observer.Progress(done, total); });
        auto prepare = [&](std::size_t number, const PageInput& input, bool index_page) {
            if (page_plan.refused[number]) {
                writer.Skip();
                return;
            }
            const std::size_t known = pages.problems().size();
            std::optional<PreparedPage> page;
            try {
                page = pages.PreparePage(input, index_page);
            } catch (const std::bad_alloc&) {
                // The page is given up; the build goes on with the next one.
                const std::string name =
                    index_page ? "index.html" : PageFileNameFromPath(input.currentArticlePath);
                page_failures.push_back({number,
                                         {"write page", (paths.site / name).string(),
                                          "cannot make the page of '" + input.currentArticlePath +
                                              "': " + kNoPageMemory}});
            }
            for (std::size_t i = known; i < pages.problems().size(); ++i) {
                const PageProblem& p = pages.problems()[i];
                if (p.step == PageStep::kPage) {
                    page_failures.push_back({number, {"write page", p.path, p.reason}});
                } else {
                    report.warnings.push_back("cannot read article '" + p.path + "': " + p.reason);
                }
            }
            if (!page) {
                writer.Skip();
                return;
            }
            handed[number] = PageWritten{page->page_name, input.currentArticlePath};
            const bool shared = page_plan.shared_names.count(page->page_name) != 0;
            writer.Add(number, std::move(*page), shared);
        };
        // The front end may ask the build to stop before each page; a stopped
        // build is not switched in.
        bool stop_requested = false;
        auto go_on = [&] {
            stop_requested = stop_requested || observer.StopRequested();
            return !stop_requested && !writer.stopped();
        };
        std::size_t number = 0;
        PageInput input;
        for (int k = 0; k < 5 && go_on(); ++k) {
            input.currentArticlePath = slot_paths[k];
            for (int box = 0; box < 4; ++box)
                input.linkedArticlePaths[box] = slot_paths[kLinkedSlots[k][box]];
            prepare(number++, input, k == 0);
        }
        // Every rest page links the boxes of the last featured page.
        for (const std::string& path : report.lstNotFeatured2) {
            if (!go_on()) break;
            input.currentArticlePath = path;
            prepare(number++, input, false);
        }
        writer.Finish();
        if (stop_requested) {
            return NotFinished(
                report, {"stop", paths.site.string(), "the build was stopped before it finished"},
                started);
        }
        const std::optional<PageWriter::Failure> fatal = writer.fatal();
        for (const PageWriter::Failure& f : writer.failures()) {
            if (fatal && f.number == fatal->number) continue;
            page_failures.push_back({f.number, {"write page", f.path, f.reason}});
            handed[f.number].reset();
        }
        std::stable_sort(page_failures.begin(), page_failures.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [n, failure] : page_failures) report.failures.push_back(std::move(failure));
        if (fatal) return NotFinished(report, {"write page", fatal->path, fatal->reason}, started);
        for (auto& page : handed) {
            if (page) report.pages.push_back(std::move(*page));
        }
        observer.Reached(BuildStage::kPagesWritten);

        const fs::path images = paths.staging / "assets" / "images";
        const std::string shown_bg = (paths.site / "assets" / "images" / "bg.jpg").string();
        if (!StaysInside(images, paths.staging)) {
            report.failures.push_back(
                {"copy background", shown_bg, "its folder is a link that leads out of the site"});
        } else {
            fs::create_directories(images, ec);
            if (const int err = WriteFileAnew(files, images / "bg.jpg", background_bytes, &error);
                err != 0) {
                if (IsFileSystemFull(err))
                    return NotFinished(report, {"copy background", shown_bg, error}, started);
                report.failures.push_back({"copy background", shown_bg, error});
            }
        }
        ApplyFolderModes(folder_modes);
    } catch (const std::bad_alloc&) {
        return NotFinished(report, {"build site", paths.site.string(), "not enough memory"},
                           started);
    } catch (const std::exception& e) {
        return NotFinished(report, {"build site", paths.site.string(), e.what()}, started);
    }

    // The switch: the new site and the old one change places, then the old
    // one goes.
    observer.Reached(BuildStage::kSwitching);
    fs::path replaced;  // where the old site is once the new one is in
    {
        SignalsHeld held;
        struct stat entry {};
        const bool replacing = ::lstat(paths.site.c_str(), &entry) == 0;
        const int exchanged = replacing ? files.Exchange(paths.staging, paths.site) : ENOENT;
        if (exchanged == 0) {
            replaced = paths.staging;  // the site folder never went missing
        } else if (replacing && exchanged != EINVAL && exchanged != ENOSYS) {
            return NotFinished(
                report,
                {"replace site", paths.site.string(),
                 "cannot exchange the old site and the new one: " + ErrnoText(exchanged)},
                started);
        } else {
            std::optional<BuildReport> failed =
                SwitchByRenames(report, paths, replacing, files, observer, started);
            if (failed) return *failed;
            replaced = paths.aside;
        }
        staging.SwitchedIn();
        report.switched = true;
    }
    observer.Reached(BuildStage::kSwitched);
    if (!RemoveTree(replaced, &error)) {
        report.warnings.push_back("cannot remove the old site: " + error);
    }

    SetClosingMessage(&report);
    report.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return report;
}

}  // namespace quorvane::site
