/*
 * Carries out a finished plan by filling the staging folder with kept files, template files, pages
 * and made files, one function for each group. Failures are collected in the build report, and
 * most leave the rest of the work going; a false return means that the build must not be switched
 * in. StagePages has to run before StageMadeFiles, because generated files are made from the list
 * of written pages that it leaves in the report. Paths in messages are mostly turned from the
 * staging folder to the site folder, where the user will look for them.
 */
#include "site/stage_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <new>
#include <optional>
#include <system_error>

#include "kit/file_kit.h"
#include "site/page_writer.h"

namespace quorvane::site {
namespace {

namespace fs = std::filesystem;
using kit::ErrnoText;

constexpr const char* kLeadsOut = "its folder is a link that leads out of the site";

// A path in the staging folder as the user will find it: in the site folder.
std::string ShownPath(const fs::path& path, const SitePaths& paths) {
    // The comparison is on the text of the paths alone. With staging "/o/.x.staging" and site
    // "/o/x", the path "/o/.x.staging/a/b.css" is shown as "/o/x/a/b.css". A path outside staging,
    // such as a template's source file, is returned unchanged, and the staging folder itself is
    // shown as the site.
    const fs::path rel = path.lexically_relative(paths.staging);
    if (rel.empty() || *rel.begin() == "..") return path.string();
    return rel == "." ? paths.site.string() : (paths.site / rel).string();
}

// Makes the folders of `rel` below `root` that are missing; what cannot be
// made shows when a file is written there.
void MakeFolders(BuildFiles& files, const fs::path& root, const fs::path& rel) {
    // Parents come before children: "a/b" makes root/a and then root/a/b. Results are ignored
    // because a folder that is already there also gives an error.
    fs::path folder = root;
    for (const fs::path& part : rel) {
        folder /= part;
        files.MakeFolder(folder, 0777);
    }
}

// A kept entry that could not be linked: a link is made anew, a file copied.
bool CopyKeptFile(const fs::path& from, const fs::path& to, const struct stat& st,
                  BuildFiles& files, std::string* reason) {
    // The link is remade with the same target text and is not followed, so a relative or dangling
    // link is kept as it was.
    if (S_ISLNK(st.st_mode)) {
        std::error_code ec;
        const fs::path target = fs::read_symlink(from, ec);
        if (!ec) fs::create_symlink(target, to, ec);
        if (ec) *reason = ec.message();
        return !ec;
    }
    // For other kinds of entry the reason stays untouched, so the caller reports the error of the
    // failed hard link.
    if (!S_ISREG(st.st_mode)) return false;
    std::string bytes;
    if (!kit::ReadFileBytes(from, &bytes, reason)) return false;
    if (const int err = files.WriteNewFile(to, bytes); err != 0) {
        *reason = ErrnoText(err);
        return false;
    }
    ::chmod(to.c_str(), st.st_mode & 07777);
    // The permissions are put on after the bytes are written, because the mode given at creation
    // is narrowed by the umask and a read-only file is finished before it is closed to writing.
    return true;
}

// A folder counts as below itself, since IsInside is true for equal paths.
bool Below(const fs::path& name, const std::vector<fs::path>& folders) {
    return std::any_of(folders.begin(), folders.end(),
                       [&](const fs::path& folder) { return IsInside(name, folder); });
}

// The pages handed to the writer so far and what the pages could not use.
struct PagesSoFar {
    // Set when a page is handed over and cleared again when the writer reports that it failed;
    // what is still set at the end is reported as written.
    std::vector<bool> handed;  // by place in writing order
    // Starts with the failures found in planning. The number in each entry lets StagePages sort
    // failures from planning, preparing and writing into one order.
    std::vector<NumberedFailure> failures;
};

// Prepares page `number` of the plan on this thread and hands it to the writer.
void HandOver(const SitePlan& plan, std::size_t number, SitePages& pages, PageWriter& writer,
              const SitePaths& paths, PagesSoFar* so_far, BuildReport* report) {
    const PlannedPage& planned = plan.pages[number];
    // The problem list grows from page to page. Remembering its length picks out this page's
    // share: with 3 known problems and 5 afterwards, entries 3 and 4 are new.
    const std::size_t known = pages.problems().size();
    std::optional<PreparedPage> page;
    try {
        page = pages.PreparePage(PageInput{planned.article, plan.boxes[planned.boxes]},
                                 planned.index_page);
    } catch (const std::bad_alloc&) {
        // The page is given up; the build goes on with the next one.
        so_far->failures.push_back(
            {number,
             {"write page", (paths.site / planned.name).string(),
              "cannot make the page of '" + planned.article + "': " + kNoPageMemory}});
    }
    for (std::size_t i = known; i < pages.problems().size(); ++i) {
        const PageProblem& p = pages.problems()[i];
        // A problem of the page itself is a failure under its number; one of an article is only a
        // warning, and the page may still be written without it.
        if (p.step == PageStep::kPage) {
            so_far->failures.push_back({number, {"write page", p.path, p.reason}});
        } else {
            report->warnings.push_back("cannot read article '" + p.path + "': " + p.reason);
        }
    }
    // Each page the loop reaches gets exactly one Add or Skip, so the writer hears about pages
    // that have nothing to write too.
    if (!page) {
        writer.Skip();
        return;
    }
    so_far->handed[number] = true;
    writer.Add(number, std::move(*page), planned.name_shared);
}

}  // namespace

bool StageKeptFiles(const SitePlan& plan, const SitePaths& paths, BuildFiles& files,
                    std::vector<FolderMode>* folder_modes, BuildReport* report) {
    // The old site goes at the switch, and with it whatever the new site
    // does not hold: a file that cannot be kept keeps the old site.
    std::vector<WalkProblem> problems = plan.keep_problems;
    // Problems found in planning already rule out the switch, so nothing is staged then. Without
    // an old site there is nothing to keep, and the function succeeds.
    if (problems.empty() && plan.old_site) {
        // The staging folder goes in first and each kept folder after it. ApplyFolderModes walks
        // the list backwards, so the outermost folder gets its mode last.
        folder_modes->push_back({paths.staging, plan.site_mode});
        std::vector<fs::path> lost;  // folders that could not be made
        for (const PlannedFile& f : plan.kept) {
            // The failure of the folder is reported once, not again for each entry in it.
            if (Below(f.name, lost)) continue;
            const fs::path to = paths.staging / f.name;
            // Mode 0700 lets the build fill the folder even where the old one was read-only; the
            // old mode is noted for later.
            const int err = f.kind == EntryKind::kFolder ? files.MakeFolder(to, 0700)
                                                         : files.LinkFile(f.from, to);
            if (err == 0) {
                if (f.kind == EntryKind::kFolder) folder_modes->push_back({to, f.mode});
                continue;
            }
            // Such an error would probably meet the next entries too, so staging stops here
            // instead of trying copies.
            if (IsFileSystemFull(err)) {
                report->failures.push_back(
                    {"keep old files", paths.site.string(),
                     (f.kind == EntryKind::kFolder ? "cannot make the folder '" + to.string()
                                                   : "cannot keep '" + f.from.string()) +
                         "': " + ErrnoText(err)});
                return false;
            }
            // Holds the link error first. CopyKeptFile overwrites it when reading or writing the
            // copy fails, so the message names the last obstacle.
            std::string reason = ErrnoText(err);
            struct stat st {};
            if (f.kind == EntryKind::kFolder) {
                problems.push_back({f.from, "cannot keep the folder: " + reason});
                lost.push_back(f.name);
            } else if (::lstat(f.from.c_str(), &st) != 0 ||
                       !CopyKeptFile(f.from, to, st, files, &reason)) {
                // Another file system below the site, or a file that may not be linked.
                problems.push_back({f.from, "cannot keep it: " + reason});
            }
        }
    }
    for (const WalkProblem& p : problems)
        report->failures.push_back({"keep old file", p.path.string(), p.reason});
    return problems.empty();
}

bool StageTemplateFiles(const SitePlan& plan, const SitePaths& paths, BuildFiles& files,
                        bool replace, BuildReport* report) {
    auto fail = [&](const fs::path& path, std::string reason) {
        report->failures.push_back({"copy template", ShownPath(path, paths), std::move(reason)});
    };
    for (const WalkProblem& p : plan.template_problems) fail(p.path, p.reason);
    // Folders are made in a first pass, so that the files of the second pass find theirs whatever
    // the order of the plan.
    for (const PlannedFile& f : plan.template_files) {
        if (f.kind != EntryKind::kFolder) continue;
        const fs::path to = paths.staging / f.name;
        // Nothing is written through a link of the staging folder that leads out of it.
        if (!StaysInside(to, paths.staging)) {
            fail(to, std::string("skipped: ") + kLeadsOut);
            continue;
        }
        std::error_code ec;
        const int err = files.MakeFolder(to, 0777);
        // A folder that already exists is fine, for example one kept from the old site. EEXIST
        // alone is not enough, because a file may hold the name.
        if (err != 0 && !(err == EEXIST && fs::is_directory(to, ec))) {
            fail(to, "cannot create the folder: " + ErrnoText(err));
        }
    }
    for (const PlannedFile& f : plan.template_files) {
        if (f.kind == EntryKind::kFolder || (f.replaces_kept && !replace)) continue;
        const fs::path to = paths.staging / f.name;
        std::string bytes;
        std::string reason;
        // Only the parent is checked. The file's own name may be a link, since WriteFileAnew
        // removes an existing name rather than writing through it.
        if (!StaysInside(to.parent_path(), paths.staging)) {
            fail(to, std::string("skipped: ") + kLeadsOut);
        } else if (!kit::ReadFileBytes(f.from, &bytes, &reason)) {
            fail(f.from, "cannot read: " + reason);
        } else if (const int err = WriteFileAnew(files, to, bytes, &reason); err != 0) {
            fail(to, "cannot write: " + reason);
            // Any other failure is noted and the next file is tried; the function still returns
            // true.
            if (IsFileSystemFull(err)) return false;
        }
    }
    return true;
}

bool StageMadeFiles(const SitePlan& plan, const SitePaths& paths, BuildFiles& files,
                    BuildReport* report) {
    for (const PlannedFile& f : plan.made) {
        const char* step = f.source == FileSource::kBackground ? "copy background" : "write file";
        const fs::path to = paths.staging / f.name;
        const std::string shown = (paths.site / f.name).string();
        // Checked before the folders are made. StaysInside then judges by the nearest parent that
        // exists, so a missing folder is no obstacle.
        if (!StaysInside(to.parent_path(), paths.staging)) {
            report->failures.push_back({step, shown, kLeadsOut});
            continue;
        }
        MakeFolders(files, paths.staging, f.name.parent_path());
        std::string error;
        // A generated file is made only now, from the pages reported as written, so that it lists
        // no page that failed.
        const std::string made = f.make ? f.make(report->pages) : std::string();
        // A reference avoids copying the planned bytes; `made` lives until the end of this round,
        // which is as long as it is needed.
        const std::string& bytes = f.make ? made : f.bytes;
        if (const int err = WriteFileAnew(files, to, bytes, &error); err != 0) {
            report->failures.push_back({step, shown, error});
            if (IsFileSystemFull(err)) return false;
        }
    }
    return true;
}

bool StagePages(const SitePlan& plan, const PageSources& sources, const SitePaths& paths,
                BuildFiles& files, BuildReport* report) {
    const BuildRequest& request = sources.request;
    // One flag for each planned page, all unset, together with the planner's own failures.
    PagesSoFar so_far{std::vector<bool>(plan.pages.size()), plan.page_failures};
    ArticleCache articles;
    SitePages pages(request.settings, sources.templates, paths.site, request.slots[0].path,
                    articles, sources.random, sources.rewriter);
    pages.SetRestList(plan.lstNotFeatured2);
    const std::size_t total = plan.pages.size();
    sources.observer.Reached(BuildStage::kWritingPages);
    PageWriter writer(
        pages, files, paths.staging, paths.site,
        request.page_threads != 0 ? request.page_threads : DefaultPageThreads(),
        [&sources, total](std::size_t done) { sources.observer.Progress(done, total); });
    // The front end may ask the build to stop before each page; a stopped
    // build is not switched in.
    bool stop_requested = false;
    for (std::size_t number = 0; number < total; ++number) {
        stop_requested = sources.observer.StopRequested();
        // The stop request is asked for first and remembered, because the writer may also have
        // stopped by itself after a fatal failure, and the two are reported differently below.
        if (stop_requested || writer.stopped()) break;
        // The failure of a refused page is already in plan.page_failures, so none is added here.
        if (plan.pages[number].refused) {
            writer.Skip();
            continue;
        }
        HandOver(plan, number, pages, writer, paths, &so_far, report);
    }
    // Finish comes before the writer's failures are read, on a stopped build as well.
    writer.Finish();
    if (stop_requested) {
        report->failures.push_back(
            {"stop", paths.site.string(), "the build was stopped before it finished"});
        return false;
    }
    const std::optional<PageWriter::Failure> fatal = writer.fatal();
    for (const PageWriter::Failure& f : writer.failures()) {
        // The fatal failure is left out here and reported last, after the sorted ones.
        if (fatal && f.number == fatal->number) continue;
        so_far.failures.push_back({f.number, {"write page", f.path, f.reason}});
        so_far.handed[f.number] = false;
    }
    // The sort is stable, so several failures of one page keep the order they were found in.
    // Failures for pages 4, 2, 4 come out as 2, 4, 4 with the two of page 4 unswapped.
    std::stable_sort(so_far.failures.begin(), so_far.failures.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [n, failure] : so_far.failures) report->failures.push_back(std::move(failure));
    if (fatal) {
        report->failures.push_back({"write page", fatal->path, fatal->reason});
        return false;
    }
    // A page written has the name and the article of its plan.
    for (std::size_t number = 0; number < total; ++number) {
        if (so_far.handed[number])
            report->pages.push_back({plan.pages[number].name, plan.pages[number].article});
    }
    sources.observer.Reached(BuildStage::kPagesWritten);
    return true;
}

}  // namespace quorvane::site
