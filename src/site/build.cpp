#include "site/build.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <new>
#include <system_error>

#include "kit/file_kit.h"
#include "site/build_checks.h"
#include "site/closing_message.h"
#include "site/derive.h"
#include "site/site_plan.h"
#include "site/stage_files.h"
#include "site/templates.h"

namespace quorvane::site {
namespace {

namespace fs = std::filesystem;
using kit::ErrnoText;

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
    StagingFolder() = default;
    ~StagingFolder() {
        if (path_.empty()) return;
        std::string ignored;
        RemoveTree(path_, &ignored);
    }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    void Hold(fs::path path) { path_ = std::move(path); }
    void SwitchedIn() { path_.clear(); }

private:
    fs::path path_;
};

// One build on its way: what its steps read, and the report they fill.
struct Run {
    const BuildRequest& request;
    kit::Random& random;
    BodyRewriter* rewriter;
    BuildObserver& observer;
    BuildFiles& files;
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    SitePaths paths{};
    TemplateSet templates{};
    fs::path template_folder{};
    std::string background_bytes{};
    fs::path replaced{};  // where the old site is once the new one is in
    BuildReport report{};
};

double SecondsSince(std::chrono::steady_clock::time_point started) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

// The report of a build that stopped before its switch, its failed steps
// listed (the last one `failure`, when given): the old site stays.
BuildReport NotFinished(Run& run, std::optional<BuildFailure> failure = std::nullopt) {
    BuildReport& report = run.report;
    if (failure) report.failures.push_back(std::move(*failure));
    report.status = BuildStatus::kFailedSteps;
    report.switched = false;
    report.pages.clear();
    report.title = kNotFinishedTitle;
    report.message = "The site could not be finished, so '" + report.site.string() +
                     "' is left as it was." + FailureList(report);
    report.seconds = SecondsSince(run.started);
    return std::move(report);
}

// The refusal of a build whose inputs cannot be used: nothing has changed.
std::optional<BuildReport> CheckInputs(Run& run) {
    const BuildRequest& request = run.request;
    if (std::optional<BuildReport> refused = CheckBuildRequest(request)) return refused;
    const std::string& variation = request.settings.variation;
    std::string error;
    if (!LoadTemplates(request.program_folder, variation, request.settings.video_id, &run.templates,
                       &error)) {
        return Refused("Error", "Cannot build the site: " + error);
    }
    run.template_folder = TemplateFolder(request.program_folder, variation);
    std::error_code ec;
    if (!fs::is_directory(run.template_folder, ec)) {
        return Refused("Error", "Cannot build the site: the template folder '" +
                                    run.template_folder.string() + "' does not exist");
    }
    if (request.background.empty()) return Refused(kNoBackgroundTitle, kNoBackgroundText);
    if (!kit::ReadFileBytes(request.background, &run.background_bytes, &error)) {
        return Refused(kNoBackgroundTitle,
                       "Cannot use the background image '" + request.background + "': " + error);
    }
    run.paths = PathsOfSiteFolder(SiteFolder(request));
    run.report.site = run.paths.site;
    return std::nullopt;
}

// Takes the site's lock and clears what an interrupted build left; the old
// site must be a folder the build may change, or nothing yet.
std::optional<BuildReport> LockAndRecover(Run& run, SiteLock& lock) {
    const SitePaths& paths = run.paths;
    std::error_code ec;
    fs::create_directories(paths.output, ec);
    if (ec || !fs::is_directory(paths.output, ec)) {
        return NotFinished(run, BuildFailure{"create site folder", paths.output.string(),
                                             ec ? ec.message() : "it is not a folder"});
    }
    std::string error;
    switch (lock.TryLock(paths.lock, &error)) {
        case SiteLock::Result::kLocked: break;
        case SiteLock::Result::kBusy: return Refused(kBusyTitle, kBusyText);
        case SiteLock::Result::kFailed:
            return NotFinished(run, BuildFailure{"lock site", paths.lock.string(), error});
    }
    run.observer.Reached(BuildStage::kStaging);
    if (!RecoverSite(paths, run.files, &error)) {
        return NotFinished(run, BuildFailure{"clear earlier build", paths.output.string(), error});
    }
    struct stat old_site {};
    const bool has_old_site = ::stat(paths.site.c_str(), &old_site) == 0;
    if ((has_old_site && !S_ISDIR(old_site.st_mode)) ||
        (!has_old_site && fs::is_symlink(paths.site, ec))) {
        return NotFinished(
            run, BuildFailure{"create site folder", paths.site.string(), "it is not a folder"});
    }
    if (has_old_site && ::faccessat(AT_FDCWD, paths.site.c_str(), W_OK, AT_EACCESS) != 0) {
        return NotFinished(
            run, BuildFailure{"write site folder", paths.site.string(), ErrnoText(errno)});
    }
    return std::nullopt;
}

// Makes the new site in the staging folder, file by file as `plan` says; a
// failing step is reported and the build goes on, unless it cannot finish.
std::optional<BuildReport> Stage(Run& run, const SitePlan& plan, StagingFolder& staging) {
    const SitePaths& paths = run.paths;
    BuildReport& report = run.report;
    if (const int err = run.files.MakeFolder(paths.staging, 0777); err != 0) {
        return NotFinished(
            run, BuildFailure{"create site folder", paths.staging.string(), ErrnoText(err)});
    }
    staging.Hold(paths.staging);
    if (run.request.settings.rewrite_articles && !run.request.rules_failure.step.empty()) {
        report.failures.push_back(run.request.rules_failure);
    }
    try {
        std::vector<FolderMode> folder_modes;
        if (!StageKeptFiles(plan, paths, run.files, &folder_modes, &report))
            return NotFinished(run);
        const bool replace =
            !plan.template_replaces_kept ||
            run.observer.ConfirmReplace("Some files in '" + paths.site.string() +
                                        "' will be replaced by the files of the template. "
                                        "Replace them?");
        const PageSources sources{run.request, run.templates, run.random, run.rewriter,
                                  run.observer};
        if (!StageTemplateFiles(plan, paths, run.files, replace, &report)) return NotFinished(run);
        report.lstNotFeatured = plan.lstNotFeatured;
        report.lstNotFeatured2 = plan.lstNotFeatured2;
        if (!StagePages(plan, sources, paths, run.files, &report) ||
            !StageMadeFiles(plan, paths, run.files, &report)) {
            return NotFinished(run);
        }
        ApplyFolderModes(folder_modes);
    } catch (const std::bad_alloc&) {
        return NotFinished(run,
                           BuildFailure{"build site", paths.site.string(), "not enough memory"});
    } catch (const std::exception& e) {
        return NotFinished(run, BuildFailure{"build site", paths.site.string(), e.what()});
    }
    return std::nullopt;
}

// The switch where the file system cannot exchange two folders: the old
// site moves aside, the new one in. Between the two renames there is no site
// folder; the next start of either program puts the old one back should the
// build die there.
std::optional<BuildReport> SwitchByRenames(Run& run, bool replacing) {
    const SitePaths& paths = run.paths;
    if (replacing) {
        if (const int err = run.files.Rename(paths.site, paths.aside); err != 0) {
            return NotFinished(
                run, BuildFailure{"replace site", paths.site.string(),
                                  "cannot move the old site aside to '" + paths.aside.string() +
                                      "': " + ErrnoText(err)});
        }
        run.observer.Reached(BuildStage::kOldSiteAside);
    }
    if (const int err = run.files.Rename(paths.staging, paths.site); err != 0) {
        std::string reason = "cannot move the new site in: " + ErrnoText(err);
        if (replacing) {
            if (const int back = run.files.Rename(paths.aside, paths.site); back != 0) {
                // The start of the program puts back the sites of its own
                // output folder; a site elsewhere is put back by its next build.
                reason += "; the old site is in '" + paths.aside.string() + "' (" +
                          ErrnoText(back) + ") and is put back " +
                          (run.request.site_folder.empty() ? "when the program starts next"
                                                           : "by the next build of this site");
            }
        }
        return NotFinished(run, BuildFailure{"replace site", paths.site.string(), reason});
    }
    run.replaced = paths.aside;
    return std::nullopt;
}

// The switch: the new site and the old one change places in one step where
// the file system can exchange two folders.
std::optional<BuildReport> Switch(Run& run, StagingFolder& staging) {
    const SitePaths& paths = run.paths;
    run.observer.Reached(BuildStage::kSwitching);
    SignalsHeld held;
    struct stat entry {};
    const bool replacing = ::lstat(paths.site.c_str(), &entry) == 0;
    const int exchanged = replacing ? run.files.Exchange(paths.staging, paths.site) : ENOENT;
    if (exchanged == 0) {
        run.replaced = paths.staging;  // the site folder never went missing
    } else if (replacing && exchanged != EINVAL && exchanged != ENOSYS) {
        return NotFinished(run, BuildFailure{"replace site", paths.site.string(),
                                             "cannot exchange the old site and the new one: " +
                                                 ErrnoText(exchanged)});
    } else if (std::optional<BuildReport> failed = SwitchByRenames(run, replacing)) {
        return failed;
    }
    staging.SwitchedIn();
    run.report.switched = true;
    return std::nullopt;
}

// The old site goes; the report of the finished build.
BuildReport Finished(Run& run) {
    run.observer.Reached(BuildStage::kSwitched);
    std::string error;
    if (!RemoveTree(run.replaced, &error)) {
        run.report.warnings.push_back("cannot remove the old site: " + error);
    }
    SetClosingMessage(&run.report);
    run.report.seconds = SecondsSince(run.started);
    return std::move(run.report);
}

}  // namespace

