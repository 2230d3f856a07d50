#pragma once
// The command-line front end: each command checks its arguments, builds the
// request, calls the core and prints the result.

#include <iosfwd>
#include <string>

namespace quorvane::cli {

// Exit statuses of the commands.
inline constexpr int kExitDone = 0;
inline constexpr int kExitFailedSteps = 1;
inline constexpr int kExitRefused = 2;

// Runs the command line `argv` (argv[0] is the program) with the given
// streams. Returns the exit status. With no command at all it returns -1: the
// caller then starts the window program.
int RunCommandLine(int argc, const char* const* argv, std::istream& in, std::ostream& out,
                   std::ostream& err);

// The message of `program` when the main window cannot open: no display is
// set (DISPLAY, WAYLAND_DISPLAY; QT_QPA_PLATFORM names a display of its own),
// or the one set cannot be opened. `no_command` opens it with "no command
// given" (the `quorvane` command, which opens the window without a command).
std::string NoDisplayMessage(const char* program, bool no_command = false);

struct CommonOptions;
// Parses the window program's command line (--home DIR, --seed N, --help,
// --version) with the same option code as the commands, and resolves the
// program folder into `options`. Returns -1 when the window should open,
// otherwise the exit status after printing the usage (--help), the version or
// the error to `out` / `err`. With `before_qt` it lets arguments it does not
// know pass (Qt's own options, which Qt takes out of argv later) and sets no
// folder up: the window program parses twice, before and after Qt starts.
int ParseWindowOptions(int argc, const char* const* argv, CommonOptions* options, std::ostream& out,
                       std::ostream& err, bool before_qt = false);

}  // namespace quorvane::cli
