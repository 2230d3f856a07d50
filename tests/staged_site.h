#pragma once
// What the tests of the staged build share: a program folder with the shipped
// templates and generated articles, a build of it in this process or through
// the program, and the folders it leaves read back whole.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "kit/tool_kit.h"
#include "site/build.h"
#include "site/staging.h"
#include "support/temp_dir.h"

namespace quorvane::testing {

namespace fs = std::filesystem;

// Every entry below `root` with what it holds: a folder, a file's mode and
// bytes, a link's target.
std::map<std::string, std::string> Tree(const fs::path& root);

// The names in the output folder besides the site and its lock file.
std::vector<std::string> LeftInOutput(const fs::path& home);

// A program folder with the shipped templates of variation 1 and an article
// folder of `count` short generated articles.
struct StagedSite {
    explicit StagedSite(int count);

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

// What a run of the program did: its exit status, and its standard output
// and standard error together.
struct Exit {
    int status;
    std::string out;
};

// Runs the program file with `args` under `sh`.
Exit Program(const std::string& args);

// The arguments of a build of `s` with seed 3, then `extra`.
std::string CommandLine(const StagedSite& s, const std::string& extra = "");

}  // namespace quorvane::testing
