// The window program started from a terminal: its options are read before
// Qt starts, and without a display it says so and exits 2, never aborting.

#include <gtest/gtest.h>

#include <string>

#include "kit/version.h"
#include "support/program_run.h"

namespace quorvane::ui {
namespace {

using testing::RunCommand;

const std::string kProgramFolder = QUORVANE_BINARY_DIR;
// The single quotes keep a folder with spaces in its name as one word of the command. These
// constants are built from kProgramFolder, so it has to be defined before them: globals in one
// source file are initialised from top to bottom.
const std::string kWindowProgram = "'" + kProgramFolder + "/quorvane-gui'";
const std::string kCommand = "'" + kProgramFolder + "/quorvane'";
// No display of any kind: only what each case sets.
const std::string kNoDisplay = "env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY ";
// Begins in lower case because each program puts its own words before it: "quorvane-gui: " or
// "quorvane: no command given, and ".
const std::string kNoDisplayText =
    "there is no display to open the main window on (DISPLAY and WAYLAND_DISPLAY are not "
    "set).\nRun 'quorvane --help' for the commands.\n";

// The message expected when a display is named but does not open. `set` is the list shown in
// brackets, for example "QT_QPA_PLATFORM=xcb, DISPLAY=:77".
std::string CannotOpen(const std::string& program, const std::string& set) {
    return program + ": cannot open the main window: the display cannot be opened (" + set +
           ").\nRun 'quorvane --help' for the commands.\n";
}

// Each command begins by clearing the display variables, and a row then adds its own after them:
// `env -u DISPLAY ... DISPLAY=:77 program` runs with just that one. The rows with :77 count on no
// display having that number. The last row has no display either, yet expects the message about
// the seed, which shows that the options are read first.
TEST(WindowProgram, WithoutADisplayItSaysSoAndExitsTwo) {
    const struct {
        const char* name;
        std::string command;
        std::string err;
    } cases[] = {
        {"no display", kNoDisplay + kWindowProgram, "quorvane-gui: " + kNoDisplayText},
        {"a display that cannot be opened", kNoDisplay + "DISPLAY=:77 " + kWindowProgram,
         CannotOpen("quorvane-gui", "DISPLAY=:77")},
        {"a Wayland display that is not there",
         kNoDisplay + "XDG_RUNTIME_DIR=/tmp WAYLAND_DISPLAY=quorvane-none-77 " + kWindowProgram,
         CannotOpen("quorvane-gui", "WAYLAND_DISPLAY=quorvane-none-77")},
        {"a platform named by Qt's variable",
         kNoDisplay + "QT_QPA_PLATFORM=xcb DISPLAY=:77 " + kWindowProgram + " --seed 3",
         CannotOpen("quorvane-gui", "QT_QPA_PLATFORM=xcb, DISPLAY=:77")},
        {"Qt's own option", kNoDisplay + "DISPLAY=:77 " + kWindowProgram + " -platform xcb",
         CannotOpen("quorvane-gui", "DISPLAY=:77")},
        {"the command with no command, no display", kNoDisplay + kCommand,
         "quorvane: no command given, and " + kNoDisplayText},
        {"the command with no command and a display that cannot be opened",
         kNoDisplay + "DISPLAY=:77 " + kCommand, CannotOpen("quorvane-gui", "DISPLAY=:77")},
        {"a bad option first", kNoDisplay + kWindowProgram + " --seed x",
         "quorvane-gui: --seed must be a whole number from 0 to 18446744073709551615, not 'x'\n"},
    };
    for (const auto& c : cases) {
        const testing::CommandExit run = RunCommand(c.command);
        // The program's error text is added to the failure, since a wrong status alone would not
        // tell why it stopped.
        EXPECT_EQ(run.status, 2) << c.name << ": " << run.err;  // not -SIGABRT
        EXPECT_EQ(run.out, "") << c.name;
        // Compared whole, so one extra line on the error stream, such as a warning from a library,
        // fails the row.
        EXPECT_EQ(run.err, c.err) << c.name;
    }
}

TEST(WindowProgram, HelpAndVersionNeedNoDisplay) {
    // Must match the program's output to the letter. The test of the option code holds the same
    // text, so a change of wording has to be made in both.
    const std::string usage =
        "Usage: quorvane-gui [--home DIR] [--seed N]\n"
        "  --home DIR   the program folder (templates, rwdb.txt, appimages, apparticles, "
        "output)\n"
        "  --seed N     seed of every random choice of the run\n"
        "  --version    the version\n"
        "  -h, --help   this text\n";
    const struct {
        std::string args;
        std::string out;
    } cases[] = {
        {"--help", usage},
        {"-h", usage},
        {"--version", "Quorvane " + std::string(kit::kVersion) + "\n"},
        {"--seed 4 --version", "Quorvane " + std::string(kit::kVersion) + "\n"},
    };
    for (const auto& c : cases) {
        // Runs each row twice, with no display set and with one that cannot be opened, so four
        // rows make eight runs. An option that prints and ends must succeed in both.
        for (const std::string& display : {std::string(), std::string("DISPLAY=:77 ")}) {
            const testing::CommandExit run =
                RunCommand(kNoDisplay + display + kWindowProgram + " " + c.args);
            EXPECT_EQ(run.status, 0) << display << c.args;
            EXPECT_EQ(run.out, c.out) << display << c.args;
            EXPECT_EQ(run.err, "") << display << c.args;
        }
    }
}

}  // namespace
}  // namespace quorvane::ui
