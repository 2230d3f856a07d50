/*
 * Holds the file system work under a build: creating, linking and renaming files, locking a site,
 * removing folder trees and cleaning up after a build that was interrupted. A site has three
 * hidden siblings, a lock file, a staging folder and an aside folder, and which of them are left
 * on disk tells RecoverSite how far the last switch got. BuildFiles returns 0 or an errno value,
 * while the larger helpers return a flag and put the reason in a string. Recovery must run under
 * the site's lock, as a running build uses the same folders.
 */
#include "site/staging.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include "kit/file_kit.h"
#include "site/build.h"

namespace quorvane::site {
namespace {

namespace fs = std::filesystem;
using kit::ErrnoText;

// RecoverInterruptedBuilds finds leftovers by this prefix and the two suffixes below, so they must
// agree with the names PathsOfSiteFolder makes.
constexpr std::string_view kPrefix = ".template";
constexpr std::string_view kStagingSuffix = ".staging";
constexpr std::string_view kAsideSuffix = ".aside";
// Why a folder is neither kept nor removed.
constexpr const char* kAnotherFileSystem =
    "another file system is mounted there; the build never crosses into it";

// The length test comes first, because the subtraction would wrap round for a text shorter than
// the tail.
bool EndsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// Unlinks `names` in the open folder `dir`. A site has a thousand pages or
// more in one folder; with two threads, the freeing of one file's inode runs
// while the other thread unlinks the next name.
bool UnlinkFiles(int dir, const std::vector<std::string>& names, const fs::path& shown,
                 std::string* error) {
    // Guards `failed` and `*error`, which both threads may write.
    std::mutex mutex;
    std::optional<std::size_t> failed;  // the last name in listing order that failed
    std::atomic<std::size_t> next{0};   // the next name to unlink, taken by either thread
    auto unlink_names = [&] {
        for (std::size_t i = next++; i < names.size(); i = next++) {
            // A name that is already gone counts as removed. The error number is saved at once,
            // since building the message may change errno.
            if (::unlinkat(dir, names[i].c_str(), 0) != 0 && errno != ENOENT) {
                const int err = errno;
                const std::string problem =
                    "'" + (shown / names[i]).string() + "': " + ErrnoText(err);
                std::lock_guard<std::mutex> lock(mutex);
                // The highest failing index wins, whichever thread met it first: if names 3 and 7
                // fail, the message is about 7 on each run.
                if (!failed || *failed < i) {
                    failed = i;
                    *error = problem;
                }
            }
        }
    };
    // Shorter lists are unlinked by the calling thread alone.
    constexpr std::size_t kWorthASecondThread = 256;
    std::thread helper;
    if (names.size() >= kWorthASecondThread && std::thread::hardware_concurrency() > 1) {
        try {
            helper = std::thread(unlink_names);
        } catch (const std::system_error&) {
            // No second thread: this one unlinks every name.
        }
    }
    // This thread takes names from the same counter, so the work gets done with or without the
    // helper.
    unlink_names();
    // The helper uses local variables of this function and may still set `failed`, so it has to
    // end before the result is read.
    if (helper.joinable()) helper.join();
    return !failed;
}

// Removes everything inside the open folder `dir` (which it closes), then
// nothing else. Folders that refuse because they are read-only are opened up
// first; the build made or owns what it removes. A folder on another file
// system (a mount point) is never entered: it and what holds it stay.
bool EmptyFolder(int dir, const fs::path& shown, std::string* error) {
    struct stat own {};
    // From here the listing owns `dir`, and closedir closes it; when there is no listing, `dir` is
    // closed by hand.
    DIR* listing = ::fstat(dir, &own) == 0 ? ::fdopendir(dir) : nullptr;
    if (listing == nullptr) {
        *error = "'" + shown.string() + "': " + ErrnoText(errno);
        ::close(dir);
        return false;
    }
    bool ok = true;
    // The names are collected before anything is removed, so the folder does not change while it
    // is being read.
    std::vector<std::string> folders;
    std::vector<std::string> files;
    while (const dirent* e = ::readdir(listing)) {
        const std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        bool is_folder = e->d_type == DT_DIR;
        // Some file systems do not give the type in the listing. The link is not followed, so a
        // link to a folder is unlinked like a file and its target stays untouched.
        if (e->d_type == DT_UNKNOWN) {
            struct stat st {};
            is_folder =
                ::fstatat(dir, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        }
        (is_folder ? folders : files).emplace_back(name);
    }
    if (!UnlinkFiles(dir, files, shown, error)) ok = false;
    for (const std::string& name : folders) {
        int sub = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // Permissions are opened up only after a refusal, and the folder is then tried once more.
        if (sub < 0 && errno == EACCES && ::fchmodat(dir, name.c_str(), 0700, 0) == 0) {
            sub = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (sub < 0) {
            *error = "'" + (shown / name).string() + "': " + ErrnoText(errno);
            ok = false;
            continue;
        }
        struct stat st {};
        // A different device number from the parent's marks a mount point.
        if (::fstat(sub, &st) != 0 || st.st_dev != own.st_dev) {
            *error = "'" + (shown / name).string() +
                     "': " + (st.st_dev != own.st_dev ? kAnotherFileSystem : ErrnoText(errno));
            ::close(sub);
            ok = false;
            continue;
        }
        // A folder can be readable and still refuse to have its entries removed, which takes write
        // and search permission.
        if ((st.st_mode & S_IRWXU) != S_IRWXU) ::fchmod(sub, st.st_mode | S_IRWXU);
        // The call closes `sub` on success and on failure, so it must not be closed again here.
        // After a failure the remaining folders are still emptied, and the message left is that of
        // the last failure.
        if (!EmptyFolder(sub, shown / name, error)) {
            ok = false;
            continue;
        }
        if (::unlinkat(dir, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
            *error = "'" + (shown / name).string() + "': " + ErrnoText(errno);
            ok = false;
        }
    }
    ::closedir(listing);
    return ok;
}

}  // namespace

// The mode is narrowed by the umask. A name already in use gives EEXIST, also when it is a folder,
// and callers decide whether that matters.
int BuildFiles::MakeFolder(const fs::path& path, unsigned mode) {
    return ::mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0 ? 0 : errno;
}

// O_EXCL refuses a name that exists, even a dangling link, so old content cannot be overwritten
// through a hard link or a symbolic one. After an error in writing, the partial file is removed.
int BuildFiles::WriteNewFile(const fs::path& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A write may take fewer bytes than asked: if 4 of 10 are taken, the next round writes 6
        // from offset 4.
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            ::unlink(path.c_str());
            return err;
        }
        done += static_cast<std::size_t>(put);
    }
    // Some file systems report a failed write only at close, so that counts as a failure of the
    // whole file.
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(path.c_str());
        return err;
    }
    return 0;
}

// With flags 0 a symbolic link is not followed: the new name is a hard link to the link itself.
int BuildFiles::LinkFile(const fs::path& from, const fs::path& to) {
    return ::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) == 0 ? 0 : errno;
}

