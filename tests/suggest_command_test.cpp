// The `suggest` command, run in-process with swappable streams, on a small
// suggestion file in the program folder.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/command_suggest.h"
#include "cli/commands.h"
#include "support/temp_dir.h"

namespace quorvane {
namespace {

using testing::TempDir;

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Runs one command line in this process. argv points into the strings of args, so the program name
// is inserted first and args must not change afterwards.
Outcome Suggest(std::vector<std::string> args) {
    args.insert(args.begin(), "quorvane");
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    std::istringstream in;
    std::ostringstream out, err;
    const int status = cli::RunCommandLine(static_cast<int>(argv.size()), argv.data(), in, out, err);
    return {status, out.str(), err.str()};
}

// The scores under [suggestions] set the order when no context is given. The one pair under
// [bigrams] is there for the context case: of the candidates for "big", only "great" is paired
// with "deal".
constexpr const char* kTable =
    "[suggestions]\n"
    "big: large 0.80, great 0.60, huge 0.55\n"
    "look for: seek 0.75, search for 0.60\n"
    "[counts]\n"
    "=tokens 1000000\n"
    "large 500\ngreat 600\nhuge 100\ndeal 200\n"
    "[bigrams]\n"
    "great deal 80\n";

class SuggestCommand : public ::testing::Test {
protected:
    SuggestCommand() {
        home_.Write("suggest.txt", kTable);
        // Serves as the rule base. It holds "large" and "huge" but not "great", so an output shows
        // marked and unmarked candidates side by side.
        home_.Write("rwdb.txt", "{large|huge}\n");
    }
    std::string home() const { return home_.path().string(); }
    TempDir home_;
};

// The cases pin down the exact output. A capital in the word carries over to the candidates, and
// two arguments "look" "for" mean the same phrase as one "look for". With the context, "great"
// alone remains and its score goes from 0.60 to 0.69. A word without candidates exits with 1, and
// with --json it still prints an object with an empty list.
TEST_F(SuggestCommand, PrintsCandidatesBestFirst) {
    struct {
        std::vector<std::string> args;
        int status;
        const char* out;
        const char* err;
    } cases[] = {
        {{"big"}, 0, "large 0.80 (rule base)\ngreat 0.60\nhuge 0.55 (rule base)\n", ""},
        {{"Big"}, 0, "Large 0.80 (rule base)\nGreat 0.60\nHuge 0.55 (rule base)\n", ""},
        {{"big", "--context", "It was a big deal."}, 0, "great 0.69\n", ""},
        {{"look", "for"}, 0, "seek 0.75\nsearch for 0.60\n", ""},
        {{"look for", "--json"}, 0,
         "{\"word\":\"look for\",\"context\":\"\",\"suggestions\":[{\"text\":\"seek\",\"score\":0.75,"
         "\"rule_base\":false},{\"text\":\"search for\",\"score\":0.60,\"rule_base\":false}]}\n",
         ""},
        {{"dog"}, 1, "", "quorvane: No suggestions for 'dog'.\n"},
        {{"42", "--json"}, 1, "{\"word\":\"42\",\"context\":\"\",\"suggestions\":[]}\n",
         "quorvane: No suggestions for '42'.\n"},
    };
    for (const auto& c : cases) {
        // The option for the program folder belongs before the command name, the word and its own
        // options after it.
        std::vector<std::string> args = {"--home", home(), "suggest"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome run = Suggest(args);
        EXPECT_EQ(run.status, c.status) << c.args[0];
        EXPECT_EQ(run.out, c.out) << c.args[0];
        EXPECT_EQ(run.err, c.err) << c.args[0];
    }
}

TEST_F(SuggestCommand, FilesThatCannotBeRead) {
    // This file is never written. Naming it in an option is an error with status 2, whereas a rule
    // file absent from its default place is accepted at the end of this test.
    const std::string none = (home_ / "none.txt").string();
    const Outcome no_table = Suggest({"--home", home(), "suggest", "--suggestions", none, "big"});
    EXPECT_EQ(no_table.status, 2);
    EXPECT_EQ(no_table.err, "quorvane: cannot read suggestions '" + none + "': No such file or directory\n");
    const Outcome no_rules = Suggest({"--home", home(), "suggest", "--rules", none, "big"});
    EXPECT_EQ(no_rules.status, 2);
    EXPECT_EQ(no_rules.err,
              "quorvane: cannot read the rule file '" + none + "': No such file or directory\n");
    const std::string bad = home_.Write("bad.txt", "[suggestions]\nbig large\n").string();
    const Outcome bad_table = Suggest({"--home", home(), "suggest", "--suggestions", bad, "big"});
    EXPECT_EQ(bad_table.status, 2);
    EXPECT_EQ(bad_table.err, "quorvane: suggestions '" + bad +
                                 "' line 2: expected 'word: candidate score, ...'\n");
    // Without a rule base in the program folder nothing is marked.
    TempDir bare;
    bare.Write("suggest.txt", kTable);
    const Outcome unmarked = Suggest({"--home", bare.path().string(), "suggest", "big"});
    EXPECT_EQ(unmarked.status, 0);
    EXPECT_EQ(unmarked.out, "large 0.80\ngreat 0.60\nhuge 0.55\n");
}

// A word that names a command is the word to look up, not a command.
TEST_F(SuggestCommand, AWordThatNamesACommandIsLookedUp) {
    for (const char* word : {"help", "spin", "build"}) {
        const Outcome named = Suggest({"--home", home(), "suggest", word});
        // Status 2 would mean that the arguments were rejected. A word without suggestions may end
        // with 1, so the check does not ask for 0.
        EXPECT_NE(named.status, 2) << word << ": " << named.err;
        EXPECT_EQ(named.err.find("command"), std::string::npos) << word << ": " << named.err;
    }
}

TEST_F(SuggestCommand, HelpAndUsage) {
    const Outcome help = Suggest({"--home", home(), "suggest", "--help"});
    EXPECT_EQ(help.status, 0);
    // The usage text comes from the constant of the command itself, so editing it does not break
    // this test; only the line with the program folder is fixed here.
    EXPECT_EQ(help.out, std::string(cli::kSuggestUsage) + "\nProgram folder: " + home() + "\n");
    const Outcome missing = Suggest({"--home", home(), "suggest"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err,
              "quorvane suggest: WORD is required (a word, or a phrase of up to four words)\n"
              "Run 'quorvane suggest --help' for its options.\n");
    // Four words are the limit for a phrase, so "a" to "d" are taken and the fifth argument is the
    // one the message names.
    const Outcome five = Suggest({"--home", home(), "suggest", "a", "b", "c", "d", "e"});
    EXPECT_EQ(five.status, 2);
    EXPECT_EQ(five.err,
              "quorvane suggest: unexpected argument 'e'\n"
              "Run 'quorvane suggest --help' for its options.\n");
}

}  // namespace
}  // namespace quorvane
