/*
 * Lays out a small site project on disk, runs BuildSite over it and reads the output back as plain
 * values that a test can compare. The constructor writes the files and fills request_; a test may
 * then change files, request_ or observer_ before it calls Build. SiteTree and SiteFiles walk the
 * output folder, so they come after a build that created it.
 */
#pragma once
// The fixture of the build tests: a program folder with small templates of
// variation 1, an article folder of five articles, and a build request over
// them.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "kit/tool_kit.h"
#include "site/build.h"
#include "site/folder_listing.h"
#include "support/temp_dir.h"

namespace quorvane::site {

namespace fs = std::filesystem;

// A program folder with small templates of variation 1 and an article folder.
struct SiteFixture {
    SiteFixture() {
        home_ = dir_ / "home";
        dir_.Write("home/template1/index.html",
                   "INDEX video #ADTUBEID# #ARTICLE_TITLE# #ARTICLELINK_1#");
        dir_.Write("home/template1/article.html",
                   "ARTICLE video #ARTICLE_TITLE# [#ARTICLELINK_1# #ARTICLELINK_2# #ARTICLELINK_3# "
                   "#ARTICLELINK_4#] #ARTICLE_CONTENT#");
        dir_.Write("home/template1/assets/style.css", "css");
        dir_.Write("home/template1/assets/images/bg.jpg", "template bg");
        // The marker words differ between the template folders, so a built page shows its origin:
        // "video" or "plain", "INDEX" or "ARTICLE".
        dir_.Write("home/template1_novideo/index.html", "INDEX plain #ARTICLE_TITLE#");
        dir_.Write(
            "home/template1_novideo/article.html",
            "ARTICLE plain [#ARTICLELINK_1# #ARTICLELINK_2# #ARTICLELINK_3# #ARTICLELINK_4#] "
            "#ARTICLE_CONTENT#");
        dir_.Write("home/template1_novideo/assets/style.css", "novideo css");
        dir_.Write("home/appimages/pic.jpg", "picture bytes");
        for (const char* name : {"m.txt", "f1.txt", "f2.txt", "f3.txt", "f4.txt"}) AddArticle(name);
        request_.program_folder = home_;
        request_.article_folder = dir_ / "arts";
        request_.background = (home_ / "appimages" / "pic.jpg").string();
        const char* chosen[5] = {"m.txt", "f1.txt", "f2.txt", "f3.txt", "f4.txt"};
        // Slot 0 gets m.txt and slots 1 to 4 get f1.txt to f4.txt, each as full path and bare
        // name.
        for (int k = 0; k < 5; ++k)
            request_.slots[k] = {(dir_ / "arts" / chosen[k]).string(), chosen[k]};
    }

    void AddArticle(const std::string& name) {
        dir_.Write("arts/" + name, "Line of " + name + "\nBody.");
    }

    BuildReport Build() {
        std::string error;
        // The folder is listed at each call, so articles added after construction are seen.
        ListFiles(request_.article_folder, ".txt", &request_.article_files, &error);
        // The fixed seed gives each build the same random sequence, which keeps repeated builds
        // comparable.
        kit::Random random(7);
        return BuildSite(request_, random, nullptr, observer_);
    }

    fs::path Site() const { return home_ / "output" / "template1"; }

    // Every entry of the site: folders, files with their bytes, links with their targets.
    std::map<std::string, std::string> SiteTree() const {
        std::map<std::string, std::string> tree;
        for (const auto& e : fs::recursive_directory_iterator(Site())) {
            const std::string rel = e.path().lexically_relative(Site()).string();
            // Links are tested first because is_directory and ReadAll would follow them and hide
            // the link itself.
            if (e.is_symlink()) {
                tree[rel] = "-> " + fs::read_symlink(e.path()).string();
            } else {
                tree[rel] = e.is_directory() ? "/" : testing::ReadAll(e.path());
            }
        }
        return tree;
    }

    std::vector<std::string> SiteFiles() const {
        std::vector<std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(Site())) {
            if (e.is_regular_file()) files.push_back(e.path().lexically_relative(Site()).string());
        }
        // Directory iteration has no guaranteed order; sorting makes the list comparable with a
        // literal one.
        std::sort(files.begin(), files.end());
        return files;
    }

    struct Observer : BuildObserver {
        bool ConfirmReplace(const std::string&) override {
            ++questions;
            return answer;
        }
        int questions = 0;
        bool answer = true;
    };

    // Declared first, so it is constructed before and destroyed after the members that refer to
    // its folder.
    testing::TempDir dir_;
    fs::path home_;
    BuildRequest request_;
    Observer observer_;
};

// GoogleTest constructs a new object for each test, so every test starts with its own files and
// request.
class BuildTest : public ::testing::Test, protected SiteFixture {};

}  // namespace quorvane::site
