/*
 * Parses the command line and starts the chosen command. RunCommandLine declares the global
 * options and four subcommands, each bound to its own option struct on the stack, parses once,
 * answers version and help, and then prepares the program folder and calls the matching Run
 * function. Parse errors end in kExitRefused, and -1 tells the caller that no command was run.
 */
#include "app/commands.h"

#include <CLI/CLI.hpp>

#include <cstdint>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include "app/command_build.h"
#include "app/command_text.h"
#include "app/program_folder.h"
#include "site/staging.h"

namespace quorvane::app {
namespace {

// Adjacent literals join into one text, so each line needs its own \n. The options are listed by
// hand and must be kept in step with those registered here and in the Add functions.
constexpr const char* kUsage =
    "Quorvane turns a folder of plain-text articles into a small static web site.\n"
    "\n"
    "Usage:\n"
    "  quorvane                        open the main window\n"
    "  quorvane build   [options]      build a site without a window\n"
    "  quorvane demo    [options]      load the demo data, then build it\n"
    "  quorvane rewrite [options] FILE rewrite one article (\"-\" reads standard input)\n"
    "  quorvane spin    [options] FILE print one variant of a spintax text\n"
    "  quorvane --help | --version\n"
    "\n"
    "Options:\n"
    "  --home DIR        the program folder (templates, rwdb.txt, appimages, apparticles, output)\n"
    "  --seed N          seed of every random choice of the run\n"
    "  --articles DIR    build: the article folder (required)\n"
    "  --main NAME       build: the main article, a file name in the article folder or a path\n"
    "  --featured NAME   build: featured articles 1 to 4, given four times in order\n"
    "  --config FILE     build, demo: a settings file (TOML)\n"
    "  --set KEY=VALUE   build, demo: one setting over the settings file; repeatable\n"
    "  --json            build, demo: print the build report as one JSON object\n"
    "  --rules FILE      rewrite: the rule file (default <home>/rwdb.txt)\n"
    "  --spintax         rewrite: print the spintax instead of one spun variant\n"
    "  --check           spin: report the first unbalanced brace or the number of variants\n"
    "\n"
    "Run 'quorvane COMMAND --help' for the options of one command.\n";

}  // namespace

// Returns the command's exit status, or -1 when there are no arguments or no subcommand among
// them, as with --seed 5 alone.
int RunCommandLine(int argc, const char* const* argv, std::istream& in, std::ostream& out,
                   std::ostream& err) {
    if (argc <= 1) return -1;

    CLI::App app{"Quorvane", "quorvane"};
    // An empty call removes the library's own help flag, which frees -h and --help for the plain
    // flag below. This and fallthrough() must come before add_subcommand, because subcommands copy
    // these settings when they are created. Fallthrough lets --home and --seed stand after the
    // command's name.
    app.set_help_flag();
    app.fallthrough();
    bool help = false;
    bool version = false;
    CommonOptions common;
    app.add_flag("-h,--help", help);
    app.add_flag("--version", version);
    app.add_option("--home", common.home);
    app.add_option("--seed", common.seed);

    BuildOptions build;
    CLI::App* build_cmd = app.add_subcommand("build", "build a site without a window");
    AddBuildOptions(build_cmd, &build, true);
    BuildOptions demo;
    CLI::App* demo_cmd = app.add_subcommand("demo", "load the demo data, then build it");
    AddBuildOptions(demo_cmd, &demo, false);
    RewriteOptions rewrite;
    CLI::App* rewrite_cmd = app.add_subcommand("rewrite", "rewrite one article");
    AddRewriteOptions(rewrite_cmd, &rewrite);
    SpinOptions spin;
    CLI::App* spin_cmd = app.add_subcommand("spin", "print one variant of a spintax text");
    AddSpinOptions(spin_cmd, &spin);

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << kUsage;
        return kExitDone;
    } catch (const CLI::ParseError& e) {
        // The library also throws for outcomes that are successes, with exit code 0. Their text is
        // gathered from app.exit and goes to the output stream.
        if (e.get_exit_code() == 0) {
            std::ostringstream text;
            app.exit(e, text, text);
            out << text.str();
            return kExitDone;
        }
        err << "quorvane: " << e.what() << "\nRun 'quorvane --help' for usage.\n";
        return kExitRefused;
    }
    // Tested before help, so --version wins when both are given.
    if (version) {
        out << "Quorvane " << QUORVANE_VERSION << "\n";
        return kExitDone;
    }
    if (help) {
        out << kUsage;
        return kExitDone;
    }
    // Must precede the dispatch: the commands read common.program_folder, and the recovery of
    // interrupted builds has to run before a new one starts.
    common.program_folder = ProgramFolder(common.home);
    site::RecoverInterruptedBuilds(common.program_folder);
    if (build_cmd->parsed()) return RunBuild(common, build, out, err);
    if (demo_cmd->parsed()) return RunDemo(common, demo, out, err);
    if (rewrite_cmd->parsed()) return RunRewrite(common, rewrite, in, out, err);
    if (spin_cmd->parsed()) return RunSpin(common, spin, in, out, err);
    return -1;
}

}  // namespace quorvane::app
