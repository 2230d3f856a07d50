// The staged build end to end: a build that is killed or meets another
// build of the same site never damages the previous site, and the
// next build or the next start of the program clears what it left.

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "site/build.h"
#include "site/staging.h"
#include "staged_site.h"
#include "support/program_file.h"

namespace quorvane::testing {
namespace {

using site::BuildStage;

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
}  // namespace quorvane::testing
