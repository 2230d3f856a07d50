#pragma once
// The window program's command line (read with the commands' option code),
// and the message of either program when the main window cannot open.

#include <iosfwd>
#include <string>

#include "cli/command_options.h"

namespace quorvane::cli {

// The display settings a window can open on, "NAME=value" joined by ", ";
// empty when none is set (DISPLAY, WAYLAND_DISPLAY, or QT_QPA_PLATFORM,
// which names a display of its own).
std::string DisplaySettings();

// The message of `program` when the main window cannot open: no display is
// set (DISPLAY, WAYLAND_DISPLAY; QT_QPA_PLATFORM names a display of its own),
// or the one set cannot be opened. `no_command` opens it with "no command
// given" (the `quorvane` command, which opens the window without a command).
std::string NoDisplayMessage(const char* program, bool no_command = false);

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
