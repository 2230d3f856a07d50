// The staged build end to end: a build that is killed, fails or meets
// another build of the same site never damages the previous site, and the
// next build or the next start of the program clears what it left.

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <optional>
#include <regex>
#include <thread>

#include "../bench/article_maker.h"
#include "kit/file_kit.h"
#include "site/build.h"
#include "site/folder_listing.h"
#include "site/staging.h"
#include "support/program_file.h"
#include "support/temp_dir.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using site::BuildStage;
using testing::ProgramFile;
using testing::ReadAll;
using testing::TempDir;

// Every entry below `root` with what it holds: a folder, a file's mode and
// bytes, a link's target.
std::map<std::string, std::string> Tree(const fs::path& root) {
    std::map<std::string, std::string> tree;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const std::string rel = it->path().lexically_relative(root).string();
        struct stat st {};
        ::lstat(it->path().c_str(), &st);
        if (S_ISLNK(st.st_mode)) {
            tree[rel] = "link to " + fs::read_symlink(it->path()).string();
        } else if (S_ISDIR(st.st_mode)) {
            tree[rel] = "folder";
        } else {
            tree[rel] = "mode " + std::to_string(st.st_mode & 07777) + ": " + ReadAll(it->path());
        }
    }
    return tree;
}

// The names in the output folder besides the site and its lock file.
std::vector<std::string> LeftInOutput(const fs::path& home) {
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(home / "output")) {
        const std::string name = e.path().filename().string();
        if (name != "template1" && name != ".template1.lock") left.push_back(name);
    }
    return left;
}

// A program folder with the shipped templates of variation 1 and an article
// folder of `count` short generated articles.
struct StagedSite {
    explicit StagedSite(int count) : home(dir / "home"), arts(dir / "arts") {
        fs::create_directories(home);
        for (const char* folder : {"template1", "template1_novideo", "appimages"}) {
            fs::copy(fs::path(QUORVANE_SOURCE_DIR) / "data" / folder, home / folder,
                     fs::copy_options::recursive);
        }
        for (int i = 0; i < count; ++i) {
            dir.Write("arts/article number " + std::to_string(i) + ".txt",
                      bench::MakeArticle(25, static_cast<std::uint64_t>(i)));
        }
        request.program_folder = home;
        request.article_folder = arts;
        std::string error;
        site::ListFiles(arts, ".txt", &request.article_files, &error);
        for (int k = 0; k < 5; ++k) {
            const std::string& name = request.article_files[static_cast<std::size_t>(k)];
            request.slots[k] = {(arts / name).string(), name};
        }
        request.background = (home / "appimages" / "Image288.jpg").string();
        request.settings.txtSiteName = "First";
    }

    site::BuildReport Build(site::BuildObserver& observer,
                            site::BuildFiles& files = site::RealBuildFiles()) {
        kit::Random random(3);
        return site::BuildSite(request, random, nullptr, observer, files);
    }
    site::BuildReport Build() {
        site::BuildObserver observer;
        return Build(observer);
    }

    // A first site with files of the user's own beside the pages, then the
    // settings of the next build.
    void MakeOldSite() {
        ASSERT_EQ(Build().status, site::BuildStatus::kDone);
        dir.Write("home/output/template1/notes.txt", "mine");
        dir.Write("home/output/template1/sub/deep.html", "mine too");
        request.settings.txtSiteName = "Second";
    }

    fs::path Site() const { return home / "output" / "template1"; }

    TempDir dir;
    fs::path home;
    fs::path arts;
    site::BuildRequest request;
};

// A moment of a build: a stage, or the moment the given number of pages is
// done.
struct Moment {
    const char* name;
    std::optional<BuildStage> stage;
    std::size_t pages = 0;
};

// The real file system where it cannot exchange two folders: the switch
// falls back to two renames.
class NoExchange : public site::BuildFiles {
public:
    int Exchange(const fs::path&, const fs::path&) override { return EINVAL; }
};

