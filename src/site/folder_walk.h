#pragma once
// The one walk over a folder tree that a build makes: of the old site, to
// know what it keeps, and of the template folder, to know what it copies.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::site {

enum class EntryKind { kFile, kFolder, kLink, kOther };

// One entry below the walked folder.
struct FolderEntry {
    std::filesystem::path rel;  // below the walked folder, as listed
    EntryKind kind = EntryKind::kOther;
    // Folders: their permission bits. Files: 0 (their status is not read).
    unsigned mode = 0;
    // Folders only: on another file system than the folder that holds them
    // (a mount point); never entered.
    bool other_file_system = false;
    // Links only: what they lead to, resolved ("" when they lead nowhere),
    // and whether that is a regular file.
    std::filesystem::path target{};
    std::string target_error{};  // why it leads nowhere
    bool target_is_file = false;
};

// Something below the walked folder that could not be read.
struct WalkProblem {
    std::filesystem::path path;  // the full path
    std::string reason;
};

// Lists everything below `root`, depth first in listing order, each folder
// before what it holds; links are never followed. A folder that cannot be
// listed is listed itself and its problem appended to `problems`. Regular
// files directly in `root` whose name `pass_over` accepts are left out: a
// site's pages, a thousand or more that a walk of the old site need not hold.
void WalkFolder(const std::filesystem::path& root, std::vector<FolderEntry>* entries,
                std::vector<WalkProblem>* problems,
                bool (*pass_over)(std::string_view name) = nullptr);

}  // namespace quorvane::site
