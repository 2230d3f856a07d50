#include "cli/commands.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

#include "cli/command_build.h"
#include "cli/command_stream.h"
#include "cli/command_suggest.h"
#include "cli/command_text.h"
#include "cli/command_words.h"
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
    "  quorvane help [COMMAND]         this text, or the options of one command\n"
    "  quorvane --help | --version\n"
    "\n"
    "Options:\n"
    "  --home DIR        the program folder (templates, rwdb.txt, appimages, apparticles, output)\n"
    "  --seed N          seed of every random choice of the run\n"
    "  --articles DIR    build: the article folder (required)\n"
    "  --main NAME       build: the main article, a file name in the article folder or a path\n"
    "  --featured NAME   build: featured articles 1 to 4, given four times in order\n"
    "  --output DIR      build, demo: the site's folder (default "
    "<home>/output/template<variation>)\n"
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
    "Errors and warnings go to standard error as 'quorvane: ...'; standard output holds\n"
    "only the result. Run 'quorvane help COMMAND' for the options of one command.\n";

// The options that take a value: what the value is, and what the option is
// for, as the messages about them say it.
struct ValueOption {
    const char* name;
    const char* value;
    const char* about;
};
constexpr ValueOption kValueOptions[] = {
    {"--home", "DIR", "the program folder"},
    {"--seed", "N", "the seed of every random choice"},
    {"--articles", "DIR", "the folder of your articles"},
    {"--main", "NAME", "the main article: a file name in the article folder, or a path"},
    {"--featured", "NAME", "featured articles 1 to 4, given four times in order"},
    {"--output", "DIR", "the folder the site goes to"},
    {"--config", "FILE", "a settings file"},
    {"--set", "KEY=VALUE", "one setting"},
    {"--rules", "FILE", "the rule file"},
    {"--context", "TEXT", "the sentence that holds the word"},
    {"--suggestions", "FILE", "the suggestion file"},
};

const ValueOption* FindValueOption(std::string_view name) {
    for (const ValueOption& option : kValueOptions) {
        if (name == option.name) return &option;
    }
    return nullptr;
}

// A command: its options (those with a value, then the flags) and its usage.
struct Command {
    const char* name;
    const char* usage;
    std::vector<const char*> value_options;
    std::vector<const char*> flags;
    const char* file_about;  // the FILE it reads (or its WORDs), or nullptr
    const char* argument = "FILE";
    std::size_t most_arguments = 1;
};

const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = {
        {"build",
         kBuildUsage,
         {"--articles", "--main", "--featured", "--output", "--config", "--set"},
         {"--json"},
         nullptr},
        {"demo", kDemoUsage, {"--output", "--config", "--set"}, {"--json"}, nullptr},
        {"rewrite",
         kRewriteUsage,
         {"--rules"},
         {"--spintax", "--keep-capitals", "--keep-original"},
         "the article; - reads standard input"},
        {"spin", kSpinUsage, {}, {"--check"}, "the spintax text; - reads standard input"},
        {"suggest",
         kSuggestUsage,
         {"--context", "--suggestions", "--rules"},
         {"--json"},
         "a word, or a phrase of up to four words",
         "WORD",
         4},
    };
    return commands;
}

const Command* FindCommand(std::string_view name) {
    for (const Command& command : Commands()) {
        if (name == command.name) return &command;
    }
    return nullptr;
}

std::vector<std::string> CommandNames() {
    std::vector<std::string> names;
    for (const Command& command : Commands()) names.emplace_back(command.name);
    names.emplace_back("help");
    return names;
}

// The options every command takes, besides its own.
constexpr const char* kCommonOptions[] = {"--home", "--seed", "--help", "--version"};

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

// Every value given to each option, in order, and the flags given.
using Values = std::map<std::string, std::vector<std::string>>;