fs::path SiteFolder(const fs::path& program_folder, const std::string& variation) {
    return program_folder / "output" / ("template" + variation);
}

fs::path SiteFolder(const BuildRequest& request) {
    return request.site_folder.empty()
               ? SiteFolder(request.program_folder, request.settings.variation)
               : request.site_folder;
}

std::vector<std::string> RestArticles(const BuildRequest& request) {
    std::vector<std::string> rest;
    for (const std::string& name : request.article_files) {
        bool selected = false;
        for (const Slot& slot : request.slots) selected = selected || slot.shown_name == name;
        if (!selected) rest.push_back(name);
    }
    return rest;
}

std::size_t PagesToWrite(const BuildRequest& request) {
    return std::size(request.slots) + RestArticles(request).size();
}

BuildReport BuildSite(const BuildRequest& request, kit::Random& random, BodyRewriter* rewriter,
                      BuildObserver& observer) {
    return BuildSite(request, random, rewriter, observer, RealBuildFiles());
}

BuildReport BuildSite(const BuildRequest& request, kit::Random& random, BodyRewriter* rewriter,
                      BuildObserver& observer, BuildFiles& files) {
    Run run{request, random, rewriter, observer, files};
    if (std::optional<BuildReport> refused = CheckInputs(run)) return *refused;
    SiteLock lock;
    if (std::optional<BuildReport> ended = LockAndRecover(run, lock)) return *ended;
    const SitePlan plan =
        PlanSite(request, run.paths, run.template_folder, std::move(run.background_bytes));
    StagingFolder staging;
    if (std::optional<BuildReport> ended = Stage(run, plan, staging)) return *ended;
    if (std::optional<BuildReport> ended = Switch(run, staging)) return *ended;
    return Finished(run);
}

}  // namespace quorvane::site
