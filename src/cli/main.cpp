// The `quorvane` command. Commands run without Qt; with no command the program
// replaces itself with the window program that sits beside it.

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "cli/commands.h"
#include "kit/program_folder.h"

int main(int argc, char** argv) {
    const int status = quorvane::app::RunCommandLine(argc, argv, std::cin, std::cout, std::cerr);
    if (status >= 0) return status;
    const std::string gui = (quorvane::app::ExecutableFolder() / "quorvane-gui").string();
    argv[0] = const_cast<char*>(gui.c_str());
    ::execv(gui.c_str(), argv);
    std::cerr << "quorvane: cannot start the window program '" << gui
              << "': " << std::strerror(errno) << "\n";
    return quorvane::app::kExitRefused;
}
