// What a build does with the old site it replaces, end to end through the
// program: every file of the old site but its pages is in the new site, or
// the old site stays as it was. Nothing the user put there is ever deleted.

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <regex>

#include "site/site_plan.h"
#include "site/staging.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using testing::AsAnotherUser;
using testing::kOtherUser;
using testing::OpenToEveryone;
using testing::ReadAll;
using testing::RunProgram;
using testing::TempDir;

// Every entry below `root` with what it holds: a folder's mode and owner, a
// file's mode, owner and bytes (their size and hash), a link's target. Read as root, so that
// folders closed to their owner are read too.
std::map<std::string, std::string> Tree(const fs::path& root) {
    std::map<std::string, std::string> tree;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        struct stat st {};
        ::lstat(it->path().c_str(), &st);
        std::string& entry = tree[it->path().lexically_relative(root).string()];
        if (S_ISLNK(st.st_mode)) {
            entry = "link to " + fs::read_symlink(it->path()).string();
            continue;
        }
        entry = (S_ISDIR(st.st_mode) ? "folder" : "file") + std::string(" mode ") +
                std::to_string(st.st_mode & 07777) + " owner " + std::to_string(st.st_uid);
        if (S_ISREG(st.st_mode)) {
            // Short enough to print: the size and a hash of the bytes.
            const std::string bytes = ReadAll(it->path());
            entry += ", " + std::to_string(bytes.size()) + " bytes, hash " +
                     std::to_string(std::hash<std::string>()(bytes));
        }
    }
    return tree;
}

// `text` as a regular expression that matches only itself.
std::string Literally(const std::string& text) {
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace(text, special, R"(\$&)");
}

// A program folder with the shipped templates of variation 1, five articles,
// and the site built from them once, with a file of the user's own in it.
struct OldSite {
    OldSite() : home(dir / "home"), arts(dir / "arts") {
        fs::create_directories(home);
        for (const char* folder : {"template1", "template1_novideo", "appimages"}) {
            fs::copy(fs::path(QUORVANE_SOURCE_DIR) / "data" / folder, home / folder,
                     fs::copy_options::recursive);
        }
        for (int k = 0; k < 5; ++k) {
            const std::string n = std::to_string(k);
            dir.Write("arts/article " + n + ".txt", "Article " + n + "\nIts text.");
        }
    }

    std::string BuildArgs(const std::string& extra = "") const {
        std::string args = "build --seed 3 --home '" + home.string() + "' --articles '" +
                           arts.string() + "' --main 'article 0.txt'";
        for (int k = 1; k < 5; ++k) args += " --featured 'article " + std::to_string(k) + ".txt'";
        return args + extra;
    }

    // The names in the output folder besides the site and its lock file.
    std::vector<std::string> LeftInOutput() const {
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(home / "output")) {
            const std::string name = e.path().filename().string();
            if (name != "template1" && name != ".template1.lock") left.push_back(name);
        }
        return left;
    }

    fs::path Site() const { return home / "output" / "template1"; }

    TempDir dir;
    fs::path home;
    fs::path arts;
};

// The whole output of a build that did not switch, the failed steps given as
// a regular expression.
std::string NotFinishedOutput(const fs::path& site, const std::string& failures) {
    return Literally("quorvane: the site could not be finished, so '" + site.string() +
                     "' is left as it was; ") +
           "[0-9]+ steps? failed:\n" + failures + "\n";
}