int BuildFiles::Rename(const fs::path& from, const fs::path& to) {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Swaps the two names in one step, so neither is missing at any moment. Both must exist, and a
// file system without this operation returns an error.
int BuildFiles::Exchange(const fs::path& a, const fs::path& b) {
    return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0 ? 0 : errno;
}

BuildFiles& RealBuildFiles() {
    static BuildFiles files;
    return files;
}

SitePaths PathsOfSite(const fs::path& program_folder, const std::string& variation) {
    return PathsOfSiteFolder(SiteFolder(program_folder, variation));
}

// For "/o/templateX" the siblings are "/o/.templateX.lock", "/o/.templateX.staging" and
// "/o/.templateX.aside". They share the site's parent folder because renames and hard links do not
// work across file systems.
SitePaths PathsOfSiteFolder(const fs::path& site) {
    SitePaths paths;
    paths.output = site.parent_path();
    paths.site = site;
    const std::string hidden = "." + site.filename().string();
    paths.lock = paths.output / (hidden + ".lock");
    paths.staging = paths.output / (hidden + std::string(kStagingSuffix));
    paths.aside = paths.output / (hidden + std::string(kAsideSuffix));
    return paths;
}

SiteLock::~SiteLock() {
    if (fd_ >= 0) ::close(fd_);  // closing the file releases the lock
}

SiteLock::Result SiteLock::TryLock(const fs::path& lock_file, std::string* error) {
    // The file is created when missing and stays on disk after unlocking; the lock belongs to the
    // open descriptor, not to the file's existence.
    const int fd = ::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) {
        *error = ErrnoText(errno);
        return Result::kFailed;
    }
    int locked;
    do {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const int err = errno;
        ::close(fd);
        // Someone else holds the lock. That is an ordinary result, and `error` is left untouched.
        if (err == EWOULDBLOCK) return Result::kBusy;
        *error = ErrnoText(err);
        return Result::kFailed;
    }
    // A lock held before is given up only once the new one is obtained, so a failed attempt
    // changes nothing.
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    return Result::kLocked;
}

