#include "kit/program_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <system_error>
#include <utility>

#include "kit/file_kit.h"

namespace quorvane::kit {
namespace fs = std::filesystem;
namespace {

// ---------------------------------------------------------------- choosing the folder

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

bool DataBeside(const fs::path& folder) {
    std::error_code ec;
    return fs::is_regular_file(folder / kRuleFileName, ec) ||
           fs::is_directory(folder / "template1", ec);
}

// The shipped data of the program in `exe`: <exe>/../share/quorvane for an
// installed program, else <exe>/share/quorvane (the copy a build folder
// holds); "" when neither is a folder.
fs::path ShippedData(const fs::path& exe) {
    std::error_code ec;
    for (const fs::path& shipped :
         {exe.parent_path() / "share" / "quorvane", exe / "share" / "quorvane"}) {
        if (fs::is_directory(shipped, ec)) return shipped;
    }
    return {};
}

// True when `folder` does not exist or is an empty folder.
bool NewOrEmpty(const fs::path& folder) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(folder, ec);
    if (status.type() == fs::file_type::not_found) return true;
    if (!fs::is_directory(status)) return false;
    const bool empty = fs::is_empty(folder, ec);
    return !ec && empty;
}

// $XDG_DATA_HOME/quorvane; ~/.local/share/quorvane when XDG_DATA_HOME is unset,
// empty or relative (relative values are to be ignored); "" without a home.
fs::path UserDataFolder(const FolderEnvironment& env) {
    if (!env.xdg_data_home.empty() && fs::path(env.xdg_data_home).is_absolute()) {
        return fs::path(env.xdg_data_home) / "quorvane";
    }
    if (env.user_home.empty()) return {};
    return fs::path(env.user_home) / ".local" / "share" / "quorvane";
}

// ---------------------------------------------------------------- file access below the folder

// An open file descriptor, closed with its owner.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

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

// Reads the plain file `name` in the folder `dir`, of at most `limit` bytes;
// a link is not followed.
bool ReadPlainAt(int dir, const std::string& name, std::string* bytes, std::string* error,
                 std::uintmax_t limit = kMaxFileBytes) {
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

// Writes `bytes` to a new temporary file in `dir` and renames it over `name`,
// so a failed copy leaves the old file whole; a link named `name` is replaced,
// never written through.
bool WriteReplacingAt(int dir, const std::string& name, const std::string& bytes,
                      std::string* error) {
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
    if (ok && ::fsync(fd.get()) != 0) ok = false;
    if (ok && ::close(fd.release()) != 0) ok = false;
    if (ok && ::renameat(dir, temp.c_str(), dir, name.c_str()) == 0) return true;
    *error = ErrnoText(errno);
    ::unlinkat(dir, temp.c_str(), 0);
    return false;
}

// Opens the folder `relative` below `root` one name at a time, creating the
// missing ones unless `create` is false; fails on a name that is a link or not
// a folder.
Fd OpenFolderBelow(int root, const fs::path& relative, std::string* error, bool create = true) {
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
        current = std::move(next);
    }
    return current;
}

// The process that made the temporary name `entry` of WriteReplacingAt for
// one of `names`, or 0 when `entry` is no such name.
pid_t TemporaryOf(const std::string& entry, const std::set<std::string>& names) {
    const std::size_t tmp = entry.rfind(".tmp-");
    if (entry.size() < 2 || entry[0] != '.' || tmp == std::string::npos ||
        names.count(entry.substr(1, tmp - 1)) == 0) {
        return 0;
    }
    const std::string numbers = entry.substr(tmp + 5);
    const std::size_t dash = numbers.find('-');
    const auto digits = [](std::string_view text) {
        return !text.empty() && text.size() <= 10 &&
               std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (dash == std::string::npos || !digits(numbers.substr(0, dash)) ||
        !digits(std::string_view(numbers).substr(dash + 1))) {
        return 0;
    }
    return static_cast<pid_t>(std::stoll(numbers.substr(0, dash)));
}

// Removes, from the folder `relative` below `root` (when it exists), the
// temporary files that a fill of one of `names` left when it was stopped
// before its rename: those whose process is gone. A running fill's are left.
void RemoveLeftTemporaries(int root, const fs::path& relative, const std::set<std::string>& names) {
    std::string error;
    const Fd dir = OpenFolderBelow(root, relative, &error, false);
    if (!dir.ok()) return;
    const int listed = ::fcntl(dir.get(), F_DUPFD_CLOEXEC, 0);
    DIR* entries = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (entries == nullptr) {
        if (listed >= 0) ::close(listed);
        return;
    }
    std::vector<std::string> left;
    while (const dirent* entry = ::readdir(entries)) {
        const pid_t pid = TemporaryOf(entry->d_name, names);
        if (pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH) left.push_back(entry->d_name);
    }
    ::closedir(entries);
    for (const std::string& name : left) ::unlinkat(dir.get(), name.c_str(), 0);
}

// The names that a fill writes, by folder: every shipped file, the rule base
// offered beside the user's and the manifest.
std::map<fs::path, std::set<std::string>> NamesWritten(const std::vector<fs::path>& files) {
    std::map<fs::path, std::set<std::string>> names;
    names[fs::path()] = {kShippedManifest, std::string(kRuleFileName) + ".new"};
    for (const fs::path& relative : files)
        names[relative.parent_path()].insert(relative.filename().string());
    return names;
}

// ---------------------------------------------------------------- hashes and the manifest

std::string Hash(const std::string& bytes) {
    std::uint64_t h = 0xcbf29ce484222325ULL;  // 64-bit FNV-1a
    for (const unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ULL;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return std::string(text) + "-" + std::to_string(bytes.size());
}

using Manifest = std::map<std::string, std::string>;  // relative path -> hash

// The size of the file that `hash` was made of.
std::uintmax_t SizeOfHash(const std::string& hash) {
    const std::size_t dash = hash.rfind('-');
    if (dash == std::string::npos) return 0;
    return std::strtoull(hash.c_str() + dash + 1, nullptr, 10);
}

// Lines "HASH PATH"; a missing or unreadable manifest, or one past
// kManifestLimit, is an empty one.
Manifest ReadManifest(int root) {
    Manifest manifest;
    std::string bytes, error;
    if (!ReadPlainAt(root, kShippedManifest, &bytes, &error, kManifestLimit)) return manifest;
    std::istringstream lines(bytes);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') continue;
        const size_t space = line.find(' ');
        if (space == std::string::npos || space + 1 >= line.size()) continue;
        manifest[line.substr(space + 1)] = line.substr(0, space);
    }
    return manifest;
}

std::string ManifestText(const Manifest& manifest) {
    std::string text =
        "# The shipped files last offered to this folder, with their hashes. A file whose\n"
        "# hash still matches is one you have not changed, and takes newer shipped versions.\n";
    for (const auto& [path, hash] : manifest) text += hash + " " + path + "\n";
    return text;
}

// The plain files of the shipped data, relative and sorted; links are skipped.
bool ListShipped(const fs::path& shipped, std::vector<fs::path>* files, std::string* error) {
    std::error_code ec;
    fs::recursive_directory_iterator it(shipped, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        if (it->is_symlink(ec) || !it->is_regular_file(ec)) continue;
        const fs::path relative = it->path().lexically_relative(shipped);
        if (relative.string().find('\n') == std::string::npos) files->push_back(relative);
    }
    if (ec) {
        *error = "cannot read the shipped data '" + shipped.string() + "': " + ec.message();
        return false;
    }
    std::sort(files->begin(), files->end());
    return true;
}

// Brings one shipped file into the folder (see SetUpProgramFolder).
void BringIn(int root, const fs::path& shipped, const fs::path& relative, Manifest* manifest,
             ProgramFolderSetup* setup) {
    const std::string key = relative.generic_string();
    std::string source, error;
    {
        const Fd fd(::open((shipped / relative).c_str(), O_RDONLY | O_CLOEXEC));
        if (!fd.ok() || !ReadWhole(fd.get(), &source)) {
            setup->notices.push_back("cannot read the shipped file '" +
                                     (shipped / relative).string() + "': " + ErrnoText(errno));
            return;
        }
    }
    const std::string shipped_hash = Hash(source);
    const auto recorded = manifest->find(key);
    const bool offered = recorded != manifest->end() && recorded->second == shipped_hash;
    const Fd dir = OpenFolderBelow(root, relative.parent_path(), &error);
    if (!dir.ok()) {
        if (!offered) setup->notices.push_back("left '" + key + "' alone: " + error);
        (*manifest)[key] = shipped_hash;
        return;
    }
    const std::string name = relative.filename().string();

    struct stat st {};
    const bool missing =
        ::fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
    std::string current;
    if (!missing && S_ISLNK(st.st_mode)) error = "it is a link";
    // A plain file whose size is neither the shipped version's nor the one
    // recorded is changed, and is not read: the user's files may be large.
    const auto size = static_cast<std::uintmax_t>(st.st_size);
    const bool sized_apart = !missing && S_ISREG(st.st_mode) && size != source.size() &&
                             (recorded == manifest->end() || size != SizeOfHash(recorded->second));
    const bool readable = sized_apart || (!missing && !S_ISLNK(st.st_mode) &&
                                          ReadPlainAt(dir.get(), name, &current, &error));
    const std::string current_hash = readable && !sized_apart ? Hash(current) : "";
    const bool untouched =
        readable && recorded != manifest->end() && current_hash == recorded->second;

    if (!missing && !readable) {
        if (!offered) setup->notices.push_back("left '" + key + "' alone: " + error);
        (*manifest)[key] = shipped_hash;
    } else if (readable && current_hash == shipped_hash) {
        (*manifest)[key] = shipped_hash;
    } else if (missing || untouched) {
        if (!WriteReplacingAt(dir.get(), name, source, &error)) {
            setup->notices.push_back("cannot copy '" + key + "' into the program folder: " + error);
            return;
        }
        (*manifest)[key] = shipped_hash;
    } else if (!offered) {
        // Changed by the user (or of unknown origin): kept. The newer shipped
        // version is offered once.
        if (key == kRuleFileName) {
            if (!WriteReplacingAt(dir.get(), name + ".new", source, &error)) {
                setup->notices.push_back("cannot write '" + key +
                                         ".new' into the program folder: " + error);
                return;
            }
            setup->notices.push_back("kept your changed " + key +
                                     "; the shipped rule base is beside it as " + key + ".new");
        } else {
            setup->notices.push_back("kept your changed '" + key + "'; the shipped version is '" +
                                     (shipped / relative).string() + "'");
        }
        (*manifest)[key] = shipped_hash;
    }
}

}  // namespace

// ---------------------------------------------------------------- public

FolderEnvironment CurrentFolderEnvironment() {
    FolderEnvironment env;
    env.executable_folder = ExecutableFolder();
    env.quorvane_home = Env("QUORVANE_HOME");
    env.xdg_data_home = Env("XDG_DATA_HOME");
    env.user_home = Env("HOME");
    if (env.user_home.empty()) {
        struct passwd entry {};
        struct passwd* found = nullptr;
        std::array<char, 4096> buffer;
        if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
            found != nullptr && found->pw_dir != nullptr) {
            env.user_home = found->pw_dir;
        }
    }
    return env;
}

