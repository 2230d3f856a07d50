/*
 * Reads the window program's command line and words the message for when no display is there to
 * open. DisplaySettings serves both as a test, by being empty or not, and as the text quoted in
 * that message. ParseWindowOptions shares its parsing and checks with the commands, and returns -1
 * when the program should go on or an exit status when it should stop.
 */
#include "cli/window_options.h"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <iostream>

#include "cli/commands.h"
#include "cli/option_parsing.h"
#include "kit/version.h"

namespace quorvane::cli {
namespace {

constexpr const char* kWindowUsageLine = "Usage: quorvane-gui [--home DIR] [--seed N]\n";
constexpr const char* kWindowOptions =
    "  --home DIR   the program folder (templates, rwdb.txt, appimages, apparticles, output)\n"
    "  --seed N     seed of every random choice of the run\n"
    "  --version    the version\n"
    "  -h, --help   this text\n";

}  // namespace

std::string DisplaySettings() {
    std::string set;
    for (const char* name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"}) {
        const char* value = std::getenv(name);
        // A variable set to nothing counts as not set. QT_QPA_PLATFORM is included because it can
        // choose a Qt platform that needs no display, such as offscreen.
        if (value != nullptr && *value != '\0') {
            set += (set.empty() ? "" : ", ") + std::string(name) + "=" + value;
        }
    }
    return set;
}

std::string NoDisplayMessage(const char* program, bool no_command) {
    const std::string set = DisplaySettings();
    std::string text = std::string(program) + ": ";
    // Here `no_command` matters; when some setting exists, the fault lies with that display,
    // whatever was typed.
    if (set.empty()) {
        text += no_command ? "no command given, and there" : "there";
        text +=
            " is no display to open the main window on (DISPLAY and WAYLAND_DISPLAY are not "
            "set).\n";
    } else {
        text += "cannot open the main window: the display cannot be opened (" + set + ").\n";
    }
    return text + "Run 'quorvane --help' for the commands.\n";
}

int ParseWindowOptions(int argc, const char* const* argv, CommonOptions* options, std::ostream& out,
                       std::ostream& err, bool before_qt) {
    CLI::App app{"Quorvane", "quorvane-gui"};
    // Dropping the parser's own help flag makes --help an ordinary bool, so what the handler below
    // catches is a real parse problem.
    app.set_help_flag();
    app.allow_extras();
    bool help = false;
    bool version = false;
    Values values;
    AddCommonOptions(&app, &help, &version, &values);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        err << "quorvane-gui: " << ParserProblem(e) << "\n" << kWindowUsageLine;
        return kExitRefused;
    }
    if (help) {
        out << kWindowUsageLine << kWindowOptions;
        return kExitDone;
    }
    if (version) {
        out << "Quorvane " << kit::kVersion << "\n";
        return kExitDone;
    }
    // With `before_qt` the arguments may still include Qt's own, such as -platform, so unknown
    // ones are passed over. Otherwise the first one left is refused.
    if (!before_qt && !app.remaining().empty()) {
        const std::string arg = app.remaining().front();
        err << "quorvane-gui: "
            << (arg[0] == '-' ? UnexpectedArgument(arg, nullptr)
                              : "unexpected argument '" + arg + "'")
            << "\n"
            << kWindowUsageLine;
        return kExitRefused;
    }
    // Runs in both modes, so a bad --home or --seed is refused even with `before_qt`.
    if (const std::string problem = CheckCommonOptions(values, options); !problem.empty()) {
        err << "quorvane-gui: " << problem << "\n";
        return kExitRefused;
    }
    // The folder is left alone with `before_qt`; setting it up is for the call without it, so that
    // notices are not printed by both.
    if (before_qt) return -1;
    SetUpFolder("quorvane-gui", options, err);
    return -1;
}

}  // namespace quorvane::cli