// Stops the build's thread at its moment and tells the test through a pipe.
class StopAt : public site::BuildObserver {
public:
    StopAt(Moment moment, int pipe) : moment_(moment), pipe_(pipe) {}
    void Reached(BuildStage stage) override {
        if (moment_.stage == stage) Stop();
    }
    void Progress(std::size_t done, std::size_t) override {
        if (!moment_.stage && done == moment_.pages) Stop();
    }

private:
    void Stop() {
        const char stopped = 's';
        if (::write(pipe_, &stopped, 1) != 1) ::_exit(3);
        for (;;) ::pause();
    }
    Moment moment_;
    int pipe_;
};

// A build in a child process that stops at `moment` and waits there.
class StoppedBuild {
public:
    StoppedBuild(StagedSite& site, Moment moment,
                 site::BuildFiles& files = site::RealBuildFiles()) {
        int fds[2];
        if (::pipe(fds) != 0) throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            StopAt observer(moment, fds[1]);
            site.Build(observer, files);
            ::_exit(0);  // finished without meeting its moment
        }
        ::close(fds[1]);
        char stopped = 0;
        reached_ = ::read(fds[0], &stopped, 1) == 1;
        ::close(fds[0]);
    }
    ~StoppedBuild() { Kill(); }

    bool reached() const { return reached_; }
    // Sends SIGKILL; true when that is what ended the build.
    bool Kill() {
        if (pid_ <= 0) return false;
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

private:
    pid_t pid_ = -1;
    bool reached_ = false;
};

TEST(StagedBuild, KilledAtAnyMomentTheOldSiteSurvives) {
    // 2,000 articles: 2,000 pages to write, index and featured pages included.
    const Moment moments[] = {
        {"site locked, nothing made yet", BuildStage::kStaging},
        {"first page next", BuildStage::kWritingPages},
        {"halfway through the pages", std::nullopt, 1000},
        {"every page written", BuildStage::kPagesWritten},
        {"switch next", BuildStage::kSwitching},
        {"old site aside, new one not yet in (two renames)", BuildStage::kOldSiteAside},
        {"new site in, old one not yet removed", BuildStage::kSwitched},
    };
    StagedSite s(2000);
    s.MakeOldSite();
    const auto old_site = Tree(s.Site());
    ASSERT_EQ(old_site.count("article-number-1500.html"), 1u);
    // The site the second build makes, once, to compare with.
    std::map<std::string, std::string> new_site;
    {
        StagedSite fresh(2000);
        fresh.MakeOldSite();
        ASSERT_EQ(fresh.Build().status, site::BuildStatus::kDone);
        new_site = Tree(fresh.Site());
        ASSERT_NE(new_site, Tree(s.Site()));
    }

    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.name);
        {
            // The old site goes aside only where the switch cannot exchange.
            NoExchange no_exchange;
            StoppedBuild build(
                s, moment,
                moment.stage == BuildStage::kOldSiteAside ? no_exchange : site::RealBuildFiles());
            ASSERT_TRUE(build.reached());
            ASSERT_TRUE(build.Kill());
        }
        const bool switched = moment.stage == BuildStage::kSwitched;
        if (moment.stage == BuildStage::kOldSiteAside) {
            EXPECT_FALSE(fs::exists(s.Site()));
            EXPECT_EQ(Tree(s.home / "output" / ".template1.aside"), old_site);
        } else {
            EXPECT_EQ(Tree(s.Site()), switched ? new_site : old_site);
        }
        // The next start of the program puts the old site back and clears
        // what the killed build left.
        site::RecoverInterruptedBuilds(s.home);
        EXPECT_EQ(Tree(s.Site()), switched ? new_site : old_site);
        EXPECT_EQ(LeftInOutput(s.home), std::vector<std::string>{});
        if (switched) {
            // Back to the old site for the moments that follow.
            fs::remove_all(s.Site());
            s.request.settings.txtSiteName = "First";
            ASSERT_EQ(s.Build().status, site::BuildStatus::kDone);
            s.dir.Write("home/output/template1/notes.txt", "mine");
            s.dir.Write("home/output/template1/sub/deep.html", "mine too");
            s.request.settings.txtSiteName = "Second";
            ASSERT_EQ(Tree(s.Site()), old_site);
        }
    }

    // A killed build's remains are cleared by the next build too.
    {
        StoppedBuild build(s, {"pages", std::nullopt, 500});
        ASSERT_TRUE(build.reached());
        ASSERT_TRUE(build.Kill());
    }
    ASSERT_TRUE(fs::exists(s.home / "output" / ".template1.staging"));
    const site::BuildReport report = s.Build();
    EXPECT_EQ(report.status, site::BuildStatus::kDone) << report.message;
    EXPECT_EQ(Tree(s.Site()), new_site);
    EXPECT_EQ(LeftInOutput(s.home), std::vector<std::string>{});
}

