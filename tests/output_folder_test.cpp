// --output: a site built into a folder of its own, with its own lock, beside
// the sites of other article packs.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

#include "cli/command_build.h"
#include "command_test_fixture.h"
#include "site/staging.h"
#include "support/site_files.h"
#include "support/temp_dir.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using testing::Command;
using testing::FilesBelow;
using testing::HomeTest;
using testing::Names;
using testing::Outcome;
using testing::ReadAll;
using testing::WithoutSeconds;

// --output DIR: the same site as in the program folder, in DIR, with its
// lock file beside it and no staging folder left.
TEST_F(HomeTest, OutputWritesTheSiteToItsOwnFolder) {
    // The parent has to exist beforehand: a build makes the last folder of the --output path but
    // refuses a path whose parent is missing, as the cases of the next test show.
    fs::create_directories(dir_ / "sites");
    const fs::path site = dir_ / "sites" / "depression";
    const Outcome run =
        Command({"demo", "--home", home_.string(), "--seed", "4", "--output", site.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    // Standard output holds nothing but the path of the index page, so that a script can take it
    // as it is; the count of pages and the time go to standard error.
    EXPECT_EQ(run.out, (site / "index.html").string() + "\n");
    EXPECT_EQ(WithoutSeconds(run.err), "quorvane: built 12 pages in SECONDS s\n");
    // This has to be checked before the reference build below, which has no --output and so
    // creates this very folder.
    EXPECT_FALSE(fs::exists(home_ / "output" / "template1"));
    // The whole set of names is compared, so anything else left beside the site would fail here.
    // The lock file is expected to stay after the build, and its mere presence does not stop the
    // next one.
    EXPECT_EQ(Names(dir_ / "sites"), (std::set<std::string>{".depression.lock", "depression"}));
    // The same seed in the program folder makes the same site.
    ASSERT_EQ(Command({"demo", "--home", home_.string(), "--seed", "4"}).status, 0);
    // Compares the name and the bytes of each file, so a page that depended on the folder it is
    // built into would show up as a difference.
    EXPECT_EQ(FilesBelow(site), FilesBelow(Site()));

    // Built there before: the next build replaces it, keeping the user's files.
    std::ofstream(site / "notes.txt") << "mine";
    // Another seed and another site name make this build differ from the one it replaces. The path
    // is given with a slash at its end, while the JSON below must report it without one.
    const Outcome again = Command({"demo", "--home", home_.string(), "--seed", "5", "--set",
                                   "site_name=Second", "--output", site.string() + "/", "--json"});
    ASSERT_EQ(again.status, 0) << again.out;
    // The commas on both sides pin the complete field: a longer path that merely starts with this
    // one would not match.
    EXPECT_NE(again.out.find(",\"site\":" + cli::JsonString(site.string()) + ","),
              std::string::npos)
        << again.out;
    EXPECT_EQ(ReadAll(site / "notes.txt"), "mine");
    // The program folder's site has no such file, so the note has to go before the two sites are
    // compared.
    fs::remove(site / "notes.txt");
    ASSERT_EQ(
        Command({"demo", "--home", home_.string(), "--seed", "5", "--set", "site_name=Second"})
            .status,
        0);
    // Equal sites alone would not show that the setting took effect, since two builds that both
    // ignored it would be equal too.
    EXPECT_NE(ReadAll(site / "index.html").find("<title>Second - "), std::string::npos);
    EXPECT_EQ(FilesBelow(site), FilesBelow(Site()));
    EXPECT_EQ(Names(dir_ / "sites"), (std::set<std::string>{".depression.lock", "depression"}));

    // An empty folder is taken as it is.
    fs::create_directories(dir_ / "sites" / "empty");
    // No seed is given here, so the pages are not compared with another build; only success and
    // the index page are checked.
    const Outcome empty = Command(
        {"demo", "--home", home_.string(), "--output", (dir_ / "sites" / "empty").string()});
    EXPECT_EQ(empty.status, 0) << empty.err;
    EXPECT_TRUE(fs::is_regular_file(dir_ / "sites" / "empty" / "index.html"));
}

// What --output refuses, before anything changes (exit 2).
TEST_F(HomeTest, OutputRefusesFoldersItMustNotReplace) {
    fs::create_directories(dir_ / "sites");
    dir_.Write("sites/photos/holiday.jpg", "jpeg");
    // An index page of the user's own: the folder is still refused, so a file of that name is not
    // enough to pass for a site built earlier.
    dir_.Write("sites/photos/index.html", "<p>my own page</p>");
    dir_.Write("sites/file", "a file");
    // The link leads to 'photos', which is refused for its contents, yet the message expected for
    // this case is about the link: the path itself is judged before what it leads to.
    fs::create_directory_symlink(dir_ / "sites" / "photos", dir_ / "sites" / "link");
    // Taken once everything above is in place, so that the comparison at the end covers all the
    // refused runs together.
    const auto sites_before = FilesBelow(dir_ / "sites");
    const fs::path sites = dir_ / "sites";
    const struct {
        const char* name;
        fs::path folder;
        std::string err;
    } cases[] = {
        {"a folder of other files", sites / "photos",
         "quorvane: cannot build the site: the folder '" + (sites / "photos").string() +
             "' is not empty and holds no site built by Quorvane; a build replaces the pages of "
             "the site's folder, so it goes only into a new or empty folder or one it built "
             "before\n"},
        {"a missing parent", sites / "none" / "site",
         "quorvane: cannot build the site: the folder '" + (sites / "none").string() +
             "', which is to hold the site's folder 'site', cannot be used: No such file or "
             "directory\n"},
        {"a file", sites / "file",
         "quorvane: cannot build the site: the site's folder '" + (sites / "file").string() +
             "' is not a folder\n"},
        {"a file as the parent", sites / "file" / "site",
         "quorvane: cannot build the site: '" + (sites / "file").string() +
             "', which is to hold the site's folder, is not a folder\n"},
        {"a symbolic link", sites / "link",
         "quorvane: cannot build the site: the site's folder '" + (sites / "link").string() +
             "' is a symbolic link; give the folder it leads to\n"},
        {"the root", "/",
         "quorvane: cannot build the site: the site's folder '/' must be a full "
         "path that ends in the folder's name\n"},
    };
    for (const auto& c : cases) {
        // Both commands must refuse with the same text, which makes twelve runs for the six
        // folders.
        for (const char* command : {"demo", "build"}) {
            std::vector<std::string> args = {command, "--home", home_.string(), "--output",
                                             c.folder.string()};
            // Unlike demo, build is told its articles. It gets a full set of them here, so that
            // the folder is what the run fails on. The std::string makes this a comparison of
            // text, not of pointers.
            if (command == std::string("build")) {
                const std::string arts = (home_ / "apparticles").string();
                args.insert(args.end(), {"--articles", arts, "--main", "helping a friend.txt"});
                for (int k = 0; k < 4; ++k)
                    args.insert(args.end(), {"--featured", "exercise and mood.txt"});
            }
            const Outcome run = Command(args);
            EXPECT_EQ(run.status, 2) << c.name << " " << command;
            EXPECT_EQ(run.out, "") << c.name << " " << command;
            EXPECT_EQ(run.err, c.err) << c.name << " " << command;
        }
    }
    EXPECT_EQ(FilesBelow(dir_ / "sites"), sites_before);
    EXPECT_FALSE(fs::exists(home_ / "output"));
}

// A site of its own has its own lock: a build of it refuses to run beside
// another, and the remains of a build that was killed are cleared first.
TEST_F(HomeTest, OutputKeepsTheLockAndTheStagingOfItsSite) {
    fs::create_directories(dir_ / "sites");
    const fs::path site = dir_ / "sites" / "mine";
    // The three paths are siblings of the site, named with a dot, the site's name and a suffix.
    // Sites with different names in one parent therefore share none of them.
    const site::SitePaths paths = site::PathsOfSiteFolder(site);
    EXPECT_EQ(paths.lock, dir_ / "sites" / ".mine.lock");
    EXPECT_EQ(paths.staging, dir_ / "sites" / ".mine.staging");
    EXPECT_EQ(paths.aside, dir_ / "sites" / ".mine.aside");
    ASSERT_EQ(Command({"demo", "--home", home_.string(), "--output", site.string()}).status, 0);
    const auto before = FilesBelow(site);
    {
        // The test itself plays the other build by holding the lock. The block ends its hold: the
        // build further down needs the same lock and would otherwise exit with 2.
        site::SiteLock lock;
        std::string error;
        ASSERT_EQ(lock.TryLock(paths.lock, &error), site::SiteLock::Result::kLocked) << error;
        // The lock is held until the block ends, so a build that waited for it would hang here; it
        // has to give up with exit 2 instead.
        const Outcome busy = Command({"demo", "--home", home_.string(), "--output", site.string()});
        EXPECT_EQ(busy.status, 2);
        EXPECT_EQ(busy.out, "");
        EXPECT_EQ(busy.err, "quorvane: another build of this site is running\n");
        // Another site beside it builds meanwhile.
        EXPECT_EQ(Command({"demo", "--home", home_.string(), "--output",
                           (dir_ / "sites" / "other").string()})
                      .status,
                  0);
    }
    EXPECT_EQ(FilesBelow(site), before);
    // What a killed build left: its staging folder, half filled.
    dir_.Write("sites/.mine.staging/index.html", "half");
    // The half-written page must neither stop this build nor remain: the names checked below have
    // no staging folder among them.
    const Outcome run = Command({"demo", "--home", home_.string(), "--output", site.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Names(dir_ / "sites"),
              (std::set<std::string>{".mine.lock", "mine", ".other.lock", "other"}));
}

// Two article packs built side by side, each into its own folder: neither
// build touches the other's site.
TEST_F(HomeTest, TwoArticlePacksSideBySide) {
    for (const char* pack : {"garden", "kitchen"}) {
        for (const char* n : {"one", "two", "three", "four", "five", "six"}) {
            // The pack's name is in each file name and each first line, so a page that came from
            // the wrong pack can be told by its name or its text.
            dir_.Write(std::string(pack) + "/" + pack + "-" + n + ".txt",
                       std::string(pack) + " " + n + "\nAbout " + n + ".");
        }
    }
    fs::create_directories(dir_ / "sites");
    // For each pack, its files by name with their bytes, recorded right after its own build.
    // Comparing again once both are built shows whether the kitchen build changed the garden site.
    std::map<std::string, std::map<std::string, std::string>> built;
    for (const std::string pack : {"garden", "kitchen"}) {
        std::vector<std::string> args = {"build",
                                         "--home",
                                         home_.string(),
                                         "--articles",
                                         (dir_ / pack).string(),
                                         "--main",
                                         pack + "-one.txt",
                                         "--output",
                                         (dir_ / "sites" / pack).string()};
        // Article one is the main one and two to five are featured, which leaves six unnamed on
        // the command line. It still gets a page: the index and two to six make the 6 pages
        // reported.
        for (const char* n : {"two", "three", "four", "five"})
            args.insert(args.end(), {"--featured", pack + "-" + n + ".txt"});
        const Outcome run = Command(args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, (dir_ / "sites" / pack / "index.html").string() + "\n");
        EXPECT_EQ(WithoutSeconds(run.err), "quorvane: built 6 pages in SECONDS s\n");
        built[pack] = FilesBelow(dir_ / "sites" / pack);
    }
    for (const std::string pack : {"garden", "kitchen"}) {
        EXPECT_EQ(FilesBelow(dir_ / "sites" / pack), built[pack]) << pack;
        std::set<std::string> pages;
        for (const auto& [name, bytes] : built[pack]) {
            // The size is tested first because size() - 5 would wrap around for a shorter name,
            // and substr throws when it starts past the end.
            if (name.size() > 5 && name.substr(name.size() - 5) == ".html") pages.insert(name);
        }
        EXPECT_EQ(pages, (std::set<std::string>{"index.html", pack + "-two.html",
                                                pack + "-three.html", pack + "-four.html",
                                                pack + "-five.html", pack + "-six.html"}))
            << pack;
        // The main article has no page of its own in the set above; its first line, such as
        // "garden one", is looked for in the index page.
        EXPECT_NE(built[pack]["index.html"].find(pack + " one"), std::string::npos) << pack;
    }
    EXPECT_FALSE(fs::exists(home_ / "output"));
}

}  // namespace
}  // namespace quorvane
