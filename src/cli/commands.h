#pragma once
// The command-line front end: each command checks its arguments, builds the
// request, calls the core and prints the result.

#include <iosfwd>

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

}  // namespace quorvane::cli
