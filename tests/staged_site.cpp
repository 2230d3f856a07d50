/*
 * Prepares a temporary program folder with templates and articles, and turns what a build leaves
 * there into plain values that tests can compare. The constructor fills the request that both ways
 * of building draw on: Build uses it in this process, while CommandLine turns it into arguments
 * for Program. Tree and LeftInOutput then read the folders back.
 */
#include "staged_site.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>

#include "../bench/article_maker.h"
#include "site/folder_listing.h"
#include "support/program_file.h"

namespace quorvane::testing {

std::map<std::string, std::string> Tree(const fs::path& root) {
    std::map<std::string, std::string> tree;
    std::error_code ec;
    // A root that does not exist sets ec and gives an empty map instead of an exception.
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
            // The mode is written in decimal: a file with 0644 reads "mode 420: " and then its
            // bytes.
            tree[rel] = "mode " + std::to_string(st.st_mode & 07777) + ": " + ReadAll(it->path());
        }
    }
    return tree;
}

std::vector<std::string> LeftInOutput(const fs::path& home) {
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(home / "output")) {
        const std::string name = e.path().filename().string();
        if (name != "template1" && name != ".template1.lock") left.push_back(name);
    }
    return left;
}

// Both paths are built from dir, so dir must stay declared before them in the struct.
StagedSite::StagedSite(int count) : home(dir / "home"), arts(dir / "arts") {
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
    // Fills one main and four featured slots from the head of the list, so count must be at least
    // 5.
    for (int k = 0; k < 5; ++k) {
        const std::string& name = request.article_files[static_cast<std::size_t>(k)];
        request.slots[k] = {(arts / name).string(), name};
    }
    request.background = (home / "appimages" / "Image288.jpg").string();
    request.settings.txtSiteName = "First";
}

Exit Program(const std::string& args) {
    const std::string bin = ProgramFile();
    TempDir out;
    const std::string command =
        "'" + bin + "' " + args + " > '" + (out / "out").string() + "' 2>&1";
    const int raw = std::system(command.c_str());
    // Gives -1 when the shell did not exit normally.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadAll(out / "out")};
}

// The seed must stay equal to the one in StagedSite::Build.
std::string CommandLine(const StagedSite& s, const std::string& extra) {
    std::string args = "build --seed 3 --home '" + s.home.string() + "' --articles '" +
                       s.arts.string() + "'" + " --main '" + s.request.slots[0].shown_name + "'";
    for (int k = 1; k < 5; ++k) args += " --featured '" + s.request.slots[k].shown_name + "'";
    return args + extra;
}

}  // namespace quorvane::testing