TEST(StagedBuild, KilledBetweenTwoRenamesTheNextBuildPutsTheOldSiteBackFirst) {
    StagedSite s(40);
    s.MakeOldSite();
    const auto old_site = Tree(s.Site());
    {
        NoExchange no_exchange;
        StoppedBuild build(s, {"aside", BuildStage::kOldSiteAside}, no_exchange);
        ASSERT_TRUE(build.reached());
        // A start of the program while that build runs leaves its site alone.
        site::RecoverInterruptedBuilds(s.home);
        EXPECT_FALSE(fs::exists(s.Site()));
        ASSERT_TRUE(build.Kill());
    }
    // The next build restores the old site before it reads it: the user's
    // own files are kept.
    const site::BuildReport report = s.Build();
    ASSERT_EQ(report.status, site::BuildStatus::kDone) << report.message;
    EXPECT_EQ(ReadAll(s.Site() / "notes.txt"), "mine");
    EXPECT_EQ(ReadAll(s.Site() / "sub" / "deep.html"), "mine too");
    EXPECT_NE(Tree(s.Site()), old_site);
    EXPECT_EQ(LeftInOutput(s.home), std::vector<std::string>{});
}

// Runs the program file with `args` under `sh`, stdout and stderr together.
struct Exit {
    int status;
    std::string out;
};
Exit Program(const std::string& args) {
    const std::string bin = ProgramFile();
    TempDir out;
    const std::string command =
        "'" + bin + "' " + args + " > '" + (out / "out").string() + "' 2>&1";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadAll(out / "out")};
}

std::string CommandLine(const StagedSite& s, const std::string& extra = "") {
    std::string args = "build --seed 3 --home '" + s.home.string() + "' --articles '" +
                       s.arts.string() + "'" + " --main '" + s.request.slots[0].shown_name +
                       "'";
    for (int k = 1; k < 5; ++k) args += " --featured '" + s.request.slots[k].shown_name + "'";
    return args + extra;
}

TEST(StagedBuild, ASecondBuildOfTheSameSiteIsRefused) {
    StagedSite s(40);
    s.MakeOldSite();
    const auto old_site = Tree(s.Site());
    for (const Moment& moment :
         {Moment{"staging", BuildStage::kStaging}, Moment{"pages", BuildStage::kWritingPages},
          Moment{"switch", BuildStage::kSwitching}}) {
        SCOPED_TRACE(moment.name);
        StoppedBuild first(s, moment);
        ASSERT_TRUE(first.reached());
        const auto output = Tree(s.home / "output");
        // From the command line and from the core alike, at once and with
        // nothing changed.
        const Exit run = Program(CommandLine(s));
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "quorvane: another build of this site is running\n");
        const site::BuildReport report = s.Build();
        EXPECT_EQ(report.status, site::BuildStatus::kRefused);
        EXPECT_EQ(report.title, "Error");
        EXPECT_EQ(report.message, "another build of this site is running");
        EXPECT_EQ(Tree(s.home / "output"), output);
        ASSERT_TRUE(first.Kill());
    }
    // Once the first build is gone, the next one runs.
    EXPECT_EQ(Program(CommandLine(s)).status, 0);
    // Another variation is another site, with a lock of its own.
    site::SiteLock other;
    std::string error;
    EXPECT_EQ(other.TryLock(s.home / "output" / ".template2.lock", &error),
              site::SiteLock::Result::kLocked);
    EXPECT_EQ(Program(CommandLine(s)).status, 0);
}

// File-system calls that fail where a case says.
class FailingFiles : public site::BuildFiles {
public:
    int fail_folder = 0;             // errno for making the staging folder
    std::string fail_page;           // the page whose writing fails with ENOSPC
    std::vector<int> rename_errors;  // errno for the first, second, ... rename (0: succeeds)
    int exchange_error = 0;          // errno for the exchange of the switch

