// A build over an old site: the files it keeps and never writes through, the
// consent to replace what the template would overwrite, and what a build that
// was interrupted left.
#include "site/build.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <map>

#include "site/build_test_fixture.h"
#include "site/folder_listing.h"
#include "support/temp_dir.h"

namespace quorvane::site {
namespace {

using quorvane::testing::ReadAll;
using quorvane::testing::TempDir;

// Uses lstat, so for a link it gives the number of the link itself and not of its target. A path
// that cannot be looked at gives 0, which the consent test relies on: before a first build
// style.css has 0, and that cannot equal the number of the file the build then makes.
ino_t Inode(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Lays out an old site with every kind of entry the build must tell apart, builds over it and
// compares the whole tree. "old page.html" and "OLD.HTML" are absent from the expected tree, so
// the page ending counts in either letter case, while sub/deep.html shows that pages below the top
// folder are left alone.
TEST_F(BuildTest, TheNewSiteKeepsTheOldSitesOtherFilesAndNeverWritesThroughThem) {
    dir_.Write("home/output/template1/old page.html", "old");
    dir_.Write("home/output/template1/OLD.HTML", "old");
    dir_.Write("home/output/template1/keep.txt", "kept");
    dir_.Write("home/output/template1/sub/deep.html", "kept deep");
    dir_.Write("home/output/template1/assets/images/mine.png", "kept png");
    dir_.Write("home/output/template1/assets/style.css", "old css");
    dir_.Write("home/output/template1/assets/images/bg.jpg", "old bg");
    fs::create_directory(Site() / "empty");
    // A folder is no page even when its name ends in ".html", so it must come through the build
    // like the empty folder beside it.
    fs::create_directory(Site() / "folder.html");
    fs::create_symlink("keep.txt", Site() / "link.html");  // a link to a page-named file goes too
    fs::create_symlink("nowhere", Site() / "dangling.html");  // a link to nothing stays
    fs::create_symlink("sub", Site() / "sub link");
    // Mode 0750 differs from the 0755 a new folder gets under the common umask 022, so a build
    // that makes the folder anew without copying its mode fails the permission check below.
    fs::permissions(Site() / "sub",
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    // Another name for the files the build replaces: they must keep their bytes.
    fs::create_hard_link(Site() / "assets" / "style.css", dir_ / "style.css of the old site");
    fs::create_hard_link(Site() / "assets" / "images" / "bg.jpg", dir_ / "bg.jpg of the old site");
    // Taken before the build, because afterwards the old site's folder is gone and only the
    // numbers can show whether a kept file was copied or is still the same file.
    const ino_t keep = Inode(Site() / "keep.txt");
    const ino_t deep = Inode(Site() / "sub" / "deep.html");

    const BuildReport report = Build();
    ASSERT_EQ(report.status, BuildStatus::kDone) << report.message;
    EXPECT_TRUE(report.switched);
    // In this map "/" stands for a folder, "-> x" for a link to x, and other values are the file's
    // bytes. link.html is gone because it leads to a file and is named like a page; dangling.html
    // leads nowhere and stays.
    EXPECT_EQ(SiteTree(), (std::map<std::string, std::string>{
                              {"assets", "/"},
                              {"assets/images", "/"},
                              {"assets/images/bg.jpg", "picture bytes"},
                              {"assets/images/mine.png", "kept png"},
                              {"assets/style.css", "css"},
                              {"dangling.html", "-> nowhere"},
                              {"empty", "/"},
                              {"f1.html",
                               "ARTICLE plain [./f2.html ./f3.html ./f4.html ./index.html] Line of "
                               "f1.txt<br><br>\nBody."},
                              {"f2.html",
                               "ARTICLE plain [./f3.html ./f4.html ./f1.html ./index.html] Line of "
                               "f2.txt<br><br>\nBody."},
                              {"f3.html",
                               "ARTICLE plain [./f4.html ./index.html ./f1.html ./f2.html] Line of "
                               "f3.txt<br><br>\nBody."},
                              {"f4.html",
                               "ARTICLE plain [./index.html ./f1.html ./f2.html ./f3.html] Line of "
                               "f4.txt<br><br>\nBody."},
                              {"folder.html", "/"},
                              {"index.html", "INDEX plain M"},
                              {"keep.txt", "kept"},
                              {"sub", "/"},
                              {"sub link", "-> sub"},
                              {"sub/deep.html", "kept deep"},
                          }));
    // Kept files are the old files themselves; replaced ones are new files.
    EXPECT_EQ(Inode(Site() / "keep.txt"), keep);
    EXPECT_EQ(Inode(Site() / "sub" / "deep.html"), deep);
    // Had the build opened the old file and written into it, this second name would now read
    // "css", as both names share one file. Reading "old css" proves that the new stylesheet was
    // made as a separate file.
    EXPECT_EQ(ReadAll(dir_ / "style.css of the old site"), "old css");
    EXPECT_EQ(ReadAll(dir_ / "bg.jpg of the old site"), "old bg");
    EXPECT_EQ(fs::status(Site() / "sub").permissions(),
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    // The new stylesheet must have the mode of the one it replaced. That mode is read through the
    // second name, since the old file no longer has a name inside the site.
    EXPECT_EQ(fs::status(Site() / "assets" / "style.css").permissions(),
              fs::status(dir_ / "style.css of the old site").permissions());
    // Neither a staging nor an aside folder may remain after a finished build. The lock file does
    // stay: for a site folder of its own, CheckSiteFolder takes it as the sign that a build made
    // the site.
    const std::vector<std::string> output = {".template1.lock", "template1"};
    std::vector<std::string> listed;
    for (const auto& e : fs::directory_iterator(home_ / "output"))
        listed.push_back(e.path().filename().string());
    // A directory iterator gives entries in no fixed order, so the names are sorted before they
    // are compared.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, output);
}

TEST(BuildConsent, AskedWhenTheTemplateWouldReplaceFilesOfTheOldSite) {
    const struct {
        const char* name;
        bool old_site;
        bool answer;
        int questions;
        const char* css;  // assets/style.css of the new site
    } cases[] = {
        {"no old site: nothing to ask", false, true, 0, "css"},
        {"Yes: the template's file", true, true, 1, "css"},
        {"No: the old site's file", true, false, 1, "mine"},
    };
    // Each case gets its own fixture, so the first one really starts without an old site. The
    // others build once and then change the stylesheet, which gives the second build a file that
    // differs from the template's.
    for (const auto& c : cases) {
        SiteFixture t;
        if (c.old_site) {
            ASSERT_EQ(t.Build().status, BuildStatus::kDone);
            t.dir_.Write("home/output/template1/assets/style.css", "mine");
        }
        const ino_t old_css = Inode(t.Site() / "assets" / "style.css");
        // Records each question and gives the answer of the case, so that both the wording and the
        // number of questions can be checked after the build.
        struct Asker : BuildObserver {
            bool ConfirmReplace(const std::string& question) override {
                asked.push_back(question);
                return answer;
            }
            std::vector<std::string> asked;
            bool answer = true;
        } asker;
        asker.answer = c.answer;
        kit::Random random(7);
        std::string error;
        // BuildSite is called directly here to pass in the local observer, so the article list of
        // the request is filled first.
        ListFiles(t.request_.article_folder, ".txt", &t.request_.article_files, &error);
        const BuildReport report = BuildSite(t.request_, random, nullptr, asker);
        ASSERT_EQ(report.status, BuildStatus::kDone) << c.name;
        // An ASSERT, because the next check reads asked[0], which must not happen when no question
        // came.
        ASSERT_EQ(asker.asked.size(), static_cast<std::size_t>(c.questions)) << c.name;
        if (c.questions == 1) {
            EXPECT_EQ(asker.asked[0],
                      "Some files in '" + t.Site().string() +
                          "' will be replaced by the files of the template. Replace them?")
                << c.name;
        }
        EXPECT_EQ(ReadAll(t.Site() / "assets" / "style.css"), c.css) << c.name;
        // "No" keeps the very file of the old site.
        EXPECT_EQ(Inode(t.Site() / "assets" / "style.css") == old_css, c.old_site && !c.answer)
            << c.name;
        // The background is the chosen one whatever the answer.
        EXPECT_EQ(ReadAll(t.Site() / "assets" / "images" / "bg.jpg"), "picture bytes") << c.name;
    }
}

// Builds a good site, plants the remains of a broken build beside it and builds again. The site
// itself is present, so the folder moved aside is out of date and must be removed, not put back:
// keep.txt has to survive and "older" must not return.
TEST_F(BuildTest, LeftoversOfAnInterruptedBuildAreCleared) {
    ASSERT_EQ(Build().status, BuildStatus::kDone);
    dir_.Write("home/output/template1/keep.txt", "kept");
    // A staging folder with a half-written page, and an old site the switch
    // moved aside but did not remove.
    dir_.Write("home/output/.template1.staging/f1.html", "half");
    dir_.Write("home/output/.template1.staging/.f2.html.tmpAbC123", "temp");
    dir_.Write("home/output/.template1.aside/index.html", "older");
    // Another variation's remains wait for a build of that variation.
    dir_.Write("home/output/.template2.staging/index.html", "other");
    const BuildReport report = Build();
    ASSERT_EQ(report.status, BuildStatus::kDone) << report.message;
    std::vector<std::string> listed;
    for (const auto& e : fs::directory_iterator(home_ / "output"))
        listed.push_back(e.path().filename().string());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed,
              (std::vector<std::string>{".template1.lock", ".template2.staging", "template1"}));
    EXPECT_EQ(ReadAll(Site() / "keep.txt"), "kept");
    // The first 13 characters are exactly "ARTICLE plain", the start of a freshly written page.
    // The "half" planted in the staging folder must not have been taken over.
    EXPECT_EQ(ReadAll(Site() / "f1.html").substr(0, 13), "ARTICLE plain");
    // The next start of the program clears the other one.
    RecoverInterruptedBuilds(home_);
    EXPECT_FALSE(fs::exists(home_ / "output" / ".template2.staging"));
}

// Runs the recovery on output folders laid out by hand. An aside folder is put back only when its
// site is absent. The expected lock files show that a lock is made for a variation with remains,
// and none for ".templates" or "template1.aside", which lack the ending or the leading dot. In
// ".template 3 .x.staging" the variation is " 3 .x", so the name may not be cut at its first inner
// dot.
TEST(StartUpRecovery, PutsBackOrClearsWhatAnInterruptedBuildLeft) {
    const struct {
        const char* name;
        std::vector<std::string> made;            // files made below output/ before the start
        std::map<std::string, std::string> want;  // the files of output/ after it
    } cases[] = {
        {"nothing left: nothing made", {}, {}},
        {"old site aside, no site: put back",
         {".template1.aside/index.html"},
         {{".template1.lock", ""}, {"template1/index.html", "x"}}},
        {"old site aside beside the new one: removed",
         {".template1.aside/index.html", "template1/new.html"},
         {{".template1.lock", ""}, {"template1/new.html", "x"}}},
        {"staging folder: removed", {".template1.staging/index.html"}, {{".template1.lock", ""}}},
        {"a variation with odd characters",
         {".template 3 .x.staging/a.html", "template 3 .x/b.html"},
         {{".template 3 .x.lock", ""}, {"template 3 .x/b.html", "x"}}},
        {"names of the user's own stay",
         {".templates/a.html", "template1.aside/b.html"},
         {{".templates/a.html", "x"}, {"template1.aside/b.html", "x"}}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        for (const std::string& file : c.made) dir.Write("output/" + file, "x");
        // With nothing planted there is no output folder to walk through, and the iterator below
        // would throw. What matters in this case is that the recovery does not create the folder.
        if (c.made.empty()) {
            RecoverInterruptedBuilds(dir.path());
            EXPECT_FALSE(fs::exists(dir / "output")) << c.name;
            continue;
        }
        RecoverInterruptedBuilds(dir.path());
        std::map<std::string, std::string> files;
        // Paths are recorded relative to the output folder, to match the table whatever temporary
        // folder is used. The lock is an empty regular file, which is why the table gives it the
        // value "".
        for (const auto& e : fs::recursive_directory_iterator(dir / "output")) {
            if (e.is_regular_file())
                files[e.path().lexically_relative(dir / "output").string()] = ReadAll(e.path());
        }
        EXPECT_EQ(files, c.want) << c.name;
    }
}

}  // namespace
}  // namespace quorvane::site