// Adds the option `name` taking one value each time it is given; how often
// it was given is checked after parsing.
void AddValueOption(CLI::App* app, const char* name, Values* values) {
    app->add_option(name, (*values)[name])
        ->expected(1)
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

// A command line that is refused: each problem on its own line after
// "quorvane COMMAND: ", then where to read how it goes. With `json` the
// refusal is the JSON report of a build that did nothing.
int RefuseCommandLine(const std::string& command, const std::vector<std::string>& problems,
                      bool json, std::ostream& out, std::ostream& err) {
    const std::string program = command.empty() ? "quorvane" : "quorvane " + command;
    const std::string hint = command.empty() ? "Run 'quorvane --help' for the commands."
                                             : "Run '" + program + " --help' for its options.";
    if (json) {
        std::string message;
        for (const std::string& p : problems) message += program + ": " + p + "\n";
        return RefuseBuild(message + hint, true, out, err);
    }
    for (const std::string& p : problems) err << program << ": " << p << "\n";
    err << hint << "\n";
    return kExitRefused;
}

// The refusal of the argument `arg` that no option or command takes.
std::string UnexpectedArgument(const std::string& arg, const Command* command) {
    if (arg.size() > 1 && arg[0] == '-') {
        std::vector<std::string> known(std::begin(kCommonOptions), std::end(kCommonOptions));
        if (command != nullptr) {
            known.insert(known.end(), command->value_options.begin(), command->value_options.end());
            known.insert(known.end(), command->flags.begin(), command->flags.end());
        }
        const std::string near = NearestWord(arg, known);
        return "unknown option '" + arg + "'" +
               (near.empty() ? "" : "; did you mean '" + near + "'?");
    }
    if (command == nullptr) {
        const std::string near = NearestWord(arg, CommandNames());
        std::string text = "'" + arg + "' is not a command";
        if (!near.empty()) return text + "; did you mean '" + near + "'?";
        text += "; the commands are";
        const char* separator = " ";
        for (const std::string& name : CommandNames()) {
            text += separator + name;
            separator = ", ";
        }
        return text;
    }
    return "unexpected argument '" + arg + "'";
}

// The problems of the values of `command`: an option given more than once
// that takes one value, a value that is one of the command's options (the
// value was left out), and what the command requires but was not given.
std::vector<std::string> ValueProblems(const Command* command, const Values& values) {
    std::vector<std::string> problems;
    std::vector<std::string> names = {"--home", "--seed"};
    if (command != nullptr)
        names.insert(names.end(), command->value_options.begin(), command->value_options.end());
    for (const std::string& name : names) {
        const ValueOption* option = FindValueOption(name);
        const std::vector<std::string>& given = values.at(name);
        for (const std::string& value : given) {
            const bool is_option =
                value.size() > 1 && value[0] == '-' && value != "-" &&
                (FindValueOption(value) != nullptr || std::string_view(value).substr(0, 2) == "--");
            if (is_option) {
                problems.push_back(name + " needs its " + option->value + " (" + option->about +
                                   "), not the option '" + value + "'");
            }
        }
        const bool repeatable = name == "--set" || name == "--featured";
        if (!repeatable && given.size() > 1) {
            problems.push_back(name + " is given " + std::to_string(given.size()) +
                               " times; give it once");
        }
    }
    if (command != nullptr && std::string_view(command->name) == "build") {
        for (const char* required : {"--articles", "--main"}) {
            const ValueOption* option = FindValueOption(required);
            if (values.at(required).empty()) {
                problems.push_back(std::string(required) + " " + option->value + " is required (" +
                                   option->about + ")");
            }
        }
        const std::size_t featured = values.at("--featured").size();
        const std::string what = " four times (featured articles 1 to 4, in order)";
        if (featured == 0) problems.push_back("--featured NAME is required" + what);
        if (featured != 0 && featured != 4) {
            problems.push_back("--featured is given " + std::to_string(featured) +
                               " times; it is required" + what);
        }
    }
    return problems;
}

// The options that every command and the window program take; --seed is
// read as text so that CheckCommonOptions can refuse what is not a seed.
void AddCommonOptions(CLI::App* app, Values* values) {
    AddValueOption(app, "--home", values);
    AddValueOption(app, "--seed", values);
}

// Checks --home and --seed as given and fills in `common`. Returns "" or
// the reason the options are refused.
std::string CheckCommonOptions(const Values& values, CommonOptions* common) {
    const std::vector<std::string>& home = values.at("--home");
    const std::vector<std::string>& seed = values.at("--seed");
    if (home.size() > 1) return "--home is given " + std::to_string(home.size()) + " times";
    if (seed.size() > 1) return "--seed is given " + std::to_string(seed.size()) + " times";
    if (!home.empty()) {
        if (home.front().empty()) return "--home needs a folder, not an empty text";
        common->home = home.front();
    }
    if (!seed.empty()) {
        std::uint64_t value = 0;
        if (!ParseSeed(seed.front(), &value)) {
            return "--seed must be a whole number from 0 to 18446744073709551615, not '" +
                   seed.front() + "'";
        }
        common->seed = value;
    }
    return "";
}

// Chooses the program folder for --home and sets it up when it is to be
// filled from the shipped data; notices go to `err` after `program`.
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
void PrintUsage(const std::string& usage, const std::string& home, std::ostream& out) {
    out << usage << "\nProgram folder: " << kit::ProgramFolder(home).string() << "\n";
}

// The usage of `command` ("" for the program's), with the settings keys
// after the usage of the commands that build.
std::string UsageOf(const Command* command) {
    if (command == nullptr) return kUsage;
    std::string usage = command->usage;
    const std::string_view name = command->name;
    if (name == "build" || name == "demo") usage += SettingsHelp();
    return usage;
}

constexpr const char* kWindowUsageLine = "Usage: quorvane-gui [--home DIR] [--seed N]\n";
constexpr const char* kWindowOptions =
    "  --home DIR   the program folder (templates, rwdb.txt, appimages, apparticles, output)\n"
    "  --seed N     seed of every random choice of the run\n"
    "  --version    the version\n"
    "  -h, --help   this text\n";

// A problem the parser itself finds ("--main: 1 required TEXT missing"), in
// the command line's words.
std::string ParserProblem(const CLI::ParseError& e) {
    const std::string what = e.what();
    const std::size_t colon = what.find(':');
    const std::string name = colon == std::string::npos ? "" : what.substr(0, colon);
    if (const ValueOption* option = FindValueOption(name)) {
        if (what.find("missing") != std::string::npos) {
            return name + " needs its " + option->value + " (" + option->about + ")";
        }
        return name + " is given more than once; give it once";
    }
    return AsMessageLine(what);
}

}  // namespace

