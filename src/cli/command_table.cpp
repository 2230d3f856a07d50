/*
 * Holds the commands and options of the command line as data, with lookups by exact name. A
 * command's entry lists its options by name only, and FindValueOption supplies the description of
 * those that take a value. The lookups return pointers into tables that are kept for the whole
 * run, or nullptr for an unknown name. UsageOf takes such a nullptr as a request for the program's
 * usage.
 */
#include "cli/command_table.h"

#include "cli/command_build.h"
#include "cli/command_suggest.h"
#include "cli/command_text.h"

namespace quorvane::cli {

// Written by hand, not built from the tables below, so a change to a command or an option has to
// be made here as well.
const char* const kProgramUsage =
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

namespace {

// Each name in a `value_options` list of Commands() has its row here, as do --home and --seed,
// which every command takes. Flags such as --json stay out: a row here is what makes an option one
// with a value.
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

}  // namespace

// Abbreviations do not match: "--out" gives nullptr, not "--output". A flag and an unknown option
// both give nullptr, so the result alone does not tell them apart.
const ValueOption* FindValueOption(std::string_view name) {
    for (const ValueOption& option : kValueOptions) {
        if (name == option.name) return &option;
    }
    return nullptr;
}

const std::vector<Command>& Commands() {
    // Made on the first call and never changed, so pointers from FindCommand stay usable. The
    // fields are given by position: an entry that stops after `file_about` keeps the defaults
    // "FILE" and 1. For `build` and `demo` the nullptr says that they read no file, although
    // `most_arguments` is still 1 there.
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

// The name "help" is not in the table, so it gives nullptr just as a misspelt command does.
const Command* FindCommand(std::string_view name) {
    for (const Command& command : Commands()) {
        if (name == command.name) return &command;
    }
    return nullptr;
}

// Adds "help" by hand after the table's names: build, demo, rewrite, spin, suggest, help.
std::vector<std::string> CommandNames() {
    std::vector<std::string> names;
    for (const Command& command : Commands()) names.emplace_back(command.name);
    names.emplace_back("help");
    return names;
}

std::string UsageOf(const Command* command) {
    if (command == nullptr) return kProgramUsage;
    std::string usage = command->usage;
    const std::string_view name = command->name;
    // Compared through a string_view because `==` on two char pointers would compare addresses,
    // not text. The settings are added to a copy, so the shared usage text stays as it is.
    if (name == "build" || name == "demo") usage += SettingsHelp();
    return usage;
}

}  // namespace quorvane::cli