// Wider than its name: besides a full disk it covers a used-up quota, a read-only file system and
// I/O errors. Callers take these as a reason to stop staging.
bool IsFileSystemFull(int err) {
    return err == ENOSPC || err == EDQUOT || err == EROFS || err == EIO;
}

bool RemoveTree(const fs::path& path, std::string* error) {
    struct stat st {};
    // lstat looks at the entry itself, so a link is removed and not what it leads to. A path that
    // does not exist counts as success.
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return true;
        *error = "'" + path.string() + "': " + ErrnoText(errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        if ((st.st_mode & S_IRWXU) != S_IRWXU) ::chmod(path.c_str(), st.st_mode | S_IRWXU);
        const int dir = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (dir < 0) {
            *error = "'" + path.string() + "': " + ErrnoText(errno);
            return false;
        }
        // EmptyFolder closes `dir` either way. The folder itself is removed afterwards by its
        // path, and only when nothing is left in it.
        if (!EmptyFolder(dir, path, error)) return false;
        if (::rmdir(path.c_str()) != 0) {
            *error = "'" + path.string() + "': " + ErrnoText(errno);
            return false;
        }
        return true;
    }
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        *error = "'" + path.string() + "': " + ErrnoText(errno);
        return false;
    }
    return true;
}

bool RecoverSite(const SitePaths& paths, BuildFiles& files, std::string* error) {
    struct stat st {};
    // The aside folder is dealt with before staging. If the old site cannot be put back, the
    // function returns and the staging folder stays as it was.
    if (::lstat(paths.aside.c_str(), &st) == 0) {
        if (::lstat(paths.site.c_str(), &st) != 0) {
            // The switch stopped between its two renames: the old site goes back.
            if (const int err = files.Rename(paths.aside, paths.site); err != 0) {
                *error = "cannot put the old site back from '" + paths.aside.string() +
                         "': " + ErrnoText(err);
                return false;
            }
        } else {
            // The switch was done; only the removal of the old site was not.
            std::string reason;
            if (!RemoveTree(paths.aside, &reason)) {
                *error = "cannot remove the old site left by an earlier build: " + reason;
                return false;
            }
        }
    }
    std::string reason;
    if (!RemoveTree(paths.staging, &reason)) {
        *error = "cannot remove the staging folder left by an earlier build: " + reason;
        return false;
    }
    return true;
}

