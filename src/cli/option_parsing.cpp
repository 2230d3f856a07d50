/*
 * Collects option values as text, checks them after parsing and words the refusals, for both the
 * commands and the window program. AddValueOption creates the entry in `Values` that the later
 * checks look up, so options must be registered before anything is checked. ValueProblems gathers
 * all the problems of a command line into a list, while CheckCommonOptions stops at the first and
 * otherwise fills in the common options. SetUpFolder comes last, as it reads the checked home and
 * stores the folder chosen from it. RefuseCommandLine sends problems either to `err` as lines or
 * through RefuseBuild as JSON.
 */
#include "cli/option_parsing.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <iostream>
#include <iterator>
#include <string_view>
#include <system_error>

#include "cli/command_build.h"
#include "cli/command_words.h"
#include "cli/commands.h"
#include "kit/program_folder.h"

namespace quorvane::cli {

bool ParseSeed(const std::string& text, std::uint64_t* seed) {
    // Signs, spaces and an empty text are refused here, before from_chars could stop early at a
    // stray character and still report success.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    // 18446744073709551616 is one too many: from_chars reports it as out of range and leaves *seed
    // as it was. Leading zeros are accepted, so "007" gives 7.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *seed);
    return ec == std::errc() && end == text.data() + text.size();
}

bool AsksForJson(int argc, const char* const* argv) {
    bool build = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "build" || arg == "demo") build = true;
        // What follows "--" is plain arguments, so a "--json" there asks for nothing. One that
        // stands before the command word does not count either.
        if (arg == "--") break;
        if (build && arg == "--json") return true;
    }
    return false;
}

