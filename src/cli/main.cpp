// The `quorvane` command. Commands run without Qt; with no command the program
// replaces itself with the window program that sits beside it.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>

#include "cli/command_stream.h"
#include "cli/commands.h"
#include "cli/window_options.h"
#include "kit/program_folder.h"

namespace {

// The window program needs a display, or a Qt platform that needs none.
bool WindowCanOpen() { return !quorvane::cli::DisplaySettings().empty(); }

}  // namespace

int main(int argc, char** argv) {
    // A reader that went away is a write error with its reason, not a silent end.
    ::signal(SIGPIPE, SIG_IGN);
    quorvane::cli::InputFromDescriptor input_buffer(STDIN_FILENO);
    if (::fcntl(STDIN_FILENO, F_GETFD) < 0) {
        // Standard input is closed: hold its number, so that no file the
        // program opens takes it; reading it still fails as closed.
        const int null = ::open("/dev/null", O_RDONLY);
        if (null > STDIN_FILENO) {
            ::dup2(null, STDIN_FILENO);
            ::close(null);
        }
    }
    std::istream in(&input_buffer);
    quorvane::cli::OutputToDescriptor output_buffer(STDOUT_FILENO);
    std::ostream out(&output_buffer);

    int status = 0;
    try {
        status = quorvane::cli::RunCommandLine(argc, argv, in, out, std::cerr);
    } catch (const std::bad_alloc&) {
        out.flush();
        std::cerr << "quorvane: there is not enough memory to go on\n";
        return quorvane::cli::kExitFailedSteps;
    }
    if (status >= 0) return status;

    if (!WindowCanOpen()) {
        std::cerr << quorvane::cli::NoDisplayMessage("quorvane", true);
        return quorvane::cli::kExitRefused;
    }
    ::signal(SIGPIPE, SIG_DFL);
    const std::string gui = (quorvane::kit::ExecutableFolder() / "quorvane-gui").string();
    argv[0] = const_cast<char*>(gui.c_str());
    ::execv(gui.c_str(), argv);
    std::cerr << "quorvane: cannot start the window program '" << gui
              << "': " << std::strerror(errno) << "\n";
    return quorvane::cli::kExitRefused;
}