std::string NoDisplayMessage(const char* program, bool no_command) {
    std::string set;
    for (const char* name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            set += (set.empty() ? "" : ", ") + std::string(name) + "=" + value;
        }
    }
    std::string text = std::string(program) + ": ";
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
    app.set_help_flag();
    app.allow_extras();
    bool help = false;
    bool version = false;
    Values values;
    app.add_flag("-h,--help", help);
    app.add_flag("--version", version);
    AddCommonOptions(&app, &values);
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
    if (!before_qt && !app.remaining().empty()) {
        const std::string arg = app.remaining().front();
        err << "quorvane-gui: "
            << (arg[0] == '-' ? UnexpectedArgument(arg, nullptr)
                              : "unexpected argument '" + arg + "'")
            << "\n"
            << kWindowUsageLine;
        return kExitRefused;
    }
    if (const std::string problem = CheckCommonOptions(values, options); !problem.empty()) {
        err << "quorvane-gui: " << problem << "\n";
        return kExitRefused;
    }
    if (before_qt) return -1;
    SetUpFolder("quorvane-gui", options, err);
    return -1;
}

int RunCommandLine(int argc, const char* const* argv, std::istream& in, std::ostream& out,
                   std::ostream& err) {
    if (argc <= 1) return -1;

    CLI::App app{"Quorvane", "quorvane"};
    app.set_help_flag();
    app.fallthrough();
    app.allow_extras();
    // One command at most: a word after it that names a command is its argument
    // ("quorvane suggest help", "quorvane help build").
    app.require_subcommand(0, 1);
    bool help = false;
    bool version = false;
    Values values;
    app.add_flag("-h,--help", help);
    app.add_flag("--version", version);
    AddCommonOptions(&app, &values);

    std::map<std::string, bool> flags;
    std::map<std::string, CLI::App*> subcommands;
    for (const Command& command : Commands()) {
        CLI::App* sub = app.add_subcommand(command.name, "");
        sub->set_help_flag("-h,--help", "this text");
        for (const char* option : command.value_options) AddValueOption(sub, option, &values);
        for (const char* flag : command.flags) sub->add_flag(flag, flags[flag]);
        if (command.file_about != nullptr) sub->add_option("FILE", values["FILE"]);
        subcommands[command.name] = sub;
    }
    std::vector<std::string> help_topics;
    CLI::App* help_cmd = app.add_subcommand("help", "");
    help_cmd->add_option("COMMAND", help_topics);

    const Command* parsed = nullptr;
    auto find_parsed = [&] {
        for (const Command& command : Commands()) {
            if (subcommands[command.name]->parsed()) parsed = &command;
        }
    };
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        // "quorvane COMMAND --help" shows the usage of that command.
        find_parsed();
        PrintUsage(UsageOf(parsed), values["--home"].empty() ? "" : values["--home"].back(), out);
        return FlushOutput(out).empty() ? kExitDone : kExitFailedSteps;
    } catch (const CLI::ParseError& e) {
        find_parsed();
        return RefuseCommandLine(parsed != nullptr ? parsed->name : "", {ParserProblem(e)},
                                 AsksForJson(argc, argv), out, err);
    }
    find_parsed();
    const std::string command_name = parsed != nullptr ? parsed->name : "";
    // A refused build or demo says so in its JSON report; suggest's JSON is its own.
    const bool json = (command_name == "build" || command_name == "demo") && flags["--json"];
    const int status = [&] {
        if (version) {
            out << "Quorvane " << kit::kVersion << "\n";
            return kExitDone;
        }
        const std::string home = values["--home"].empty() ? "" : values["--home"].back();
        if (help) return (PrintUsage(kUsage, home, out), kExitDone);
        if (help_cmd->parsed()) {
            // "help build": the parser takes "build" for the command itself.
            for (const Command& command : Commands()) {
                if (subcommands[command.name]->parsed()) help_topics.emplace_back(command.name);
            }
            if (help_topics.size() > 1) {
                return RefuseCommandLine(
                    "", {"help takes one command, not " + std::to_string(help_topics.size())},
                    false, out, err);
            }
            const Command* topic = help_topics.empty() ? nullptr : FindCommand(help_topics[0]);
            if (!help_topics.empty() && topic == nullptr && help_topics[0] != "help") {
                return RefuseCommandLine("", {UnexpectedArgument(help_topics[0], nullptr)}, false,
                                         out, err);
            }
            return (PrintUsage(UsageOf(topic), home, out), kExitDone);
        }
        std::vector<std::string> problems;
        for (const std::string& arg : app.remaining()) {
            problems.push_back(UnexpectedArgument(arg, parsed));
            if (parsed == nullptr && arg[0] != '-') break;  // the rest belongs to no command
        }
        std::vector<std::string>& files = values["FILE"];
        if (parsed != nullptr && parsed->file_about != nullptr) {
            if (files.empty()) {
                problems.push_back(std::string(parsed->argument) + " is required (" +
                                   parsed->file_about + ")");
            }
            for (std::size_t i = parsed->most_arguments; i < files.size(); ++i)
                problems.push_back("unexpected argument '" + files[i] + "'");
        }
        if (!problems.empty() || parsed != nullptr) {
            for (std::string& p : ValueProblems(parsed, values)) problems.push_back(std::move(p));
        }
        if (!problems.empty()) return RefuseCommandLine(command_name, problems, json, out, err);
        CommonOptions common;
        if (const std::string problem = CheckCommonOptions(values, &common); !problem.empty()) {
            return RefuseBuild(problem, json, out, err);
        }
        if (parsed == nullptr) return -1;  // the window program sets the folder up itself
        SetUpFolder("quorvane", &common, err);
        site::RecoverInterruptedBuilds(common.program_folder);
        auto one = [&](const char* option) {
            const std::vector<std::string>& given = values[option];
            return given.empty() ? std::string() : given.front();
        };
        if (command_name == "build" || command_name == "demo") {
            BuildOptions build;
            build.articles = one("--articles");
            build.main = one("--main");
            build.featured = values["--featured"];
            build.output = one("--output");
            build.has_output = !values["--output"].empty();
            build.config = one("--config");
            build.sets = values["--set"];
            build.json = json;
            return command_name == "build" ? RunBuild(common, build, out, err)
                                           : RunDemo(common, build, out, err);
        }
        if (command_name == "rewrite") {
            RewriteOptions rewrite;
            rewrite.file = files.front();
            rewrite.rules = one("--rules");
            rewrite.spintax = flags["--spintax"];
            rewrite.keep_capitals = flags["--keep-capitals"];
            rewrite.keep_original = flags["--keep-original"];
            return RunRewrite(common, rewrite, in, out, err);
        }
        if (command_name == "suggest") {
            SuggestOptions suggest;
            suggest.words = files;
            suggest.context = one("--context");
            suggest.suggestions = one("--suggestions");
            suggest.rules = one("--rules");
            suggest.json = flags["--json"];
            return RunSuggest(common, suggest, out, err);
        }
        SpinOptions spin;
        spin.file = files.front();
        spin.check = flags["--check"];
        return RunSpin(common, spin, in, out, err);
    }();
    if (status < 0) return status;
    if (const std::string problem = FlushOutput(out); !problem.empty()) {
        err << "quorvane: cannot write the output: " << problem << "\n";
        if (status == kExitDone) return kExitFailedSteps;
    }
    return status;
}

}  // namespace quorvane::cli