void AddValueOption(CLI::App* app, const char* name, Values* values) {
    // operator[] makes the entry even if the option is never given, which is why values.at(name)
    // works in the checks. The parser writes through this reference, so `values` must outlive the
    // parse.
    app->add_option(name, (*values)[name])
        ->expected(1)
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

int RefuseCommandLine(const std::string& command, const std::vector<std::string>& problems,
                      bool json, std::ostream& out, std::ostream& err) {
    const std::string program = command.empty() ? "quorvane" : "quorvane " + command;
    const std::string hint = command.empty() ? "Run 'quorvane --help' for the commands."
                                             : "Run '" + program + " --help' for its options.";
    if (json) {
        std::string message;
        for (const std::string& p : problems) message += program + ": " + p + "\n";
        // The JSON report takes a single message, so the problem lines and the hint are joined
        // into one text, and the exit status is the one RefuseBuild returns.
        return RefuseBuild(message + hint, true, out, err);
    }
    for (const std::string& p : problems) err << program << ": " << p << "\n";
    err << hint << "\n";
    return kExitRefused;
}

std::string UnexpectedArgument(const std::string& arg, const Command* command) {
    // A lone "-" is not treated as an option, as it stands for standard input where a file is
    // expected.
    if (arg.size() > 1 && arg[0] == '-') {
        std::vector<std::string> known(std::begin(kCommonOptions), std::end(kCommonOptions));
        // Without a command only the common options are candidates, so a mistyped option of one
        // command draws no suggestion from that command's list.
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
        // Nothing was near enough to suggest, so the whole list is given; `separator` changes
        // after the first name, giving " a, b, c".
        for (const std::string& name : CommandNames()) {
            text += separator + name;
            separator = ", ";
        }
        return text;
    }
    return "unexpected argument '" + arg + "'";
}

std::vector<std::string> ValueProblems(const Command* command, const Values& values) {
    std::vector<std::string> problems;
    // These two belong to the program, not to a command's own list, so they are added here to be
    // checked with the rest.
    std::vector<std::string> names = {"--home", "--seed"};
    if (command != nullptr)
        names.insert(names.end(), command->value_options.begin(), command->value_options.end());
    for (const std::string& name : names) {
        // Each name gathered above needs an entry that FindValueOption can find, since its texts
        // go into the message below.
        const ValueOption* option = FindValueOption(name);
        const std::vector<std::string>& given = values.at(name);
        for (const std::string& value : given) {
            // In "--main --seed 5" the parser takes "--seed" as the value of --main, which means
            // the value was left out. Anything starting with "--" counts, known or not; a single
            // dash counts only for a known value option, so "-5" passes here and is left to the
            // check of --seed.
            const bool is_option =
                value.size() > 1 && value[0] == '-' && value != "-" &&
                (FindValueOption(value) != nullptr || std::string_view(value).substr(0, 2) == "--");
            if (is_option) {
                problems.push_back(name + " needs its " + option->value + " (" + option->about +
                                   "), not the option '" + value + "'");
            }
        }
        // --set may be given any number of times, and --featured has its own count check below.
        const bool repeatable = name == "--set" || name == "--featured";
        if (!repeatable && given.size() > 1) {
            problems.push_back(name + " is given " + std::to_string(given.size()) +
                               " times; give it once");
        }
    }
    // `demo` takes the same path through the program but has none of these requirements.
    if (command != nullptr && std::string_view(command->name) == "build") {
        for (const char* required : {"--articles", "--main"}) {
            const ValueOption* option = FindValueOption(required);
            // Only presence is tested: an option given with an empty text still counts as given.
            if (values.at(required).empty()) {
                problems.push_back(std::string(required) + " " + option->value + " is required (" +
                                   option->about + ")");
            }
        }
        const std::size_t featured = values.at("--featured").size();
        const std::string what = " four times (featured articles 1 to 4, in order)";
        if (featured == 0) problems.push_back("--featured NAME is required" + what);
        // Zero has its own message above, so this covers 1 to 3 and more than 4; three names give
        // "--featured is given 3 times; it is required four times ...".
        if (featured != 0 && featured != 4) {
            problems.push_back("--featured is given " + std::to_string(featured) +
                               " times; it is required" + what);
        }
    }
    return problems;
}

void AddCommonOptions(CLI::App* app, bool* help, bool* version, Values* values) {
    app->add_flag("-h,--help", *help);
    app->add_flag("--version", *version);
    AddValueOption(app, "--home", values);
    AddValueOption(app, "--seed", values);
}

std::string CheckCommonOptions(const Values& values, CommonOptions* common) {
    const std::vector<std::string>& home = values.at("--home");
    const std::vector<std::string>& seed = values.at("--seed");
    // ValueProblems also reports repeats, but it does not run for the window program or for a
    // command line with no command and no other problem.
    if (home.size() > 1) return "--home is given " + std::to_string(home.size()) + " times";
    if (seed.size() > 1) return "--seed is given " + std::to_string(seed.size()) + " times";
    if (!home.empty()) {
        if (home.front().empty()) return "--home needs a folder, not an empty text";
        // `home` is stored before the seed is checked, so after a refusal `common` may be half
        // filled and should not be used. Options that were not given keep their defaults.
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

void SetUpFolder(const char* program, CommonOptions* common, std::ostream& err) {
    const kit::ProgramFolderPlace place =
        kit::LocateProgramFolder(common->home, kit::CurrentFolderEnvironment());
    const kit::ProgramFolderSetup setup = kit::SetUpProgramFolder(place);
    for (const std::string& notice : setup.notices) err << program << ": " << notice << "\n";
    // An error here is reported but does not stop the caller; the chosen folder is stored all the
    // same.
    if (!setup.error.empty()) err << program << ": " << setup.error << "\n";
    common->program_folder = place.folder;
}

void PrintUsage(const std::string& usage, const std::string& home, std::ostream& out) {
    out << usage << "\nProgram folder: " << kit::ProgramFolder(home).string() << "\n";
}

std::string ParserProblem(const CLI::ParseError& e) {
    const std::string what = e.what();
    const std::size_t colon = what.find(':');
    // The parser puts the option's name before the first colon: "--main: 1 required TEXT missing"
    // gives "--main". Text without a colon gives no name and goes to the last line, where only its
    // first letter may change.
    const std::string name = colon == std::string::npos ? "" : what.substr(0, colon);
    if (const ValueOption* option = FindValueOption(name)) {
        if (what.find("missing") != std::string::npos) {
            return name + " needs its " + option->value + " (" + option->about + ")";
        }
        return name + " is given more than once; give it once";
    }
    return AsMessageLine(what);
}

}  // namespace quorvane::cli
