// The command line as a whole, run in-process with swappable streams: help
// and version, the options every command takes, command lines refused in
// their own words, and the program folder in use.

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "cli/command_build.h"
#include "cli/command_text.h"
#include "cli/command_words.h"
#include "cli/commands.h"
#include "command_test_fixture.h"
#include "kit/program_folder.h"
#include "kit/version.h"
#include "support/program_file.h"
#include "support/site_files.h"
#include "support/temp_dir.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using testing::Command;
using testing::HomeTest;
using testing::kTheSettings;
using testing::Names;
using testing::Outcome;
using testing::ProgramFile;
using testing::ReadAll;
using testing::TempDir;
using testing::WithoutSeconds;

// Many tests compare whole messages through this helper. If it replaced too much, it would hide
// real differences in them, so the inputs hold a second number that must stay.
TEST(Cli, WithoutSecondsReplacesOnlyTheSecondsValue) {
    // The "1.5" belongs to another key and is left alone; the value after "seconds" goes, up to
    // the closing brace.
    EXPECT_EQ(WithoutSeconds("{\"site\":\"1.5\",\"seconds\":12.034567}\n"),
              "{\"site\":\"1.5\",\"seconds\":SECONDS}\n");
    // A time of zero, with no newline at the end, is replaced like any other.
    EXPECT_EQ(WithoutSeconds("{\"seconds\":0.000000}"), "{\"seconds\":SECONDS}");
    // In the plain message the time is known by the words around it. The "1.5 s" on the next line
    // looks like a time but does not end a "built" line, so it stays.
    EXPECT_EQ(WithoutSeconds("quorvane: built 12 pages in 0.004 s\n1.5 s"),
              "quorvane: built 12 pages in SECONDS s\n1.5 s");
}

