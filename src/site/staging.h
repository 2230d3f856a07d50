#pragma once
// How a build replaces a site in one step. The new site is made in a hidden
// staging folder beside the old one in <program folder>/output and switched
// in at the end: the staging folder and the old site folder are exchanged in
// one atomic step (or, where the file system cannot exchange, the old site
// folder is renamed aside and the staging folder renamed in), and the old
// one is removed. A lock file in output/ lets one build at a
// time work on a site. Until the switch the old site is never touched, so a
// build that fails, crashes or is killed leaves it as it was; the remains of
// such a build are cleared by the next one.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::site {

// The file-system calls through which a build makes, fills and switches in
// its staging folder. Tests replace them to make one of them fail. The calls
// may come from several threads at once.
class BuildFiles {
public:
    virtual ~BuildFiles() = default;
    // Makes the folder `path` (its parent exists) with the given mode, to
    // which the process's umask applies. Returns 0 or an errno value.
    virtual int MakeFolder(const std::filesystem::path& path, unsigned mode);
    // Writes `bytes` as the new file `path`, which must not exist yet (EEXIST
    // otherwise). A file that cannot be written whole is removed again.
    // Returns 0 or an errno value.
    virtual int WriteNewFile(const std::filesystem::path& path, std::string_view bytes);
    // Makes `to` a hard link to `from` (never following a link), as
    // linkat(2) does. Returns 0 or an errno value.
    virtual int LinkFile(const std::filesystem::path& from, const std::filesystem::path& to);
    // Renames `from` to `to` as rename(2) does. Returns 0 or an errno value.
    virtual int Rename(const std::filesystem::path& from, const std::filesystem::path& to);
    // Swaps the entries `a` and `b` in one atomic step, as renameat2(2) with
    // RENAME_EXCHANGE does. Returns 0 or an errno value: EINVAL or ENOSYS
    // where the file system or the kernel cannot exchange.
    virtual int Exchange(const std::filesystem::path& a, const std::filesystem::path& b);
};

// The real file system.
BuildFiles& RealBuildFiles();

// The names of one site's build in the output folder. For variation v:
// the site "template<v>", and the hidden ".template<v>.lock",
// ".template<v>.staging" and ".template<v>.aside". No two variations share
// a name, whatever their text.
struct SitePaths {
    std::filesystem::path output;
    std::filesystem::path site;
    std::filesystem::path lock;
    std::filesystem::path staging;
    std::filesystem::path aside;
};
SitePaths PathsOfSite(const std::filesystem::path& program_folder, const std::string& variation);
// The same names for the site folder `site` anywhere: the hidden files and
// folders sit beside it in its parent ("<parent>/.<name>.lock", ...). The lock
// file stays there after the build, the mark of a site the build made.
SitePaths PathsOfSiteFolder(const std::filesystem::path& site);

// The lock of one site: held while a build of it runs, released when this
// object goes. Other processes and other threads see it alike.
class SiteLock {
public:
    SiteLock() = default;
    SiteLock(const SiteLock&) = delete;
    SiteLock& operator=(const SiteLock&) = delete;
    ~SiteLock();

    enum class Result { kLocked, kBusy, kFailed };
    // Takes the lock in `lock_file` (made when missing) without waiting.
    // kBusy: another build holds it. kFailed: `error` says why the lock file
    // cannot be used.
    Result TryLock(const std::filesystem::path& lock_file, std::string* error);

private:
    int fd_ = -1;
};

// Errors that stop a build: the disk is full or no longer writable. Other
// errors concern one file only.
bool IsFileSystemFull(int err);

// Under the site's lock, before anything else: puts back an old site that a
// switch left under its aside name, removes what is left of a finished
// switch and an interrupted build's staging folder (which, after an
// exchange, holds the old site). Returns false with the
// reason when the old site cannot be put back or a remain cannot be removed.
bool RecoverSite(const SitePaths& paths, BuildFiles& files, std::string* error);

// At the start of either program: RecoverSite for every site of
// <program folder>/output that an interrupted build left, except sites that
// a running build holds. Creates nothing when nothing was left.
void RecoverInterruptedBuilds(const std::filesystem::path& program_folder);

// Removes `path` and everything below it; a symbolic link is removed, never
// followed, and a folder on another file system (a mount point) is never
// entered. Returns false with the reason when something stays.
bool RemoveTree(const std::filesystem::path& path, std::string* error);

// A folder of the staging folder and the permissions it gets once the
// staging folder is filled.
struct FolderMode {
    std::filesystem::path path;
    unsigned mode;
};
// Puts the permissions on, deepest folder first.
void ApplyFolderModes(const std::vector<FolderMode>& folder_modes);

// True when `path` is `folder` or below it, comparing the two as written
// (both already resolved).
bool IsInside(const std::filesystem::path& path, const std::filesystem::path& folder);

// True when `folder`, or the nearest of its parents that exists, resolves to
// a place inside `root`: writing there cannot reach the old site or anything
// outside the new one through a symbolic link.
bool StaysInside(const std::filesystem::path& folder, const std::filesystem::path& root);

// Writes `bytes` as the file `path` in the staging folder. An entry already
// there (a file kept from the old site, an earlier page of the same name) is
// replaced by a new file with its permissions, never written through. Returns
// 0, or an errno value with `error` set to the reason.
int WriteFileAnew(BuildFiles& files, const std::filesystem::path& path, std::string_view bytes,
                  std::string* error);

}  // namespace quorvane::site