ProgramFolderPlace LocateProgramFolder(const std::string& home, const FolderEnvironment& env) {
    const fs::path& exe = env.executable_folder;
    // A folder named by the user is used as it is, unless it is new or empty:
    // then it is filled as the user's own folder is.
    const auto named = [&exe](const std::string& folder) -> ProgramFolderPlace {
        const fs::path path = fs::absolute(folder);
        if (NewOrEmpty(path)) return {path, ShippedData(exe)};
        return {path, {}};
    };
    if (!home.empty()) return named(home);
    if (!env.quorvane_home.empty()) return named(env.quorvane_home);
    if (DataBeside(exe)) return {exe, {}};
    const fs::path shipped = exe.parent_path() / "share" / "quorvane";
    std::error_code ec;
    const fs::path user = UserDataFolder(env);
    if (!user.empty() && fs::is_directory(shipped, ec)) return {user, shipped};
    return {exe, {}};
}

ProgramFolderSetup SetUpProgramFolder(const ProgramFolderPlace& place) {
    ProgramFolderSetup setup;
    if (place.shipped.empty()) return setup;
    std::error_code ec;
    const bool existed = fs::exists(fs::symlink_status(place.folder, ec));
    const bool was_empty =
        existed && fs::is_directory(place.folder, ec) && fs::is_empty(place.folder, ec) && !ec;
    fs::create_directories(place.folder, ec);
    Fd root(::open(place.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (ec || !root.ok()) {
        setup.error = "cannot create the program folder '" + place.folder.string() +
                      "': " + (ec ? ec.message() : ErrnoText(errno));
        return setup;
    }
    std::vector<fs::path> files;
    std::string error;
    if (!ListShipped(place.shipped, &files, &error)) {
        setup.error = error;
        return setup;
    }
    if (!existed || was_empty) {
        setup.notices.push_back((existed ? "filled the program folder '"
                                         : "created the program "
                                           "folder '") +
                                place.folder.string() + "' from the shipped data");
    }
    // A fill that was stopped (killed, the machine off) left its temporary files.
    for (const auto& [folder, names] : NamesWritten(files))
        RemoveLeftTemporaries(root.get(), folder, names);
    Manifest manifest = ReadManifest(root.get());
    const Manifest before = manifest;
    for (const fs::path& relative : files)
        BringIn(root.get(), place.shipped, relative, &manifest, &setup);
    if (manifest != before &&
        !WriteReplacingAt(root.get(), kShippedManifest, ManifestText(manifest), &error)) {
        setup.notices.push_back(std::string("cannot write '") + kShippedManifest +
                                "' into the program folder: " + error);
    }
    return setup;
}

fs::path ProgramFolder(const std::string& home) {
    return LocateProgramFolder(home, CurrentFolderEnvironment()).folder;
}

fs::path ExecutableFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fs::current_path(ec);
    return exe.parent_path();
}

}  // namespace quorvane::kit