TEST(Cli, VersionAndHelp) {
    // The number is written out here, so this line has to change with each new version; the later
    // test on --version builds its text from kVersion instead.
    EXPECT_EQ(Command({"--version"}).out, "Quorvane 1.0.18\n");
    const Outcome help = Command({"--help"});
    EXPECT_EQ(help.status, 0);
    // A sample of commands and common options, looked for anywhere in the text, so the help can be
    // reworded freely around them.
    for (const char* command : {"quorvane build", "quorvane demo", "quorvane rewrite",
                                "quorvane spin", "--home DIR", "--seed N", "--json"}) {
        EXPECT_NE(help.out.find(command), std::string::npos) << command;
    }
    // An unknown command is a refusal, with status 2; its wording is checked in the table of
    // mistakes below.
    const Outcome bad = Command({"frobnicate"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(Command({}).status, -1);  // no command: the window program
}

// The other tests call the command line as a function. This one starts the real program, to show
// that its main function hands the status on to the shell.
TEST(Cli, TheProgramItselfExitsWithTheStatus) {
    const std::string bin = ProgramFile();
    // std::system gives back a wait status, not the exit code, so WEXITSTATUS has to take the code
    // out of it. On Linux an exit code of 2 arrives here as 512.
    const int status = std::system((bin + " --version > /dev/null").c_str());
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // All the required options are there, so the parser has nothing to object to. The refusal
    // comes from what they name, and its message is thrown away.
    const int bad =
        std::system((bin + " build --articles /nonexistent --main a "
                           "--featured b --featured c --featured d --featured e 2>/dev/null")
                        .c_str());
    EXPECT_EQ(WEXITSTATUS(bad), 2);
}

// The expected text is built from the constants the program itself uses, which shows that each
// spelling reaches the right help. The first line is written out by hand as well, to catch a
// constant that holds the wrong text.
TEST(Cli, EachCommandHasItsOwnHelp) {
    const std::string kBuildHelp = cli::kBuildUsage + cli::SettingsHelp();
    const std::string kDemoHelp = cli::kDemoUsage + cli::SettingsHelp();
    const std::string help = Command({"--help"}).out;
    // The cut below relies on this heading. Stopping here gives a clear failure instead of a
    // confusing one in the table.
    ASSERT_NE(help.find("\nProgram folder: "), std::string::npos);
    // The general help is taken from the output of --help, up to the line that names the program
    // folder. The rows for "help" and "help help" thus check that these print the same text as
    // --help.
    const std::string kUsage = help.substr(0, help.find("\nProgram folder: "));
    const struct {
        std::vector<std::string> args;
        std::string usage;
        const char* first_line;
    } cases[] = {
        {{"build", "--help"}, kBuildHelp, "Usage: quorvane build [options] --articles DIR"},
        {{"build", "-h"}, kBuildHelp, "Usage: quorvane build [options] --articles DIR"},
        {{"help", "build"}, kBuildHelp, "Usage: quorvane build [options] --articles DIR"},
        {{"demo", "--help"}, kDemoHelp, "Usage: quorvane demo [options]\n"},
        {{"help", "demo"}, kDemoHelp, "Usage: quorvane demo [options]\n"},
        {{"help", "rewrite"}, cli::kRewriteUsage, "Usage: quorvane rewrite [options] FILE\n"},
        {{"help", "spin"}, cli::kSpinUsage, "Usage: quorvane spin [options] FILE\n"},
        {{"help"}, kUsage, "Quorvane turns a folder"},
        {{"help", "help"}, kUsage, "Quorvane turns a folder"},
        {{"rewrite", "--help"}, cli::kRewriteUsage, "Usage: quorvane rewrite [options] FILE\n"},
        {{"spin", "--help"}, cli::kSpinUsage, "Usage: quorvane spin [options] FILE\n"},
        {{"--home", "/x", "spin", "-h"}, cli::kSpinUsage, "Usage: quorvane spin [options] FILE\n"},
    };
    // The rows cover --help, -h and the help command, and one with an option in front of the
    // command name.
    for (const auto& c : cases) {
        const Outcome run = Command(c.args);
        EXPECT_EQ(run.status, 0) << c.args[0];
        // Every usage ends with the program folder in use.
        const std::string folder =
            c.args[0] == "--home" ? c.args[1] : kit::ProgramFolder("").string();
        // For the row that starts with --home the folder must be the one given, here /x. It is
        // printed as given and need not exist, because help does not use it.
        EXPECT_EQ(run.out, c.usage + "\nProgram folder: " + folder + "\n") << c.args[0];
        // Position 0 makes this a test of how the text begins, not of whether it occurs somewhere.
        EXPECT_EQ(run.out.rfind(c.first_line, 0), 0u) << c.args[0];
        EXPECT_EQ(run.err, "") << c.args[0];
    }
    // The settings keys are named in the help of the commands that build.
    EXPECT_EQ(cli::SettingsHelp(),
              "\nSettings, for --set KEY=VALUE (plain text) or KEY = \"VALUE\" in the --config "
              "file:\n"
              "  site_name, site_headline, site_description, footer_text,\n"
              "  featured_articles_text, read_more_text, more_articles_text, ad_title,\n"
              "  ad_description, button_text, button_url, video_id, variation, background,\n"
              "  optin_code, site_url, rewrite_articles, keep_capitals, keep_original\n"
              "  variation names a template (1 for template1/, 2 for template2/, ...); background\n"
              "  a file in <home>/appimages or a path; site_url the site's address, http:// or\n"
              "  https:// (empty: no sitemap.xml, robots.txt or canonical links);\n"
              "  rewrite_articles, keep_capitals and keep_original are true or false.\n");
}

// Both options are checked even when no command follows: the rows that hold nothing but an empty
// --home or the seed "abc" are refused too, instead of going on to the window program.
TEST(Cli, HomeAndSeedMustBeUsable) {
    TempDir dir;
    const std::string file = dir.Write("s.txt", "{a|b}").string();
    // The limit is 2^64 - 1, the largest value of an unsigned 64-bit number. The message ends in
    // an open quote, and each row adds the refused text and the closing quote.
    const std::string whole =
        "quorvane: --seed must be a whole number from 0 to 18446744073709551615, not '";
    // "-1", "+1" and " 1" are forms that strtoull would accept, so the seed has to be checked more
    // strictly than that. The value ending in 615 is the largest allowed and the one ending in 616
    // is one too many; it must be refused, not wrapped round to 0. Leading zeros are fine and do
    // not mean octal.
    const struct {
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        {{"--home", "", "spin", file}, 2, "quorvane: --home needs a folder, not an empty text\n"},
        {{"--home", ""}, 2, "quorvane: --home needs a folder, not an empty text\n"},
        {{"--seed", "-1", "spin", file}, 2, whole + "-1'\n"},
        {{"--seed", "1.5", "spin", file}, 2, whole + "1.5'\n"},
        {{"--seed", "+1", "spin", file}, 2, whole + "+1'\n"},
        {{"--seed", " 1", "spin", file}, 2, whole + " 1'\n"},
        {{"--seed", "0x10", "spin", file}, 2, whole + "0x10'\n"},
        {{"--seed", "", "spin", file}, 2, whole + "'\n"},
        {{"--seed", "18446744073709551616", "spin", file}, 2, whole + "18446744073709551616'\n"},
        {{"--seed", "99999999999999999999999", "spin", file},
         2,
         whole + "99999999999999999999999'\n"},
        {{"--seed", "abc"}, 2, whole + "abc'\n"},
        {{"--seed", "18446744073709551615", "spin", file}, 0, ""},
        {{"--seed", "0", "spin", file}, 0, ""},
        {{"--seed", "007", "spin", file}, 0, ""},
    };
    for (const auto& c : cases) {
        const Outcome run = Command(c.args);
        // In every row args[1] is the value under test, which makes it a useful label.
        EXPECT_EQ(run.status, c.status) << c.args[1];
        // Accepted seeds expect an empty text, so a warning would fail them as well.
        EXPECT_EQ(run.err, c.err) << c.args[1];
    }
}

// A stream buffer whose reads fail as reading a folder does.
struct FailingInput : std::streambuf {
    // Throws instead of returning end of file, which would look like an empty input read to its
    // end. EISDIR supplies the words "Is a directory" that the test below looks for.
    int_type underflow() override { throw std::system_error(EISDIR, std::generic_category()); }
};

// A stream buffer that accepts nothing.
struct FailingOutput : std::streambuf {
    // The buffer has no room of its own, so each character written lands here, and eof tells the
    // stream that the write failed.
    int_type overflow(int_type) override { return traits_type::eof(); }
};

// A failed read means the command could not start its work, status 2. A failed write means the
// work was done but its result was lost, status 1. Both are tried on the same three commands.
TEST(Cli, ReadAndWriteFailuresAreReported) {
    TempDir dir;
    const std::string file = dir.Write("s.txt", "{a|b} c").string();
    const std::string rules = dir.Write("rules.txt", "{c|d}\n").string();
    // Only the first list is spelled out as a vector. The loop takes its element type from it,
    // since bare braces have no type, and the other lists are then converted.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"spin", "-"},
                                                 {"spin", "--check", "-"},
                                                 {"rewrite", "--rules", rules, "-"}}) {
        // Made anew for each run, so no state from one command can reach the next.
        FailingInput input;
        const Outcome run = Command(args, "", &input);
        EXPECT_EQ(run.status, 2) << args[1];
        EXPECT_EQ(run.out, "") << args[1];
        // The first 52 characters are exactly this text, up to the end of "directory". Whatever
        // the program adds after the reason is left open.
        EXPECT_EQ(run.err.substr(0, 52), "quorvane: cannot read standard input: Is a directory")
            << args[1];
    }
    // The same commands with a file in place of "-", so that reading works and the output is the
    // one thing that can fail.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"spin", file},
                                                 {"spin", "--check", file},
                                                 {"rewrite", "--rules", rules, file}}) {
        FailingOutput output;
        const Outcome run = Command(args, "", nullptr, &output);
        EXPECT_EQ(run.status, 1) << args[1];
        // Looked for inside the text, not compared with all of it, because a command may have
        // other things to say on standard error.
        EXPECT_NE(run.err.find("quorvane: cannot write the output: the output stream failed\n"),
                  std::string::npos)
            << args[1] << run.err;
    }
}