TEST(OldSite, FilesTheBuildCannotKeepLeaveTheOldSiteAsItWas) {
    // Files of another owner are made with chown, which needs root; the
    // builds that must meet them then run as "nobody", since root could read
    // and link them all.
    if (::geteuid() != 0) GTEST_SKIP() << "making files of another owner needs root";
    if (RunProgram("--version", AsAnotherUser()).status != 0) {
        GTEST_SKIP() << "the user 'nobody' cannot run the program from this folder";
    }
    // Without the kernel's protection, anyone may hard-link a file of another
    // owner, and the build keeps it that way.
    if (ReadAll("/proc/sys/fs/protected_hardlinks") != "1\n") {
        GTEST_SKIP() << "fs.protected_hardlinks is not 1";
    }
    auto closed_folder = [](unsigned mode) {
        return [mode](const fs::path& site) {
            const fs::path folder = site / "closed";
            fs::create_directories(folder);
            std::ofstream(folder / "inside.txt") << "behind a closed door";
            for (const fs::path& p : {folder / "inside.txt", folder}) {
                if (::chown(p.c_str(), kOtherUser, kOtherUser) != 0)
                    throw fs::filesystem_error("chown", p, {});
            }
            fs::permissions(folder, static_cast<fs::perms>(mode));
            return Literally("  keep old file '" + folder.string() +
                             "': cannot list the folder: Permission denied");
        };
    };
    const struct {
        const char* name;
        // Makes in the old site what cannot be kept; returns the failed step
        // as a regular expression.
        std::function<std::string(const fs::path& site)> make;
        // How the build runs: as "nobody", or under a limit.
        std::string prefix;
    } cases[] = {
        // The folder belongs to the user who builds, who closed it (chmod 000).
        {"a folder its owner made unreadable", closed_folder(0), AsAnotherUser()},
        // Write and search, but no read (chmod 0300): it cannot be listed.
        {"a folder its owner may enter but not list", closed_folder(0300), AsAnotherUser()},
        // root's file, mode 0600, in a folder "nobody" may write: "nobody"
        // may neither link it (protected_hardlinks) nor read it to copy it.
        {"a file of another owner",
         [](const fs::path& site) {
             const fs::path file = site / "assets" / "roots-own.txt";
             std::ofstream(file) << "root's";
             fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
             return Literally("  keep old file '" + file.string() +
                              "': cannot keep it: Permission denied");
         },
         AsAnotherUser()},
        // 80 nested folders, the build run by root with at most 32 open files:
        // each folder being kept holds one, so a folder far down cannot be
        // opened; which one depends on the files the program holds open.
        {"a deep tree under a low open-file limit",
         [](const fs::path& site) {
             fs::path deep = site;
             for (int i = 0; i < 80; ++i) deep /= "d";
             fs::create_directories(deep);
             std::ofstream(deep / "bottom.txt") << "far down";
             return Literally("  keep old file '" + site.string()) +
                    "(/d)+': cannot list the folder: Too many open files";
         },
         "ulimit -n 32;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OldSite s;
        ASSERT_EQ(RunProgram(s.BuildArgs()).status, 0);
        std::ofstream(s.Site() / "notes.txt") << "mine";
        OpenToEveryone(s.dir.path());
        const std::string failures = c.make(s.Site());
        const auto before = Tree(s.Site());
        const testing::ProgramExit run = RunProgram(s.BuildArgs(), c.prefix);
        EXPECT_EQ(run.status, 1) << run.out;
        EXPECT_TRUE(std::regex_match(run.out, std::regex(NotFinishedOutput(s.Site(), failures))))
            << run.out;
        EXPECT_EQ(Tree(s.Site()), before);
        EXPECT_EQ(s.LeftInOutput(), std::vector<std::string>{});
    }
}

TEST(OldSite, AFileSystemMountedInsideTheOldSiteIsRefusedBeforeAnythingChanges) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a file system needs root";
    constexpr int kCannotMount = 77;
    const std::string kNotEntered =
        "another file system is mounted there; the build never crosses into it";
    for (const char* place : {"media", "assets/large files"}) {
        SCOPED_TRACE(place);
        OldSite s;
        ASSERT_EQ(RunProgram(s.BuildArgs()).status, 0);
        const fs::path mount_point = s.Site() / place;
        fs::create_directories(mount_point);
        const fs::path results = s.dir / "results";
        // A child with a mount namespace of its own mounts a tmpfs on the
        // folder and runs the build there; the mount is seen by the child and
        // the program it runs, and goes with the child.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::unshare(CLONE_NEWNS) != 0 ||
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("quorvane-test", mount_point.c_str(), "tmpfs", 0, "size=4m") != 0) {
                ::_exit(kCannotMount);
            }
            std::ofstream(mount_point / "large.bin") << std::string(1 << 20, 'x');
            const auto before = Tree(s.Site());
            const testing::ProgramExit run = RunProgram(s.BuildArgs(" --set site_name=Second"));
            const bool unchanged = Tree(s.Site()) == before;
            // Below the build's own check: keeping and removing the old site
            // stop at the mount point too.
            std::vector<site::FolderEntry> entries;
            site::SitePlan plan;
            site::WalkFolder(s.Site(), &entries, &plan.keep_problems);
            site::PlanKeptFiles(entries, s.Site(), &plan);
            const std::vector<site::WalkProblem>& kept = plan.keep_problems;
            std::string removal;
            site::RemoveTree(s.Site(), &removal);
            struct stat folder {};
            struct stat parent {};
            ::stat(mount_point.c_str(), &folder);
            ::stat(mount_point.parent_path().c_str(), &parent);
            std::ofstream(results)
                << run.status << "\n"
                << (unchanged ? "unchanged" : "changed") << "\n"
                << kept.size() << " not kept: " << kept.at(0).path.string() << ": "
                << kept.at(0).reason << "\n"
                << "removal: " << removal << "\n"
                << (folder.st_dev != parent.st_dev ? "mounted" : "not mounted") << ", "
                << ReadAll(mount_point / "large.bin").size() << " bytes\n"
                << run.out;
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotMount) {
            GTEST_SKIP() << "no file system can be mounted here (no CAP_SYS_ADMIN, as in "
                            "some containers)";
        }
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(ReadAll(results),
                  "2\nunchanged\n1 not kept: " + mount_point.string() + ": " + kNotEntered +
                      "\nremoval: '" + mount_point.string() + "': " + kNotEntered +
                      "\nmounted, 1048576 bytes\nquorvane: cannot build the site: '" +
                      mount_point.string() +
                      "' is another file system, mounted inside the site; the "
                      "build never crosses into another file system\n");
        EXPECT_EQ(s.LeftInOutput(), std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace quorvane
