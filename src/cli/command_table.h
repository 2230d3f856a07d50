#pragma once
// The commands of the command line and their options: the program's usage,
// the options that take a value, and what each command takes.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::cli {

// The usage of the program as a whole (`quorvane --help`).
extern const char* const kProgramUsage;

// An option that takes a value: what the value is, and what the option is
// for, as the messages about it say it.
struct ValueOption {
    const char* name;
    const char* value;
    const char* about;
};

// The option `name` when it takes a value, else nullptr.
const ValueOption* FindValueOption(std::string_view name);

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

// Every command but `help`, in the order the usage lists them.
const std::vector<Command>& Commands();

// The command `name`, or nullptr.
const Command* FindCommand(std::string_view name);

// The names of the commands, `help` last.
std::vector<std::string> CommandNames();

// The options every command takes, besides its own.
inline constexpr const char* kCommonOptions[] = {"--home", "--seed", "--help", "--version"};

// The usage of `command` (the program's for nullptr), with the settings keys
// after the usage of the commands that build.
std::string UsageOf(const Command* command);

}  // namespace quorvane::cli