// These helpers carry the "did you mean" hints and the wording of messages. The table of mistakes
// below relies on their results.
TEST(Cli, NearestWordsAndMessageLines) {
    const struct {
        const char* a;
        const char* b;
        std::size_t distance;
    } distances[] = {
        {"build", "build", 0}, {"buidl", "build", 1},  {"biuld", "build", 1},
        {"buld", "build", 1},  {"buiild", "build", 1}, {"bxild", "build", 1},
        {"", "demo", 4},       {"spin", "demo", 4},    {"--artciles", "--articles", 1},
    };
    for (const auto& d : distances) {
        // Two neighbouring letters that changed places count as one edit, not two: "buidl" is 1
        // away from "build". A lost, an added and a wrong letter also cost 1 each. Against an
        // empty word the distance is the length of the other, 4 for "demo".
        EXPECT_EQ(cli::EditDistance(d.a, d.b), d.distance) << d.a << " " << d.b;
        // Both directions are checked, since the order of the two words must make no difference.
        EXPECT_EQ(cli::EditDistance(d.b, d.a), d.distance) << d.b << " " << d.a;
    }
    const std::vector<std::string> commands = {"build", "demo", "rewrite", "spin", "help"};
    // Five typing slips, each one edit away from its command. The two calls after them return an
    // empty text, which means that there is no suggestion.
    EXPECT_EQ(cli::NearestWord("buidl", commands), "build");
    EXPECT_EQ(cli::NearestWord("dmeo", commands), "demo");
    EXPECT_EQ(cli::NearestWord("rewirte", commands), "rewrite");
    EXPECT_EQ(cli::NearestWord("spn", commands), "spin");
    EXPECT_EQ(cli::NearestWord("hepl", commands), "help");
    EXPECT_EQ(cli::NearestWord("x", commands), "");       // one letter is no word
    EXPECT_EQ(cli::NearestWord("deploy", commands), "");  // too far from every command
    // A sentence that stands alone starts with a capital, but after "quorvane: " it goes on in
    // lower case. "UTF-8" has to keep its capitals, and a text that starts with a quote has no
    // letter to change.
    EXPECT_EQ(cli::AsMessageLine("Cannot build the site"), "cannot build the site");
    EXPECT_EQ(cli::AsMessageLine("UTF-8 is needed"), "UTF-8 is needed");
    EXPECT_EQ(cli::AsMessageLine("'x' is missing"), "'x' is missing");
    // The word is chosen by the number: exactly 1 takes the first form, 2 the second.
    EXPECT_EQ(cli::Counted(1, "step", "steps"), "1 step");
    EXPECT_EQ(cli::Counted(2, "step", "steps"), "2 steps");
}

