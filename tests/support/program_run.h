#pragma once
// Runs the command-line program of this build as another process, for the
// tests that need what only a process can have: another user, a resource
// limit, a mount namespace.

#include <filesystem>
#include <string>

namespace quorvane::testing {

struct ProgramExit {
    int status;       // the exit status, or -signal
    std::string out;  // standard output, then standard error
};

// Runs the program with `args` (quoted for sh by the caller) under `sh -c`;
// `prefix` goes before it: a ulimit, or AsAnotherUser(). A redirection in
// `args` wins over the capture of the output.
ProgramExit RunProgram(const std::string& args, const std::string& prefix = "");

// What a shell command printed, each stream on its own.
struct CommandExit {
    int status;  // the exit status, or -signal
    std::string out;
    std::string err;
};

// Runs `command` under `sh -c` with its standard output and standard error
// captured apart.
CommandExit RunCommand(const std::string& command);

// Permissions bind only a user other than root: when the tests run as root,
// a command after this prefix runs as "nobody" (user and group 65534);
// otherwise the prefix is "".
std::string AsAnotherUser();
inline constexpr unsigned kOtherUser = 65534;

// Opens `root` and everything below it to every user: folders 0777, files
// 0666 (symbolic links are left alone).
void OpenToEveryone(const std::filesystem::path& root);

}  // namespace quorvane::testing
