/*
 * Gives each test its own copies of the data to damage and a way to tell what a run changed. A
 * test plants its fault, takes a Snapshot of arts_ and one of home_, runs the program with
 * BuildArgs() and hands both maps to CheckInvariants, which takes them again and compares.
 * Snapshots belong after the fault and before the run, or the test's own changes would count as
 * the program's. Tests that build in-process fill a request with CorpusRequest instead.
 */
#pragma once
// The fixture of the hardening tests: a program folder with the shipped
// templates of variation 1 over the corpus of bad input, and the invariants
// every run over it keeps.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "site/build.h"
#include "site/folder_listing.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

namespace quorvane::testing {

namespace fs = std::filesystem;

// Every regular file below `root` with its bytes, except below `skip`.
inline std::map<std::string, std::string> Snapshot(const fs::path& root,
                                                   const fs::path& skip = {}) {
    // Paths map to whole contents, so comparing two maps shows files added, removed or altered.
    // Empty folders and file modes leave no trace in it.
    std::map<std::string, std::string> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        if (!skip.empty() && it->path() == skip) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file()) files[it->path().string()] = ReadAll(it->path());
    }
    return files;
}

// Meant for a shell command line; a path with a single quote in it would end the quoting early.
inline std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

class HardeningTest : public ::testing::Test {
protected:
    HardeningTest() : home_(dir_ / "home"), arts_(dir_ / "arts") {
        fs::create_directories(home_);
        for (const char* folder : {"template1", "template1_novideo", "appimages"}) {
            fs::copy(fs::path(QUORVANE_SOURCE_DIR) / "data" / folder, home_ / folder,
                     fs::copy_options::recursive);
        }
        fs::copy(fs::path(QUORVANE_SOURCE_DIR) / "tests" / "fixtures" / "bad-input", arts_);
    }

    std::string BuildArgs(const std::string& extra = "") const {
        std::string args = "build --json --seed 3 --home " + Quote(home_) + " --articles " +
                           Quote(arts_) + " --main 'good 0.txt'";
        for (int i = 1; i < 5; ++i) args += " --featured 'good " + std::to_string(i) + ".txt'";
        return args + " " + extra;
    }

    // The invariants every run must keep.
    void CheckInvariants(const ProgramExit& run,
                         const std::map<std::string, std::string>& articles_before,
                         const std::map<std::string, std::string>& home_before) {
        EXPECT_GE(run.status, 0) << "killed by a signal: " << run.out;
        EXPECT_LE(run.status, 2) << run.out;
        EXPECT_EQ(Snapshot(arts_), articles_before) << "an article changed";
        EXPECT_EQ(Snapshot(home_, home_ / "output"), home_before)
            << "a file outside the site changed";
        const fs::path site = home_ / "output" / "template1";
        // A refused run may leave no site at all, and then there are no pages to check.
        if (!fs::is_directory(site)) return;
        for (const auto& e : fs::recursive_directory_iterator(site)) {
            const std::string name = e.path().filename().string();
            EXPECT_EQ(name.find(".tmp"), std::string::npos) << "a temporary file is left: " << name;
            if (e.path().extension() == ".html") {
                const std::string page = ReadAll(e.path());
                // "</html>\n" has 8 characters; a page shorter than that is compared whole instead
                // of letting the subtraction wrap around.
                EXPECT_EQ(page.substr(page.size() >= 8 ? page.size() - 8 : 0), "</html>\n")
                    << "partial page " << name;
            }
        }
    }

    // Must stay declared before home_ and arts_: members are constructed in the order of
    // declaration, and both start from dir_.
    TempDir dir_;
    // A build of the corpus with the five good articles in the slots.
    void CorpusRequest(site::BuildRequest* request) const {
        request->program_folder = home_;
        request->article_folder = arts_;
        std::string error;
        // A failed ASSERT only returns from this function, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_TRUE(site::ListFiles(arts_, ".txt", &request->article_files, &error)) << error;
        for (int k = 0; k < 5; ++k) {
            const std::string name = "good " + std::to_string(k) + ".txt";
            request->slots[k] = {(arts_ / name).string(), name};
        }
        request->background = (home_ / "appimages" / "Image288.jpg").string();
    }

    fs::path home_;
    fs::path arts_;
};

}  // namespace quorvane::testing