// Command lines the parser or the checks refuse: standard output stays
// empty, standard error says every problem in the command line's own words
// and where to read more; nothing is built.
TEST_F(HomeTest, CommandLineMistakesTable) {
    // A real article in a real folder, so that rows which name them are refused for their mistakes
    // and not for a file that cannot be found.
    dir_.Write("arts/a.txt", "A.");
    const std::string arts = (dir_ / "arts").string();
    const std::string home = home_.string();
    // The closing hint depends on how far the parser got: with a known command it points to that
    // command's help, otherwise to the list of commands.
    const std::string build_help = "Run 'quorvane build --help' for its options.\n";
    const std::string commands_help = "Run 'quorvane --help' for the commands.\n";
    const std::string main_required =
        "quorvane build: --main NAME is required (the main article: a file name in the article "
        "folder, or a path)\n";
    const std::string featured_required =
        "quorvane build: --featured NAME is required four times (featured articles 1 to 4, in "
        "order)\n";
    // One slip can bring several lines. With "--artciles DIR" the option is unknown, its folder is
    // left over as an unexpected argument, and --articles still counts as not given. An option
    // that lacks its value gets one line and is not reported as missing as well. The last three
    // rows pass the parser and fail later, so they have no "Run ..." hint.
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"buidl"}, "quorvane: 'buidl' is not a command; did you mean 'build'?\n" + commands_help},
        {{"dmeo", "--home", home},
         "quorvane: 'dmeo' is not a command; did you mean 'demo'?\n" + commands_help},
        {{"frobnicate"},
         "quorvane: 'frobnicate' is not a command; the commands are build, demo, rewrite, spin, "
         "suggest, help\n" +
             commands_help},
        {{"help", "buidl"},
         "quorvane: 'buidl' is not a command; did you mean 'build'?\n" + commands_help},
        {{"help", "build", "demo"}, "quorvane: help takes one command, not 2\n" + commands_help},
        {{"--json"}, "quorvane: unknown option '--json'\n" + commands_help},
        {{"build"},
         "quorvane build: --articles DIR is required (the folder of your articles)\n" +
             main_required + featured_required + build_help},
        {{"build", "--home", home, "--artciles", arts},
         "quorvane build: unknown option '--artciles'; did you mean '--articles'?\n"
         "quorvane build: unexpected argument '" +
             arts +
             "'\nquorvane build: --articles DIR is required (the folder of your articles)\n" +
             main_required + featured_required + build_help},
        {{"build", "--articles", arts, "--main", "--json"},
         "quorvane build: --main needs its NAME (the main article: a file name in the article "
         "folder, or a path), not the option '--json'\n" +
             featured_required + build_help},
        {{"build", "--articles"},
         "quorvane build: --articles needs its DIR (the folder of your articles)\n" + build_help},
        {{"build", "--articles", arts, "--articles", arts, "--main", "a.txt", "--featured", "a.txt",
          "--featured", "a.txt", "--featured", "a.txt", "--featured", "a.txt", "--seed", "1",
          "--seed", "2"},
         "quorvane build: --seed is given 2 times; give it once\n"
         "quorvane build: --articles is given 2 times; give it once\n" +
             build_help},
        {{"build", "--articles", arts, "--main", "a.txt", "--featured", "a.txt", "a.txt"},
         "quorvane build: unexpected argument 'a.txt'\nquorvane build: --featured is given 1 "
         "times; it is required four times (featured articles 1 to 4, in order)\n" +
             build_help},
        {{"demo", "--home", home, "--outptu", "x"},
         "quorvane demo: unknown option '--outptu'; did you mean '--output'?\n"
         "quorvane demo: unexpected argument 'x'\n"
         "Run 'quorvane demo --help' for its options.\n"},
        {{"spin"},
         "quorvane spin: FILE is required (the spintax text; - reads standard input)\n"
         "Run 'quorvane spin --help' for its options.\n"},
        {{"spin", "a.txt", "b.txt"},
         "quorvane spin: unexpected argument 'b.txt'\nRun 'quorvane spin --help' for its "
         "options.\n"},
        {{"rewrite", "--spintx", "-"},
         "quorvane rewrite: unknown option '--spintx'; did you mean '--spintax'?\n"
         "Run 'quorvane rewrite --help' for its options.\n"},
        {{"demo", "--home", home, "--set", "variation=9"},
         "quorvane: cannot build the site: cannot read template '" +
             (home_ / "template9" / "index.html").string() + "': No such file or directory\n"},
        {{"demo", "--home", home, "--set", "colour=red"},
         "quorvane: unknown setting 'colour'" + kTheSettings + "\n"},
        {{"demo", "--home", home, "--output", ""},
         "quorvane: --output needs a folder, not an empty text\n"},
    };
    for (const auto& c : cases) {
        const Outcome run = Command(c.args);
        // The leading "::" is needed: inside this namespace a plain "testing" means the project's
        // own quorvane::testing, not GoogleTest. The whole command line serves as the label, since
        // several rows share their first words.
        const std::string where = ::testing::PrintToString(c.args);
        EXPECT_EQ(run.status, 2) << where;
        EXPECT_EQ(run.out, "") << where;
        // Compared as a whole, so the number of lines and their order count too.
        EXPECT_EQ(run.err, c.err) << where;
    }
    // Covers all rows at once. The row with variation=9 matters here, since it is refused in the
    // build step itself and still may not leave an output folder behind.
    EXPECT_FALSE(fs::exists(home_ / "output"));
}

