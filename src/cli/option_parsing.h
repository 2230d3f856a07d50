#pragma once
// What the commands and the window program share in reading their command
// lines: the values the parser collects, the checks made on them, and the
// refusal of a command line in its own words.

#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "cli/command_options.h"
#include "cli/command_table.h"

namespace CLI {
class App;
class ParseError;
}  // namespace CLI

namespace quorvane::cli {

// Every value given to each option, in order.
using Values = std::map<std::string, std::vector<std::string>>;

// The value of --seed: a whole number from 0 to 2^64 - 1, digits only.
bool ParseSeed(const std::string& text, std::uint64_t* seed);

// Whether the arguments ask a build or demo for its JSON report, found
// without the parser (for a command line the parser refuses).
bool AsksForJson(int argc, const char* const* argv);

// Adds the option `name` taking one value each time it is given; how often
// it was given is checked after parsing.
void AddValueOption(CLI::App* app, const char* name, Values* values);

// The options of the program as a whole, which every command and the window
// program take: the flags -h/--help and --version, then --home and --seed
// into `values`. --seed is read as text so that CheckCommonOptions can refuse
// what is not a seed.
void AddCommonOptions(CLI::App* app, bool* help, bool* version, Values* values);

// Checks --home and --seed as given and fills in `common`. Returns "" or
// the reason the options are refused.
std::string CheckCommonOptions(const Values& values, CommonOptions* common);

// A command line that is refused: each problem on its own line after
// "quorvane COMMAND: ", then where to read how it goes. With `json` the
// refusal is the JSON report of a build that did nothing.
int RefuseCommandLine(const std::string& command, const std::vector<std::string>& problems,
                      bool json, std::ostream& out, std::ostream& err);

// The refusal of the argument `arg` that no option of `command` (nullptr: no
// command given) takes.
std::string UnexpectedArgument(const std::string& arg, const Command* command);

// The problems of the values of `command`: an option given more than once
// that takes one value, a value that is one of the command's options (the
// value was left out), and what the command requires but was not given.
std::vector<std::string> ValueProblems(const Command* command, const Values& values);

// A problem the parser itself finds ("--main: 1 required TEXT missing"), in
// the command line's words.
std::string ParserProblem(const CLI::ParseError& e);

// Chooses the program folder for --home and sets it up when it is to be
// filled from the shipped data; notices go to `err` after `program`.
void SetUpFolder(const char* program, CommonOptions* common, std::ostream& err);

// A usage text, ending with the program folder that --home and the
// environment choose (the folder is not set up for it).
void PrintUsage(const std::string& usage, const std::string& home, std::ostream& out);

}  // namespace quorvane::cli
