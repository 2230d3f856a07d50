// The staged build with writer threads: the same seed gives the same site
// with any number of writers, whichever thread writes a page.

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <thread>

#include "kit/file_kit.h"
#include "site/build.h"
#include "site/folder_listing.h"
#include "staged_site.h"
#include "support/temp_dir.h"

namespace quorvane::testing {
namespace {

using site::BuildStage;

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

}  // namespace
}  // namespace quorvane::testing