// --version and help answer on standard output whatever else the command
// line holds, and never build.
TEST_F(HomeTest, VersionAndHelpGoFirst) {
    // Built from kVersion, so this test goes on working when the number changes.
    const std::string version = "Quorvane " + std::string(kit::kVersion) + "\n";
    // The flag stands before or after the command, and two of the rows are build lines without
    // their required options. Those must not be refused, because --version is answered before the
    // options are checked.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"build", "--version"},
          {"build", "--home", home_.string(), "--version", "--articles", "x"},
          {"demo", "--home", home_.string(), "--version"},
          {"spin", "--version"},
          {"--version", "rewrite"}}) {
        const Outcome run = Command(args);
        EXPECT_EQ(run.status, 0) << args[0];
        EXPECT_EQ(run.out, version) << args[0];
        EXPECT_EQ(run.err, "") << args[0];
    }
    const Outcome help = Command({"help", "build", "--home", home_.string()});
    EXPECT_EQ(help.status, 0);
    // The two ways to ask must agree to the letter, including the program folder at the end, which
    // is why both are given the same --home.
    EXPECT_EQ(help.out, Command({"build", "--help", "--home", home_.string()}).out);
    EXPECT_EQ(help.out.rfind(cli::kBuildUsage, 0), 0u);
    // Two of the command lines above are complete demo or near-complete build calls for this
    // folder, so an output folder here would mean that one of them had run.
    EXPECT_FALSE(fs::exists(home_ / "output"));
}

