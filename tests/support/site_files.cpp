/*
 * Reads folders into sorted maps and sets, so that two trees can be compared with one == whatever
 * order the file system lists them in. File contents come through ReadAll, and a folder that
 * cannot be listed throws.
 */
#include "support/site_files.h"

#include "support/temp_dir.h"

namespace quorvane::testing {

namespace fs = std::filesystem;

std::map<std::string, std::string> HtmlPages(const fs::path& site) {
    std::map<std::string, std::string> pages;
    for (const auto& e : fs::directory_iterator(site)) {
        if (e.path().extension() != ".html") continue;
        pages[e.path().filename().string()] = ReadAll(e.path());
    }
    return pages;
}

std::map<std::string, std::string> FilesBelow(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string name = e.path().lexically_relative(root).string();
        // Asked first because is_regular_file follows a link, which would store the target's bytes
        // instead of its path.
        if (e.is_symlink()) {
            files[name] = "-> " + fs::read_symlink(e.path()).string();
        } else if (e.is_regular_file()) {
            files[name] = ReadAll(e.path());
        } else {
            files[name + "/"] = "";
        }
    }
    return files;
}

std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

}  // namespace quorvane::testing
