/*
 * Turns one command line into one call of a command's Run function. The parser is set up from the
 * command table and deliberately accepts too much, so that unknown words, repeated options and
 * missing values are collected afterwards and refused together in the program's own words. Version
 * and help requests are answered before those checks. Only a command line that passes them gets
 * its program folder set up, and then its options copied into the structure its command takes. A
 * status of -1 runs through to the caller as the request for the window program.
 */
#include "cli/commands.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "cli/command_build.h"
#include "cli/command_stream.h"
#include "cli/command_suggest.h"
#include "cli/command_table.h"
#include "cli/command_text.h"
#include "cli/option_parsing.h"
#include "kit/version.h"
#include "site/staging.h"

namespace quorvane::cli {

int RunCommandLine(int argc, const char* const* argv, std::istream& in, std::ostream& out,
                   std::ostream& err) {
    if (argc <= 1) return -1;

    CLI::App app{"Quorvane", "quorvane"};
    // Without the parser's own help flag here, -h before any command merely sets `help`; the
    // commands get theirs back below, and that one throws CallForHelp.
    app.set_help_flag();
    // Subcommands inherit this and allow_extras when they are created, so both must be set before
    // the loop below. Falling through lets --home and --seed stand after the command name too.
    app.fallthrough();
    app.allow_extras();
    // One command at most: a word after it that names a command is its argument
    // ("quorvane suggest help", "quorvane help build").
    app.require_subcommand(0, 1);
    bool help = false;
    bool version = false;
    Values values;
    AddCommonOptions(&app, &help, &version, &values);

    // The parser keeps references into this map and `values`; std::map nodes stay put as more are
    // added. Commands that share an option name share its entry, so "--json" is one bool for
    // whichever command was given.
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
        // CallForHelp derives from ParseError, so its handler has to come first, or a request for
        // help would be refused as a mistake.
        PrintUsage(UsageOf(parsed), values["--home"].empty() ? "" : values["--home"].back(), out);
        return FlushOutput(out).empty() ? kExitDone : kExitFailedSteps;
    } catch (const CLI::ParseError& e) {
        find_parsed();
        // The parse stopped midway, so flags["--json"] may not be filled in yet; the raw arguments
        // are searched instead.
        return RefuseCommandLine(parsed != nullptr ? parsed->name : "", {ParserProblem(e)},
                                 AsksForJson(argc, argv), out, err);
    }
    find_parsed();
    const std::string command_name = parsed != nullptr ? parsed->name : "";
    // A refused build or demo says so in its JSON report; suggest's JSON is its own.
    const bool json = (command_name == "build" || command_name == "demo") && flags["--json"];
    // Every outcome returns from this lambda, so that the flush after it sees all that was written
    // to `out`.
    const int status = [&] {
        if (version) {
            out << "Quorvane " << kit::kVersion << "\n";
            return kExitDone;
        }
        // Repeats of --home have not been refused yet at this point; the usage text goes by the
        // last one.
        const std::string home = values["--home"].empty() ? "" : values["--home"].back();
        if (help) return (PrintUsage(kProgramUsage, home, out), kExitDone);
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
            // "help help" is let through with a null topic, while "help biuld" is refused like a
            // mistyped command.
            if (!help_topics.empty() && topic == nullptr && help_topics[0] != "help") {
                return RefuseCommandLine("", {UnexpectedArgument(help_topics[0], nullptr)}, false,
                                         out, err);
            }
            return (PrintUsage(UsageOf(topic), home, out), kExitDone);
        }
        std::vector<std::string> problems;
        for (const std::string& arg : app.remaining()) {
            problems.push_back(UnexpectedArgument(arg, parsed));
            // For "quorvane biuld --main x" only 'biuld' is reported; complaining about --main as
            // well would hide the real mistake. An empty argument is fine here, since arg[0] then
            // reads as '\0'.
            if (parsed == nullptr && arg[0] != '-') break;  // the rest belongs to no command
        }
        std::vector<std::string>& files = values["FILE"];
        if (parsed != nullptr && parsed->file_about != nullptr) {
            if (files.empty()) {
                problems.push_back(std::string(parsed->argument) + " is required (" +
                                   parsed->file_about + ")");
            }
            // The parser takes any number of FILE values, so the limit is applied here: with
            // most_arguments at 1, files[1] and later ones are refused.
            for (std::size_t i = parsed->most_arguments; i < files.size(); ++i)
                problems.push_back("unexpected argument '" + files[i] + "'");
        }
        // With no command and nothing wrong so far this is skipped, and CheckCommonOptions alone
        // judges --home and --seed.
        if (!problems.empty() || parsed != nullptr) {
            for (std::string& p : ValueProblems(parsed, values)) problems.push_back(std::move(p));
        }
        if (!problems.empty()) return RefuseCommandLine(command_name, problems, json, out, err);
        CommonOptions common;
        if (const std::string problem = CheckCommonOptions(values, &common); !problem.empty()) {
            return RefuseBuild(problem, json, out, err);
        }
        if (parsed == nullptr) return -1;  // the window program sets the folder up itself
        // This fills in common.program_folder, which the recovery on the next line and the
        // commands after it rely on.
        SetUpFolder("quorvane", &common, err);
        site::RecoverInterruptedBuilds(common.program_folder);
        // Taking the first value loses nothing: a repeated option was refused above, except
        // --featured and --set, which are copied whole.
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
            // Kept apart from the value so that an empty --output differs from none at all.
            build.has_output = !values["--output"].empty();
            build.config = one("--config");
            build.sets = values["--set"];
            build.json = json;
            return command_name == "build" ? RunBuild(common, build, out, err)
                                           : RunDemo(common, build, out, err);
        }
        if (command_name == "rewrite") {
            RewriteOptions rewrite;
            // front() relies on the check above, which refuses an empty list only for commands
            // whose file_about is set; the table entries of `rewrite` and `spin` must keep theirs.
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
        // Whatever was not matched above runs as `spin`, so a new command in the table needs its
        // own branch before this point.
        SpinOptions spin;
        spin.file = files.front();
        spin.check = flags["--check"];
        return RunSpin(common, spin, in, out, err);
    }();
    if (status < 0) return status;
    if (const std::string problem = FlushOutput(out); !problem.empty()) {
        err << "quorvane: cannot write the output: " << problem << "\n";
        // Lost output turns success into failure, but a status that already tells of a failure or
        // refusal is kept.
        if (status == kExitDone) return kExitFailedSteps;
    }
    return status;
}

}  // namespace quorvane::cli