// --home naming a new or an empty folder fills it from the shipped data, says
// so once, and builds there.
TEST(ProgramFolder, HomeNamingANewOrEmptyFolderIsFilled) {
    TempDir dir;
    // One folder exists and is empty. The other does not exist, and neither does its parent, so
    // both levels have to be made.
    fs::create_directories(dir / "empty");
    const struct {
        fs::path home;
        // The verb in the message tells the two cases apart: "created" for a new folder, "filled"
        // for an empty one that was there.
        const char* said;
    } cases[] = {{dir / "new" / "home", "created"}, {dir / "empty", "filled"}};
    for (const auto& c : cases) {
        const Outcome first = Command({"demo", "--home", c.home.string(), "--seed", "1"});
        ASSERT_EQ(first.status, 0) << first.err;
        const fs::path site = c.home / "output" / "template1";
        EXPECT_EQ(first.out, (site / "index.html").string() + "\n");
        // The notice comes before the build message and on standard error, so standard output
        // still holds just the path of the index page.
        EXPECT_EQ(WithoutSeconds(first.err), "quorvane: " + std::string(c.said) +
                                                 " the program folder '" + c.home.string() +
                                                 "' from the shipped data\n"
                                                 "quorvane: built 12 pages in SECONDS s\n");
        // The rule file must be a true copy of the one in the source tree.
        EXPECT_EQ(ReadAll(c.home / "rwdb.txt"),
                  ReadAll(fs::path(QUORVANE_SOURCE_DIR) / "data" / "rwdb.txt"));
        // The demo was built with the first template, so finding a file of the second shows that
        // all the data was brought in and not just what this build needed.
        EXPECT_TRUE(fs::is_regular_file(c.home / "template2_novideo" / "index.html"));
        // The folder now has content, so a second run must neither fill it again nor repeat the
        // notice.
        const Outcome second = Command({"demo", "--home", c.home.string(), "--seed", "1"});
        EXPECT_EQ(second.status, 0);
        EXPECT_EQ(WithoutSeconds(second.err), "quorvane: built 12 pages in SECONDS s\n");
    }
    // A folder that holds anything is used as it is: nothing is brought in.
    dir.Write("own/notes.txt", "mine");
    // A single note is enough to make the folder count as the user's own. The demo then fails for
    // want of its articles, which is better than mixing shipped files in with the user's.
    const Outcome own = Command({"demo", "--home", (dir / "own").string()});
    EXPECT_EQ(own.status, 2);
    EXPECT_EQ(own.out, "");
    EXPECT_EQ(own.err, "quorvane: the demo needs its five articles in '" +
                           (dir / "own" / "apparticles").string() +
                           "', which cannot be read: No such file or directory; nothing was "
                           "built\n");
    // The exact set of names shows that neither shipped data nor an output folder was added.
    EXPECT_EQ(Names(dir / "own"), std::set<std::string>{"notes.txt"});
}

