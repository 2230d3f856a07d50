#include "cli/commands.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cstdint>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

#include "cli/command_build.h"
#include "cli/command_stream.h"
#include "cli/command_suggest.h"
#include "cli/command_text.h"
#include "kit/program_folder.h"
#include "kit/version.h"
#include "site/staging.h"

namespace quorvane::cli {
namespace {

constexpr const char* kUsage =
    "Quorvane turns a folder of plain-text articles into a small static web site.\n"
    "\n"
    "Usage:\n"
    "  quorvane                        open the main window\n"
    "  quorvane build   [options]      build a site without a window\n"
    "  quorvane demo    [options]      load the demo data, then build it\n"
    "  quorvane rewrite [options] FILE rewrite one article (\"-\" reads standard input)\n"
    "  quorvane spin    [options] FILE print one variant of a spintax text\n"
    "  quorvane suggest [options] WORD synonyms for a word, best first (--context \"sentence\")\n"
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
    "  --keep-capitals   rewrite: options keep the capitals of the word they replace\n"
    "  --keep-original   rewrite: each group offers the word as it stood first\n"
    "  --check           spin: report the first unbalanced brace or the number of variants\n"
    "  --context TEXT    suggest: the sentence that holds the word\n"
    "\n"
    "Run 'quorvane COMMAND --help' for the options of one command.\n";

// The value of --seed: a whole number from 0 to 2^64 - 1, digits only.
bool ParseSeed(const std::string& text, std::uint64_t* seed) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *seed);
    return ec == std::errc() && end == text.data() + text.size();
}

// Whether the arguments ask a build or demo for its JSON report, found
// without the parser (for a command line the parser refuses).
bool AsksForJson(int argc, const char* const* argv) {
    bool build = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "build" || arg == "demo") build = true;
        if (arg == "--") break;
        if (build && arg == "--json") return true;
    }
    return false;
}

// The options that every command and the window program take; --seed is
// read as text so that CheckCommonOptions can refuse what is not a seed.
void AddCommonOptions(CLI::App* app, CommonOptions* common, std::string* seed) {
    app->add_option("--home", common->home);
    app->add_option("--seed", *seed);
}

// Checks --home and --seed as given and fills in the seed and the program
// folder. Returns "" or the reason the options are refused.
std::string CheckCommonOptions(const CLI::App& app, const std::string& seed,
                               CommonOptions* common) {
    if (app.count("--home") > 0 && common->home.empty()) {
        return "--home needs a folder, not an empty text";
    }
    if (app.count("--seed") > 0) {
        std::uint64_t value = 0;
        if (!ParseSeed(seed, &value)) {
            return "--seed must be a whole number from 0 to 18446744073709551615, not '" + seed +
                   "'";
        }
        common->seed = value;
    }
    return "";
}

// Chooses the program folder for --home and sets it up when it is the user's
// own folder of an installed program; notices go to `err` after `program`.
void SetUpFolder(const char* program, CommonOptions* common, std::ostream& err) {
    const kit::ProgramFolderPlace place =
        kit::LocateProgramFolder(common->home, kit::CurrentFolderEnvironment());
    const kit::ProgramFolderSetup setup = kit::SetUpProgramFolder(place);
    for (const std::string& notice : setup.notices) err << program << ": " << notice << "\n";
    if (!setup.error.empty()) err << program << ": " << setup.error << "\n";
    common->program_folder = place.folder;
}

// A usage text, ending with the program folder that --home and the
// environment choose (the folder is not set up for it).
void PrintUsage(const char* usage, const std::string& home, std::ostream& out) {
    out << usage << "\nProgram folder: " << kit::ProgramFolder(home).string() << "\n";
}

constexpr const char* kWindowUsageLine = "Usage: quorvane-gui [--home DIR] [--seed N]\n";
constexpr const char* kWindowOptions =
    "  --home DIR   the program folder (templates, rwdb.txt, appimages, apparticles, output)\n"
    "  --seed N     seed of every random choice of the run\n";

}  // namespace

