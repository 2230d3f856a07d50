#include "kit/program_folder.h"

#include <cstdlib>
#include <system_error>

namespace quorvane::app {

std::filesystem::path ExecutableFolder() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::filesystem::current_path(ec);
    return exe.parent_path();
}

std::filesystem::path ProgramFolder(const std::string& home) {
    if (!home.empty()) return std::filesystem::absolute(home);
    if (const char* env = std::getenv("QUORVANE_HOME"); env != nullptr && *env != '\0') {
        return std::filesystem::absolute(env);
    }
    return ExecutableFolder();
}

}  // namespace quorvane::app
