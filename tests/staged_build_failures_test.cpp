// The staged build end to end: a build whose file-system calls fail leaves
// the old site, and the switch to the new site exchanges the two folders or
// falls back to two renames.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <map>

#include "kit/file_kit.h"
#include "site/build.h"
#include "site/folder_listing.h"
#include "site/staging.h"
#include "staged_site.h"
#include "support/temp_dir.h"

namespace quorvane::testing {
namespace {

using site::BuildStage;

// File-system calls that fail where a case says.
class FailingFiles : public site::BuildFiles {
public:
    int fail_folder = 0;             // errno for making the staging folder
    std::string fail_page;           // the page whose writing fails with ENOSPC
    std::vector<int> rename_errors;  // errno for the first, second, ... rename (0: succeeds)
    int exchange_error = 0;          // errno for the exchange of the switch

    // Matches the staging folder by its name alone and makes every other folder for real, so a
    // case meets just the failure it asks for.
    int MakeFolder(const fs::path& path, unsigned mode) override {
        if (fail_folder != 0 && path.filename() == ".template1.staging") return fail_folder;
        return BuildFiles::MakeFolder(path, mode);
    }
    // Compares only the last part of the path, so one name serves for a page at the top of the
    // site and for a file deeper down: "bg.jpg" stops the copy of the background, which is written
    // through this call too.
    int WriteNewFile(const fs::path& path, std::string_view bytes) override {
        if (path.filename() == fail_page) return ENOSPC;
        return BuildFiles::WriteNewFile(path, bytes);
    }
    int Rename(const fs::path& from, const fs::path& to) override {
        // Takes the index of this call before counting it, and failed calls count as well. With
        // {0, EIO} call 0 really runs, call 1 returns EIO, and call 2 lies past the end of the
        // list and really runs again.
        const std::size_t n = renames_++;
        if (n < rename_errors.size() && rename_errors[n] != 0) return rename_errors[n];
        return BuildFiles::Rename(from, to);
    }
    int Exchange(const fs::path& a, const fs::path& b) override {
        // Counts the attempt before it can fail, so a switch that falls back to renames still
        // shows one exchange.
        ++exchanges;
        if (exchange_error != 0) return exchange_error;
        return BuildFiles::Exchange(a, b);
    }
    std::size_t renames() const { return renames_; }
    int exchanges = 0;

private:
    std::atomic<std::size_t> renames_{0};
};

// Runs each case on a fresh site: takes a snapshot of the old site, breaks the build through
// FailingFiles, then checks the report and compares the folder with the snapshot. The cases go
// from the staging folder to the last rename of the switch.
TEST(StagedBuild, ABuildThatCannotFinishLeavesTheOldSite) {
    struct Case {
        const char* name;
        std::function<void(FailingFiles*)> fail;
        // A function and not a string, because each case has a temporary folder of its own and the
        // paths in the line are known only once its StagedSite exists.
        std::function<std::string(const StagedSite&)> failure;  // the line of the failed step
        bool left_aside;  // the old site waits under its aside name for the next start
    };
    auto site_of = [](const StagedSite& s) { return s.Site().string(); };
    auto aside_of = [](const StagedSite& s) {
        return (s.home / "output" / ".template1.aside").string();
    };
    const Case cases[] = {
        {"the staging folder cannot be made", [](FailingFiles* f) { f->fail_folder = EACCES; },
         [](const StagedSite& s) {
             return "- create site folder '" + (s.home / "output" / ".template1.staging").string() +
                    "': Permission denied";
         },
         false},
        {"the disk fills while pages are written",
         [](FailingFiles* f) { f->fail_page = "article-number-20.html"; },
         [&](const StagedSite& s) {
             // The line names the page by its place in the finished site, not by the staging
             // folder being filled.
             return "- write page '" + site_of(s) +
                    "/article-number-20.html': cannot write the page: No space left on device";
         },
         false},
        {"the disk fills at the background", [](FailingFiles* f) { f->fail_page = "bg.jpg"; },
         [&](const StagedSite& s) {
             return "- copy background '" + site_of(s) +
                    "/assets/images/bg.jpg': No space left on device";
         },
         false},
        {"the sites cannot be exchanged", [](FailingFiles* f) { f->exchange_error = EIO; },
         [&](const StagedSite& s) {
             // EIO does not lead to the two renames, as EINVAL and ENOSYS do in the cases below:
             // the error of the exchange itself is reported.
             return "- replace site '" + site_of(s) +
                    "': cannot exchange the old site and the new one: Input/output error";
         },
         false},
        {"the old site cannot move aside",
         [](FailingFiles* f) {
             f->exchange_error = EINVAL;
             // The first rename of the fallback, old site to aside name, is the one refused.
             // Nothing has moved yet, so nothing has to be put back.
             f->rename_errors = {EBUSY};
         },
         [&](const StagedSite& s) {
             return "- replace site '" + site_of(s) + "': cannot move the old site aside to '" +
                    aside_of(s) + "': Device or resource busy";
         },
         false},
        {"the new site cannot move in",
         [](FailingFiles* f) {
             f->exchange_error = ENOSYS;
             // Rename 0 moves the old site aside and rename 1 fails to bring the new one in.
             // Rename 2 has no entry, so it really runs and puts the old site back, which is why
             // left_aside is false here.
             f->rename_errors = {0, EIO};
         },
         [&](const StagedSite& s) {
             return "- replace site '" + site_of(s) +
                    "': cannot move the new site in: Input/output error";
         },
         false},
        {"the new site cannot move in, nor the old one back",
         [](FailingFiles* f) {
             f->exchange_error = EINVAL;
             // The third error also stops the rename that would put the old site back. The message
             // then carries two errors: that of the new site's move and, in brackets, that of the
             // way back.
             f->rename_errors = {0, EIO, EIO};
         },
         [&](const StagedSite& s) {
             return "- replace site '" + site_of(s) +
                    "': cannot move the new site in: Input/output error; the old site is in '" +
                    aside_of(s) +
                    "' (Input/output error) and is put back when the program starts next";
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Forty articles are numbered 0 to 39, so the page article-number-20.html that one case
        // fails is among those built.
        StagedSite s(40);
        s.MakeOldSite();
        const auto old_site = Tree(s.Site());
        FailingFiles files;
        c.fail(&files);
        site::BuildObserver observer;
        const site::BuildReport report = s.Build(observer, files);
        EXPECT_EQ(report.status, site::BuildStatus::kFailedSteps);
        // The status alone does not say which site is in place: a build that only drops a page
        // whose name is taken ends with kFailedSteps too, yet delivers its site.
        EXPECT_FALSE(report.switched);
        EXPECT_TRUE(report.pages.empty());
        EXPECT_EQ(report.title, "Error");
        // The whole text is compared, so one broken call must give exactly one failed step; a
        // second line that follows from the first would fail the case.
        EXPECT_EQ(report.message, "The site could not be finished, so '" + s.Site().string() +
                                      "' is left as it was.\n\nThese steps failed:\n" +
                                      c.failure(s));
        if (c.left_aside) {
            EXPECT_FALSE(fs::exists(s.Site()));
            site::RecoverInterruptedBuilds(s.home);
        }
        EXPECT_EQ(Tree(s.Site()), old_site);
        // Where no recovery ran, the failed build itself must have cleared its staging folder.
        EXPECT_EQ(LeftInOutput(s.home), std::vector<std::string>{});
    }
}

// A site outside the program's output folder is not among those its start
// puts back: the message sends the user to the next build, which does.
TEST(StagedBuild, AnOldSiteLeftAsideElsewhereIsPutBackByTheNextBuild) {
    StagedSite s(10);
    const fs::path site = s.dir.path() / "elsewhere" / "site";
    fs::create_directories(site.parent_path());
    // MakeOldSite is not called in this test, so the request keeps the same settings for all its
    // builds; the last comparison depends on that.
    s.request.site_folder = site;
    {
        const site::BuildReport first = s.Build();
        ASSERT_EQ(first.status, site::BuildStatus::kDone) << first.message;
    }
    const auto old_site = Tree(site);
    FailingFiles files;
    files.exchange_error = EINVAL;
    files.rename_errors = {0, EIO, EIO};
    site::BuildObserver observer;
    const site::BuildReport report = s.Build(observer, files);
    EXPECT_EQ(report.message,
              "The site could not be finished, so '" + site.string() +
                  "' is left as it was.\n\nThese steps failed:\n- replace site '" + site.string() +
                  "': cannot move the new site in: Input/output error; the old site is in '" +
                  (site.parent_path() / ".site.aside").string() +
                  "' (Input/output error) and is put back by the next build of this site");
    // Checked before and after the recovery: first to show that the old site really is aside, then
    // that a recovery for the program folder did not touch it.
    EXPECT_FALSE(fs::exists(site));
    site::RecoverInterruptedBuilds(s.home);
    EXPECT_FALSE(fs::exists(site));
    ASSERT_EQ(s.Build().status, site::BuildStatus::kDone);
    EXPECT_TRUE(fs::is_directory(site));
    EXPECT_EQ(Tree(site), old_site);  // the same request builds the same site
}

// Records the stages a build reaches and whether the site folder exists at each.
class SiteAtEachStage : public site::BuildObserver {
public:
    explicit SiteAtEachStage(fs::path site) : site_(std::move(site)) {}
    // Asks the file system inside the callback, so the answer belongs to the moment the stage is
    // reported and not to the end of the build.
    void Reached(BuildStage stage) override { seen.push_back({stage, fs::is_directory(site_)}); }
    std::vector<std::pair<BuildStage, bool>> seen;

private:
    fs::path site_;
};

TEST(StagedBuild, TheSwitchExchangesTheSitesOrFallsBackToTwoRenames) {
    using Stages = std::vector<std::pair<BuildStage, bool>>;
    const Stages before_switch = {{BuildStage::kStaging, true},
                                  {BuildStage::kWritingPages, true},
                                  {BuildStage::kPagesWritten, true},
                                  {BuildStage::kSwitching, true}};
    const struct {
        const char* name;
        int exchange_error;  // 0: the exchange runs
        std::size_t renames;
        Stages switch_stages;  // after kSwitching
    } cases[] = {
        {"one exchange", 0, 0, {{BuildStage::kSwitched, true}}},
        {"two renames where the file system cannot exchange",
         EINVAL,
         2,
         {{BuildStage::kOldSiteAside, false}, {BuildStage::kSwitched, true}}},
        {"two renames where the kernel cannot exchange",
         ENOSYS,
         2,
         {{BuildStage::kOldSiteAside, false}, {BuildStage::kSwitched, true}}},
    };
    std::map<std::string, std::string> new_site;
    {
        // The expected site comes from another temporary folder. The two can be compared because
        // Tree uses relative paths and both have 30 articles, the same settings, seed 3 and the
        // same files of the user.
        StagedSite fresh(30);
        fresh.MakeOldSite();
        ASSERT_EQ(fresh.Build().status, site::BuildStatus::kDone);
        new_site = Tree(fresh.Site());
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StagedSite s(30);
        s.MakeOldSite();
        // If the old site equalled the new one, the comparison at the end would pass even without
        // a switch.
        ASSERT_NE(Tree(s.Site()), new_site);
        FailingFiles files;
        files.exchange_error = c.exchange_error;
        SiteAtEachStage observer(s.Site());
        const site::BuildReport report = s.Build(observer, files);
        ASSERT_EQ(report.status, site::BuildStatus::kDone) << report.message;
        EXPECT_TRUE(report.switched);
        EXPECT_EQ(files.exchanges, 1);
        // Holds only while the build calls Rename for nothing but the fallback: 0 calls after an
        // exchange, 2 after a refused one.
        EXPECT_EQ(files.renames(), c.renames);
        Stages want = before_switch;
        // For EINVAL this gives six entries, four before the switch and two of it. Only
        // kOldSiteAside has false: between the two renames no site is in place.
        want.insert(want.end(), c.switch_stages.begin(), c.switch_stages.end());
        EXPECT_EQ(observer.seen, want);
        // The old site is gone, the new one in place, nothing else left.
        EXPECT_EQ(Tree(s.Site()), new_site);
        EXPECT_EQ(LeftInOutput(s.home), std::vector<std::string>{});
    }
}

TEST(StagedBuild, ACommandFailingToFinishExitsWithOne) {
    // A folder where the lock file goes: the build cannot lock the site.
    StagedSite s(12);
    s.MakeOldSite();
    const auto old_site = Tree(s.Site());
    // The build in MakeOldSite leaves its lock file behind, and a folder cannot be made while a
    // file has that name.
    fs::remove(s.home / "output" / ".template1.lock");
    fs::create_directory(s.home / "output" / ".template1.lock");
    // The program runs in a process of its own, where FailingFiles cannot reach, so the failure
    // has to come from a real obstacle on the disk.
    const Exit run = Program(CommandLine(s));
    // A build with failed steps exits with 1; one refused because another build holds the site
    // exits with 2.
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_EQ(run.out, "quorvane: the site could not be finished, so '" + s.Site().string() +
                           "' is left as it was; 1 step failed:\n  lock site '" +
                           (s.home / "output" / ".template1.lock").string() +
                           "': Is a directory\n");
    EXPECT_EQ(Tree(s.Site()), old_site);
}

}  // namespace
}  // namespace quorvane::testing
