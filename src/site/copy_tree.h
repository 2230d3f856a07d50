#pragma once
// The recursive copy of a template folder into the site folder.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace quorvane::site {

struct CopyProblem {
    std::filesystem::path path;
    std::string reason;
};

struct CopyOptions {
    // Names directly in the source folder that are not copied.
    std::vector<std::string> skip_top_level;
    // Asked once, before the first existing file would be replaced: true
    // replaces existing files, false keeps them (the rest is still copied).
    std::function<bool()> confirm_replace;
    // Called after each file with the number copied so far and the total.
    std::function<void(std::size_t, std::size_t)> progress;
};

// Copies everything below `source` into `destination` (created when missing).
// Each file is written atomically: a file that is replaced gets a new file
// of its name, and a hard link to it elsewhere keeps the old content.
// Symbolic links are followed only to files inside `source`; links to
// folders or to anything outside are skipped and reported, and nothing is
// written where a link in `destination` leads out of it. Returns the problems met; the copy goes on
// past each.
std::vector<CopyProblem> CopyTree(const std::filesystem::path& source,
                                  const std::filesystem::path& destination,
                                  const CopyOptions& options);

}  // namespace quorvane::site
