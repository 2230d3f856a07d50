/*
 * Opens folders one path part at a time, and reads, replaces and cleans up files by name relative
 * to an open folder. OpenFolderBelow yields a descriptor that the reading and writing functions
 * can take as `dir`. TemporaryOf parses the temporary names that WriteReplacingAt makes, so the
 * two must change together.
 */
#include "kit/folder_access.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <string_view>
#include <vector>

namespace quorvane::kit {
namespace fs = std::filesystem;
namespace {

// The process that made the temporary name `entry` of WriteReplacingAt for
// one of `names`, or 0 when `entry` is no such name.
pid_t TemporaryOf(const std::string& entry, const std::set<std::string>& names) {
    // The last ".tmp-" is the one that counts, as the name itself may contain it. With "a.txt" in
    // `names`, ".a.txt.tmp-123-0" gives 123.
    const std::size_t tmp = entry.rfind(".tmp-");
    if (entry.size() < 2 || entry[0] != '.' || tmp == std::string::npos ||
        names.count(entry.substr(1, tmp - 1)) == 0) {
        return 0;
    }
    const std::string numbers = entry.substr(tmp + 5);
    const std::size_t dash = numbers.find('-');
    const auto digits = [](std::string_view text) {
        // Ten digits at most keep std::stoll from overflowing and still hold the largest 32-bit
        // counter, 4294967295.
        return !text.empty() && text.size() <= 10 &&
               std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (dash == std::string::npos || !digits(numbers.substr(0, dash)) ||
        !digits(std::string_view(numbers).substr(dash + 1))) {
        return 0;
    }
    return static_cast<pid_t>(std::stoll(numbers.substr(0, dash)));
}

}  // namespace

bool ReadWhole(int fd, std::string* bytes) {
    bytes->clear();
    std::array<char, 65536> buffer;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes->append(buffer.data(), static_cast<size_t>(n));
    }
}

bool ReadPlainAt(int dir, const std::string& name, std::string* bytes, std::string* error,
                 std::uintmax_t limit) {
    // O_NOFOLLOW makes the open fail on a link, and O_NONBLOCK keeps a pipe without a writer from
    // holding it up before the type check refuses it.
    const Fd fd(::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!fd.ok() || ::fstat(fd.get(), &st) != 0) {
        *error = ErrnoText(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        *error = "not a plain file";
        return false;
    }
    if (static_cast<std::uintmax_t>(st.st_size) > limit) {
        *error = "larger than " + std::to_string(limit) + " bytes";
        return false;
    }
    if (!ReadWhole(fd.get(), bytes)) {
        *error = ErrnoText(errno);
        return false;
    }
    return true;
}

bool WriteReplacingAt(int dir, const std::string& name, const std::string& bytes,
                      std::string* error) {
    // The process number separates processes, and the atomic counter separates threads and calls
    // within one.
    static std::atomic<unsigned> counter{0};
    const std::string temp = "." + name + ".tmp-" + std::to_string(::getpid()) + "-" +
                             std::to_string(counter.fetch_add(1));
    Fd fd(::openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!fd.ok()) {
        *error = ErrnoText(errno);
        return false;
    }
    size_t done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            ok = false;
        else
            done += static_cast<size_t>(n);
    }
    // The data must be on disk before the rename, or a crash could leave `name` pointing at an
    // incomplete file.
    if (ok && ::fsync(fd.get()) != 0) ok = false;
    if (ok && ::close(fd.release()) != 0) ok = false;
    if (ok && ::renameat(dir, temp.c_str(), dir, name.c_str()) == 0) return true;
    *error = ErrnoText(errno);
    ::unlinkat(dir, temp.c_str(), 0);
    return false;
}

Fd OpenFolderBelow(int root, const fs::path& relative, std::string* error, bool create) {
    // A copy, so that `root` stays open for the caller; a `relative` that is empty or "." returns
    // this copy itself.
    Fd current(::fcntl(root, F_DUPFD_CLOEXEC, 0));
    std::string walked;
    for (const fs::path& part : relative) {
        const std::string name = part.string();
        if (name.empty() || name == ".") continue;
        walked += walked.empty() ? name : "/" + name;
        if (create && ::mkdirat(current.get(), name.c_str(), 0755) != 0 && errno != EEXIST) {
            *error = "cannot create the folder '" + walked + "': " + ErrnoText(errno);
            return Fd();
        }
        Fd next(
            ::openat(current.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.ok()) {
            *error = (errno == ELOOP || errno == ENOTDIR)
                         ? "'" + walked + "' is a link or not a folder"
                         : "cannot open the folder '" + walked + "': " + ErrnoText(errno);
            return Fd();
        }
        // Move assignment swaps, so the parent's descriptor ends up in `next` and closes with this
        // pass of the loop.
        current = std::move(next);
    }
    return current;
}

void RemoveLeftTemporaries(int root, const fs::path& relative, const std::set<std::string>& names) {
    std::string error;
    const Fd dir = OpenFolderBelow(root, relative, &error, false);
    if (!dir.ok()) return;
    // closedir closes the descriptor given to fdopendir, so the listing gets a copy and `dir`
    // remains for unlinkat.
    const int listed = ::fcntl(dir.get(), F_DUPFD_CLOEXEC, 0);
    DIR* entries = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (entries == nullptr) {
        if (listed >= 0) ::close(listed);
        return;
    }
    // Removal waits until the listing is finished, so this loop does not change the folder under
    // readdir.
    std::vector<std::string> left;
    while (const dirent* entry = ::readdir(entries)) {
        const pid_t pid = TemporaryOf(entry->d_name, names);
        // Signal 0 only asks whether the process exists. EPERM means that it does, under another
        // user, so only ESRCH counts as gone; a pid of 0 would address the caller's own process
        // group.
        if (pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH) left.push_back(entry->d_name);
    }
    ::closedir(entries);
    for (const std::string& name : left) ::unlinkat(dir.get(), name.c_str(), 0);
}

}  // namespace quorvane::kit