    int MakeFolder(const fs::path& path, unsigned mode) override {
        if (fail_folder != 0 && path.filename() == ".template1.staging") return fail_folder;
        return BuildFiles::MakeFolder(path, mode);
    }
    int WriteNewFile(const fs::path& path, std::string_view bytes) override {
        if (path.filename() == fail_page) return ENOSPC;
        return BuildFiles::WriteNewFile(path, bytes);
    }
    int Rename(const fs::path& from, const fs::path& to) override {
        const std::size_t n = renames_++;
        if (n < rename_errors.size() && rename_errors[n] != 0) return rename_errors[n];
        return BuildFiles::Rename(from, to);
    }
    int Exchange(const fs::path& a, const fs::path& b) override {
        ++exchanges;
        if (exchange_error != 0) return exchange_error;
        return BuildFiles::Exchange(a, b);
    }
    std::size_t renames() const { return renames_; }
    int exchanges = 0;

private:
    std::atomic<std::size_t> renames_{0};
};

TEST(StagedBuild, ABuildThatCannotFinishLeavesTheOldSite) {
    struct Case {
        const char* name;
        std::function<void(FailingFiles*)> fail;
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
             return "- replace site '" + site_of(s) +
                    "': cannot exchange the old site and the new one: Input/output error";
         },
         false},
        {"the old site cannot move aside",
         [](FailingFiles* f) {
             f->exchange_error = EINVAL;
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
        StagedSite s(40);
        s.MakeOldSite();
        const auto old_site = Tree(s.Site());
        FailingFiles files;
        c.fail(&files);
        site::BuildObserver observer;
        const site::BuildReport report = s.Build(observer, files);
        EXPECT_EQ(report.status, site::BuildStatus::kFailedSteps);
        EXPECT_FALSE(report.switched);
        EXPECT_TRUE(report.pages.empty());
        EXPECT_EQ(report.title, "Error");
        EXPECT_EQ(report.message, "The site could not be finished, so '" + s.Site().string() +
                                      "' is left as it was.\n\nThese steps failed:\n" +
                                      c.failure(s));
        if (c.left_aside) {
            EXPECT_FALSE(fs::exists(s.Site()));
            site::RecoverInterruptedBuilds(s.home);
        }
        EXPECT_EQ(Tree(s.Site()), old_site);
        EXPECT_EQ(LeftInOutput(s.home), std::vector<std::string>{});
    }
}

// Records the stages a build reaches and whether the site folder exists at each.
class SiteAtEachStage : public site::BuildObserver {
public:
    explicit SiteAtEachStage(fs::path site) : site_(std::move(site)) {}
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
        StagedSite fresh(30);
        fresh.MakeOldSite();
        ASSERT_EQ(fresh.Build().status, site::BuildStatus::kDone);
        new_site = Tree(fresh.Site());
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StagedSite s(30);
        s.MakeOldSite();
        ASSERT_NE(Tree(s.Site()), new_site);
        FailingFiles files;
        files.exchange_error = c.exchange_error;
        SiteAtEachStage observer(s.Site());
        const site::BuildReport report = s.Build(observer, files);
        ASSERT_EQ(report.status, site::BuildStatus::kDone) << report.message;
        EXPECT_TRUE(report.switched);
        EXPECT_EQ(files.exchanges, 1);
        EXPECT_EQ(files.renames(), c.renames);
        Stages want = before_switch;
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
    fs::remove(s.home / "output" / ".template1.lock");
    fs::create_directory(s.home / "output" / ".template1.lock");
    const Exit run = Program(CommandLine(s));
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_EQ(run.out, "quorvane: the site could not be finished, so '" + s.Site().string() +
                           "' is left as it was; 1 step failed:\n  lock site '" +
                           (s.home / "output" / ".template1.lock").string() +
                           "': Is a directory\n");
    EXPECT_EQ(Tree(s.Site()), old_site);
}

// Draws random numbers as a spinner does: how many depends on the body.
class CountingRewriter : public site::BodyRewriter {
public:
    std::string RewriteAndSpin(const std::string& body, kit::Random& random) override {
        std::string out = body;
        for (std::size_t i = 0; i < body.size() % 7 + 1; ++i)
            out += "{" + std::to_string(random.RandomNumber(100)) + "}";
        return out;
    }
};

