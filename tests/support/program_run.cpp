/*
 * Starts shell command lines with std::system and hands back their exit status and output.
 * RunProgram and RunCommand send both streams to files in a TempDir and read them before it is
 * removed. AsAnotherUser supplies a prefix for such a line, and OpenToEveryone loosens a tree's
 * modes for that user.
 */
#include "support/program_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>

#include "support/program_file.h"
#include "support/temp_dir.h"

namespace quorvane::testing {

namespace fs = std::filesystem;

ProgramExit RunProgram(const std::string& args, const std::string& prefix) {
    TempDir out;
    // The redirections come first, so that one in `args` wins.
    const std::string command = prefix + " '" + ProgramFile() + "' > '" + (out / "out").string() +
                                "' 2> '" + (out / "err").string() + "' " + args;
    // std::system hands its string to a shell already, so the line is parsed twice: the outer
    // shell takes off the backslashes before the quotes, and expands a `$` there.
    const int raw = std::system(
        ("sh -c \"" + std::regex_replace(command, std::regex("\""), "\\\"") + "\"").c_str());
    const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -WTERMSIG(raw);
    return {status, ReadAll(out / "out") + ReadAll(out / "err")};
}

CommandExit RunCommand(const std::string& command) {
    TempDir out;
    // The subshell makes the redirections cover a whole list such as `a; b`, not just its last
    // command.
    const std::string line = "( " + command + " ) > '" + (out / "out").string() + "' 2> '" +
                             (out / "err").string() + "'";
    const int raw = std::system(
        ("sh -c \"" + std::regex_replace(line, std::regex("\""), "\\\"") + "\"").c_str());
    const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -WTERMSIG(raw);
    return {status, ReadAll(out / "out"), ReadAll(out / "err")};
}

std::string AsAnotherUser() {
    return ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "";
}

void OpenToEveryone(const fs::path& root) {
    fs::permissions(root, fs::perms::all);
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        // fs::permissions follows a link and would change its target.
        if (e.is_symlink()) continue;
        fs::permissions(e.path(), e.is_directory()
                                      ? fs::perms::all
                                      : fs::perms::owner_read | fs::perms::owner_write |
                                            fs::perms::group_read | fs::perms::group_write |
                                            fs::perms::others_read | fs::perms::others_write);
    }
}

}  // namespace quorvane::testing
