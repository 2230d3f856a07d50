/*
 * Walks a folder tree recursively and collects its entries and the problems met on the way,
 * without stopping at the first one. WalkFolder reads the device of the top folder, and WalkBelow
 * compares each subfolder with it to stay on one file system. Both output lists are shared by all
 * levels and only appended to, which puts a folder ahead of its contents. Each level keeps its
 * listing open while it goes deeper.
 */
#include "site/folder_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <string_view>
#include <system_error>

#include "kit/file_kit.h"

namespace quorvane::site {
namespace {

namespace fs = std::filesystem;

EntryKind KindOf(mode_t mode) {
    return S_ISDIR(mode)   ? EntryKind::kFolder
           : S_ISREG(mode) ? EntryKind::kFile
           : S_ISLNK(mode) ? EntryKind::kLink
                           : EntryKind::kOther;
}

// Walks the folder `root / rel`, which is on the device `device`; below the
// top, `pass_over` is null.
void WalkBelow(const fs::path& root, const fs::path& rel, dev_t device,
               std::vector<FolderEntry>* entries, std::vector<WalkProblem>* problems,
               bool (*pass_over)(std::string_view name)) {
    // Joining an empty path would add a trailing separator to the root, which would then show in
    // the paths of problems.
    const fs::path folder = rel.empty() ? root : root / rel;
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) {
        problems->push_back({folder, "cannot list the folder: " + kit::ErrnoText(errno)});
        return;
    }
    // The entry types of the listing spare a status call for each file.
    while (const dirent* e = ::readdir(listing)) {
        const std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        if (e->d_type == DT_REG && pass_over != nullptr && pass_over(name)) continue;
        FolderEntry entry;
        entry.rel = rel / name;
        struct stat st {};
        switch (e->d_type) {
            case DT_REG: entry.kind = EntryKind::kFile; break;
            case DT_LNK: entry.kind = EntryKind::kLink; break;
            case DT_DIR:
            case DT_UNKNOWN:
                // AT_SYMLINK_NOFOLLOW makes a link of unknown type show up as a link and not as
                // its target. Folders need the call as well, for their permission bits and device.
                if (::fstatat(::dirfd(listing), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                    problems->push_back({folder / name, kit::ErrnoText(errno)});
                    // An entry without a status is reported but not listed, and the walk goes on
                    // with the next one.
                    continue;
                }
                entry.kind = KindOf(st.st_mode);
                break;
            default: entry.kind = EntryKind::kOther;
        }
        if (entry.kind == EntryKind::kLink) {
            std::error_code ec;
            // Fails for a link to a missing target and for links that form a loop; the link is
            // still listed, with an empty target and the reason.
            entry.target = fs::canonical(folder / name, ec);
            if (ec) {
                entry.target.clear();
                entry.target_error = ec.message();
            }
            entry.target_is_file = !ec && fs::is_regular_file(entry.target, ec);
        }
        if (entry.kind != EntryKind::kFolder) {
            entries->push_back(std::move(entry));
            continue;
        }
        // `st` is filled at this point, because kFolder is only ever set from the status call
        // above.
        entry.mode = st.st_mode & 07777u;
        entry.other_file_system = st.st_dev != device;
        const bool enter = !entry.other_file_system;
        // Copied before the entry is moved into the list, since the recursion still needs the
        // path.
        const fs::path below = entry.rel;
        entries->push_back(std::move(entry));
        // Passing null limits the name filter to the top folder.
        if (enter) WalkBelow(root, below, device, entries, problems, nullptr);
    }
    ::closedir(listing);
}

}  // namespace

void WalkFolder(const fs::path& root, std::vector<FolderEntry>* entries,
                std::vector<WalkProblem>* problems, bool (*pass_over)(std::string_view name)) {
    struct stat st {};
    // stat follows links, so the root may itself be a link to a folder.
    if (::stat(root.c_str(), &st) != 0) {
        problems->push_back({root, "cannot list the folder: " + kit::ErrnoText(errno)});
        return;
    }
    WalkBelow(root, fs::path(), st.st_dev, entries, problems, pass_over);
}

}  // namespace quorvane::site
