/*
 * Builds a small tree in a temporary folder and walks it twice, without a name filter and with one
 * for ".html", comparing the relative paths found each time.
 */
#include "site/folder_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "site/folder_listing.h"
#include "support/temp_dir.h"

namespace quorvane::site {
namespace {

namespace fs = std::filesystem;
using quorvane::testing::TempDir;

// Ignores letter case, so "B.HTML" is passed over along with "a.html".
bool IsHtml(std::string_view name) { return EndsWithIgnoringCase(name, ".html"); }

// The walk leaves out only the regular files directly in the walked folder
// whose name the caller passes over: not links, folders or deeper files.
TEST(FolderWalk, PassesOverTheTopLevelFilesItIsTold) {
    TempDir dir;
    dir.Write("a.html", "page");
    dir.Write("B.HTML", "page");
    dir.Write("keep.txt", "kept");
    dir.Write("sub/deep.html", "kept");
    // This folder and the link below carry names the filter would accept, so they stay listed only
    // if the walk checks the entry's type as well.
    fs::create_directory(dir / "folder.html");
    fs::create_symlink("keep.txt", dir / "link.html");
    const struct {
        const char* name;
        bool (*pass_over)(std::string_view);
        std::vector<std::string> listed;
    } cases[] = {
        {"nothing passed over",
         nullptr,
         {"B.HTML", "a.html", "folder.html", "keep.txt", "link.html", "sub", "sub/deep.html"}},
        {"top-level pages passed over",
         IsHtml,
         {"folder.html", "keep.txt", "link.html", "sub", "sub/deep.html"}},
    };
    for (const auto& c : cases) {
        std::vector<FolderEntry> entries;
        std::vector<WalkProblem> problems;
        WalkFolder(dir.path(), &entries, &problems, c.pass_over);
        std::vector<std::string> listed;
        for (const FolderEntry& e : entries) listed.push_back(e.rel.string());
        // The system promises no listing order. Sorting by bytes puts "B.HTML" before "a.html", as
        // the expected lists have it.
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, c.listed) << c.name;
        EXPECT_TRUE(problems.empty()) << c.name;
    }
}

}  // namespace
}  // namespace quorvane::site