TEST(StagedBuild, TheSameSeedGivesTheSameSiteWithOneOrTwoWriters) {
    StagedSite s(600);
    CountingRewriter rewriter;
    s.request.settings.rewrite_articles = true;
    std::optional<std::map<std::string, std::string>> first;
    for (const unsigned threads : {1u, 2u, 2u, 1u}) {
        SCOPED_TRACE(threads);
        s.request.page_threads = threads;
        kit::Random random(17);
        site::BuildObserver observer;
        const site::BuildReport report = site::BuildSite(s.request, random, &rewriter, observer);
        ASSERT_EQ(report.status, site::BuildStatus::kDone) << report.message;
        ASSERT_EQ(report.pages.size(), 600u);
        EXPECT_EQ(report.pages.front().file, "index.html");
        EXPECT_EQ(report.pages.back().file, "article-number-99.html");
        const auto tree = Tree(s.Site());
        if (!first) {
            first = tree;
            // The spinner's draws show in the pages.
            ASSERT_NE(ReadAll(s.Site() / "article-number-99.html").find("}"), std::string::npos);
        }
        EXPECT_TRUE(tree == *first);
    }
}

// The real file system, where pages written by any thread but the build's
// own take a while: the writers fall behind and the build's thread writes
// most pages itself.
class SlowWriters : public site::BuildFiles {
public:
    int WriteNewFile(const fs::path& path, std::string_view bytes) override {
        if (std::this_thread::get_id() != builder_ && path.extension() == ".html")
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return site::RealBuildFiles().WriteNewFile(path, bytes);
    }

private:
    const std::thread::id builder_ = std::this_thread::get_id();
};

TEST(StagedBuild, OfTwoArticlesWithOnePageNameTheEarlierKeepsItWithAnyNumberOfWriters) {
    // "dup 7.txt" and "dup_7.txt" both make "dup-7.html", and the second is
    // listed later: it is a failed step and writes nothing. The pairs lie
    // among many pages, where the build's own thread writes pages too.
    StagedSite s(200);
    for (int i = 0; i < 40; ++i) {
        const std::string n = std::to_string(i);
        s.dir.Write("arts/dup " + n + ".txt", "Earlier " + n + "\nWritten first.");
        s.dir.Write("arts/dup_" + n + ".txt", "Later " + n + "\nWritten last.");
    }
    std::string error;
    s.request.article_files.clear();
    site::ListFiles(s.arts, ".txt", &s.request.article_files, &error);
    for (const unsigned threads : {1u, 2u}) {
        SCOPED_TRACE(threads);
        s.request.page_threads = threads;
        site::BuildObserver observer;
        SlowWriters files;
        const site::BuildReport report = s.Build(observer, files);
        ASSERT_EQ(report.status, site::BuildStatus::kFailedSteps) << report.message;
        std::vector<std::string> refused;
        for (const site::BuildFailure& f : report.failures) refused.push_back(f.path);
        std::vector<std::string> want;
        for (int i = 0; i < 40; ++i) {
            const std::string n = std::to_string(i);
            const std::string page = ReadAll(s.Site() / ("dup-" + n + ".html"));
            EXPECT_NE(page.find("Earlier " + n + "<br>"), std::string::npos) << n;
            EXPECT_EQ(page.find("Later " + n), std::string::npos) << n;
            want.push_back((s.Site() / ("dup-" + n + ".html")).string());
        }
        std::sort(refused.begin(), refused.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(refused, want);
    }
}

TEST(StagedBuild, TheCommandLinePutsAnInterruptedSwitchBackAtStart) {
    StagedSite s(12);
    s.MakeOldSite();
    const auto old_site = Tree(s.Site());
    fs::rename(s.Site(), s.home / "output" / ".template1.aside");
    s.dir.Write("home/output/.template1.staging/index.html", "half");
    s.dir.Write("spintax.txt", "{a|a}");
    const Exit run =
        Program("--home '" + s.home.string() + "' spin '" + (s.dir / "spintax.txt").string() + "'");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(Tree(s.Site()), old_site);
    EXPECT_EQ(LeftInOutput(s.home), std::vector<std::string>{});
}

}  // namespace
}  // namespace quorvane
