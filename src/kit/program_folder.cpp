#include "kit/program_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <system_error>

namespace quorvane::kit {
namespace fs = std::filesystem;
namespace {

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

}  // namespace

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