std::string Help(std::vector<const char*> args) {
    // The command line is read as main would get it, with the program's name first, so the first
    // real argument has to be at index 1.
    args.insert(args.begin(), "quorvane");
    std::istringstream in;
    std::ostringstream out, err;
    // Calls the command line directly with empty input and drops the status and the error text,
    // since the callers look only at the help.
    cli::RunCommandLine(static_cast<int>(args.size()), args.data(), in, out, err);
    return out.str();
}

std::string LastLine(const std::string& text) {
    // The text ends in a newline, which must not be the one found, so the search starts one
    // character before it. In "a\nb\n", of size 4, it starts at 2, finds the newline at 1 and
    // returns "b\n". With no earlier newline, npos + 1 wraps to 0 and the whole text is returned.
    const size_t start = text.rfind('\n', text.size() - 2);
    return text.substr(start + 1);
}

// Fixes the order of the three sources: --home comes first, then QUORVANE_HOME, then the folder of
// the running program. The paths used here need not exist, because help only prints them.
TEST(ProgramFolder, HelpEndsWithTheFolderInUse) {
    const char* saved = std::getenv("QUORVANE_HOME");
    // The value is copied at once, since the pointer from getenv may no longer be good after the
    // variable is changed. Later on the pointer is only compared with null.
    const std::string saved_value = saved != nullptr ? saved : "";
    ::unsetenv("QUORVANE_HOME");
    // The test program sits in the build folder, beside the shipped data.
    EXPECT_EQ(LastLine(Help({"--help"})),
              "Program folder: " + kit::ExecutableFolder().string() + "\n");
    EXPECT_EQ(LastLine(Help({"--home", "/srv/q", "--help"})), "Program folder: /srv/q\n");
    ::setenv("QUORVANE_HOME", "/env/q", 1);
    // With no --home the variable decides, for the general help and for that of a command alike.
    EXPECT_EQ(LastLine(Help({"--help"})), "Program folder: /env/q\n");
    EXPECT_EQ(LastLine(Help({"demo", "--help"})), "Program folder: /env/q\n");
    // Both are set now, and the option wins over the variable.
    EXPECT_EQ(LastLine(Help({"--home", "/srv/q", "--help"})), "Program folder: /srv/q\n");
    // The environment belongs to the whole process, so it is put back for the tests that follow. A
    // variable that was not set is removed again, not left as an empty text, which is a different
    // state.
    if (saved != nullptr)
        ::setenv("QUORVANE_HOME", saved_value.c_str(), 1);
    else
        ::unsetenv("QUORVANE_HOME");
}

}  // namespace
}  // namespace quorvane