int ParseWindowOptions(int argc, const char* const* argv, CommonOptions* options, std::ostream& out,
                       std::ostream& err) {
    CLI::App app{"Quorvane", "quorvane-gui"};
    app.set_help_flag();
    bool help = false;
    std::string seed;
    app.add_flag("-h,--help", help);
    AddCommonOptions(&app, options, &seed);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        err << "quorvane-gui: " << e.what() << "\n" << kWindowUsageLine;
        return kExitRefused;
    }
    if (help) {
        out << kWindowUsageLine << kWindowOptions;
        return kExitDone;
    }
    if (const std::string problem = CheckCommonOptions(app, seed, options); !problem.empty()) {
        err << "quorvane-gui: " << problem << "\n";
        return kExitRefused;
    }
    SetUpFolder("quorvane-gui", options, err);
    return -1;
}

int RunCommandLine(int argc, const char* const* argv, std::istream& in, std::ostream& out,
                   std::ostream& err) {
    if (argc <= 1) return -1;

    CLI::App app{"Quorvane", "quorvane"};
    app.set_help_flag();
    app.fallthrough();
    bool help = false;
    bool version = false;
    CommonOptions common;
    std::string seed;
    app.add_flag("-h,--help", help);
    app.add_flag("--version", version);
    AddCommonOptions(&app, &common, &seed);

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
    SuggestOptions suggest;
    CLI::App* suggest_cmd = app.add_subcommand("suggest", "synonyms for a word, best first");
    AddSuggestOptions(suggest_cmd, &suggest);

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        // "quorvane COMMAND --help" shows the usage of that command.
        const char* usage = build_cmd->parsed()     ? kBuildUsage
                            : demo_cmd->parsed()    ? kDemoUsage
                            : rewrite_cmd->parsed() ? kRewriteUsage
                            : spin_cmd->parsed()    ? kSpinUsage
                            : suggest_cmd->parsed() ? kSuggestUsage
                                                    : kUsage;
        PrintUsage(usage, common.home, out);
        return FlushOutput(out).empty() ? kExitDone : kExitFailedSteps;
    } catch (const CLI::ParseError& e) {
        const std::string message = std::string(e.what()) + "\nRun 'quorvane --help' for usage.";
        return RefuseBuild(message, AsksForJson(argc, argv), out, err);
    }
    const bool json = (build_cmd->parsed() && build.json) || (demo_cmd->parsed() && demo.json);
    const int status = [&] {
        if (version) {
            out << "Quorvane " << kit::kVersion << "\n";
            return kExitDone;
        }
        if (help) return (PrintUsage(kUsage, common.home, out), kExitDone);
        if (const std::string problem = CheckCommonOptions(app, seed, &common); !problem.empty()) {
            return RefuseBuild(problem, json, out, err);
        }
        if (!build_cmd->parsed() && !demo_cmd->parsed() && !rewrite_cmd->parsed() &&
            !spin_cmd->parsed() && !suggest_cmd->parsed()) {
            return -1;  // the window program sets the folder up itself
        }
        SetUpFolder("quorvane", &common, err);
        site::RecoverInterruptedBuilds(common.program_folder);
        if (build_cmd->parsed()) return RunBuild(common, build, out, err);
        if (demo_cmd->parsed()) return RunDemo(common, demo, out, err);
        if (rewrite_cmd->parsed()) return RunRewrite(common, rewrite, in, out, err);
        if (spin_cmd->parsed()) return RunSpin(common, spin, in, out, err);
        if (suggest_cmd->parsed()) return RunSuggest(common, suggest, out, err);
        return -1;
    }();
    if (status < 0) return status;
    if (const std::string problem = FlushOutput(out); !problem.empty()) {
        err << "quorvane: cannot write the output: " << problem << "\n";
        if (status == kExitDone) return kExitFailedSteps;
    }
    return status;
}

}  // namespace quorvane::cli