void RecoverInterruptedBuilds(const fs::path& program_folder) {
    const fs::path output = program_folder / "output";
    std::error_code ec;
    // A set, so that a site with both a staging and an aside folder is recovered once.
    std::set<std::string> variations;
    for (fs::directory_iterator it(output, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, kPrefix.size(), kPrefix) != 0) continue;
        for (const std::string_view suffix : {kStagingSuffix, kAsideSuffix}) {
            // The length test keeps prefix and suffix from overlapping. For ".templateabc.staging"
            // of 20 characters, 9 and 8 are taken off and the 3 in the middle, "abc", are the
            // variation.
            if (name.size() >= kPrefix.size() + suffix.size() && EndsWith(name, suffix)) {
                variations.insert(
                    name.substr(kPrefix.size(), name.size() - kPrefix.size() - suffix.size()));
            }
        }
    }
    // Recovery renames and removes entries of the output folder, so it starts after the listing is
    // finished.
    for (const std::string& variation : variations) {
        const SitePaths paths = PathsOfSite(program_folder, variation);
        SiteLock lock;
        std::string error;
        // A site whose build is running is left to that build.
        if (lock.TryLock(paths.lock, &error) != SiteLock::Result::kLocked) continue;
        // The result is not looked at: trouble with one site does not keep the others from being
        // recovered. The lock is released at the end of each round.
        RecoverSite(paths, RealBuildFiles(), &error);
    }
}

// Relies on the list naming a folder before those inside it, which is the order StageKeptFiles
// adds them in.
void ApplyFolderModes(const std::vector<FolderMode>& folder_modes) {
    // Deepest first, so that a folder without write access is closed last.
    for (auto it = folder_modes.rbegin(); it != folder_modes.rend(); ++it) {
        ::chmod(it->path.c_str(), static_cast<mode_t>(it->mode));
    }
}

// True when `folder`, or the nearest of its parents that exists, resolves to
// a place inside `root`: writing there cannot reach the old site or anything
// outside the new one through a symbolic link.
bool StaysInside(const fs::path& folder, const fs::path& root) {
    std::error_code ec;
    // The root must exist and is resolved too; otherwise a link above it would make paths inside
    // look foreign.
    const fs::path real_root = fs::canonical(root, ec);
    if (ec) return false;
    fs::path probe = folder;
    while (!fs::exists(probe, ec)) {
        // Nothing is left to climb to, so the answer is no.
        if (!probe.has_relative_path()) return false;
        probe = probe.parent_path();
    }
    // Links are resolved before the comparison, because IsInside looks only at the text of the
    // paths.
    const fs::path real = fs::canonical(probe, ec);
    if (ec) return false;
    return IsInside(real, real_root);
}

// Compares by path parts, not by characters: "/s/ab" is not inside "/s/a", as the way there is
// "../ab". Equal paths give "." and count as inside. Paths with no relative form, such as an
// absolute and a relative one, do not.
bool IsInside(const fs::path& path, const fs::path& folder) {
    const fs::path rel = path.lexically_relative(folder);
    return !rel.empty() && *rel.begin() != "..";
}

int WriteFileAnew(BuildFiles& files, const fs::path& path, std::string_view bytes,
                  std::string* error) {
    // A new name needs only this one call. The steps below are for a name that is already taken.
    int err = files.WriteNewFile(path, bytes);
    if (err == 0) return 0;
    if (err != EEXIST) {
        *error = ErrnoText(err);
        return err;
    }
    struct stat old {};
    const bool had = ::stat(path.c_str(), &old) == 0;
    if (had && S_ISDIR(old.st_mode)) {
        *error = "is a folder, not a file";
        return EISDIR;
    }
    // The old name is removed instead of overwritten, because a kept file is a hard link to the
    // old site's file and writing into it would change the old site as well.
    if (::unlink(path.c_str()) != 0) {
        err = errno;
        *error = ErrnoText(err);
        return err;
    }
    err = files.WriteNewFile(path, bytes);
    if (err != 0) {
        *error = ErrnoText(err);
        return err;
    }
    // The new file takes over the permissions of the one it replaces. They were read with stat, so
    // for a link they are those of its target; a dangling link has none to pass on.
    if (had) ::chmod(path.c_str(), old.st_mode & 07777);
    return 0;
}

}  // namespace quorvane::site
