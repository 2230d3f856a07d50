// The window program's command line, read with the commands' option code.

#include <gtest/gtest.h>

#include <sstream>

#include "cli/command_options.h"
#include "cli/commands.h"
#include "cli/window_options.h"
#include "kit/version.h"
#include "support/temp_dir.h"

namespace quorvane::ui {
namespace {

// Runs ParseWindowOptions over a table of command lines, then over the options that only print.
// The expected statuses are -1 when the options are accepted, 2 when they are refused with a
// message on the error stream, and 0 when help or the version was the answer.
TEST(WindowOptions, AreParsedByTheCommandLineOptionCode) {
    // A program folder in use: the options choose it and nothing fills it.
    testing::TempDir dir;
    dir.Write("home/rwdb.txt", "{a|b}\n");
    const std::string home = (dir / "home").string();
    // Both texts must outlive the table, because its rows keep only the pointers that c_str()
    // gives. The two spellings, `--home DIR` and `--home=DIR`, are expected to give the same
    // folder.
    const std::string home_option = "--home=" + home;
    // A row lists the arguments without the program name. A refused row expects no seed and an
    // empty home. The seed's upper limit is tested on both sides: 18446744073709551615, the
    // largest 64-bit value, is accepted, while 18446744073709551616 is refused instead of wrapping
    // round to 0.
    const struct {
        std::vector<const char*> args;
        int status;
        std::optional<std::uint64_t> seed;
        std::string home;
        std::string err;
        // Defaulted so that most rows can leave it out; the rows that carry Qt's own options set
        // it to true.
        bool before_qt = false;
    } cases[] = {
        {{}, -1, std::nullopt, "", ""},
        {{"--seed", "7", "--home", home.c_str()}, -1, 7, home, ""},
        {{home_option.c_str(), "--seed=12"}, -1, 12, home, ""},
        {{"--seed", "x"},
         2,
         std::nullopt,
         "",
         "quorvane-gui: --seed must be a whole number from 0 to 18446744073709551615, not 'x'\n"},
        {{"--seed", "18446744073709551616"},
         2,
         std::nullopt,
         "",
         "quorvane-gui: --seed must be a whole number from 0 to 18446744073709551615, not "
         "'18446744073709551616'\n"},
        {{"--seed", "18446744073709551615"}, -1, 18446744073709551615u, "", ""},
        {{"--home", ""},
         2,
         std::nullopt,
         "",
         "quorvane-gui: --home needs a folder, not an empty text\n"},
        {{"--bogus"},
         2,
         std::nullopt,
         "",
         "quorvane-gui: unknown option '--bogus'\nUsage: quorvane-gui [--home DIR] [--seed N]\n"},
        {{"--hom", home.c_str()},
         2,
         std::nullopt,
         "",
         "quorvane-gui: unknown option '--hom'; did you mean '--home'?\nUsage: quorvane-gui "
         "[--home DIR] [--seed N]\n"},
        {{"--seed"},
         2,
         std::nullopt,
         "",
         "quorvane-gui: --seed needs its N (the seed of every random choice)\nUsage: "
         "quorvane-gui [--home DIR] [--seed N]\n"},
        // Before Qt has taken its own options out, they pass; nothing is set up yet.
        {{"-platform", "offscreen", "--seed", "3"}, -1, 3, "", "", true},
        {{"--seed", "x", "-style", "fusion"},
         2,
         std::nullopt,
         "",
         "quorvane-gui: --seed must be a whole number from 0 to 18446744073709551615, not 'x'\n",
         true},
    };
    for (const auto& c : cases) {
        // The program name takes argv[0], so the row without arguments still passes a count of 1,
        // and `--seed 7 --home DIR` passes 5. No null pointer ends the array, so the count alone
        // marks its end.
        std::vector<const char*> argv = {"quorvane-gui"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // Made anew for each row, so a seed or folder from an earlier row cannot satisfy a later
        // one.
        cli::CommonOptions options;
        std::ostringstream out;
        std::ostringstream err;
        const int status = cli::ParseWindowOptions(static_cast<int>(argv.size()), argv.data(),
                                                   &options, out, err, c.before_qt);
        // Only the first argument labels a failure, and the empty row has none to index. Several
        // rows share the label `--seed`.
        const std::string where = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(status, c.status) << where;
        EXPECT_EQ(options.seed, c.seed) << where;
        EXPECT_EQ(options.home, c.home) << where;
        EXPECT_EQ(err.str(), c.err) << where;
        EXPECT_EQ(out.str(), "") << where;
        // The folder is resolved only once Qt has started.
        EXPECT_EQ(options.program_folder.empty(), status != -1 || c.before_qt) << where;
    }
    // --help and --version answer on standard output, before and after Qt starts.
    for (const bool before_qt : {true, false}) {
        for (const char* arg : {"--help", "-h", "--version"}) {
            // The count passed below is 2, to match this array: the program name and the one
            // option.
            const char* argv[] = {"quorvane-gui", arg};
            cli::CommonOptions options;
            std::ostringstream out, err;
            EXPECT_EQ(cli::ParseWindowOptions(2, argv, &options, out, err, before_qt), 0) << arg;
            // Compared as a std::string, since == on two char pointers would compare addresses.
            // `--help` and `-h` must give the same text.
            EXPECT_EQ(out.str(), std::string(arg) == "--version"
                                     ? "Quorvane " + std::string(kit::kVersion) + "\n"
                                     : "Usage: quorvane-gui [--home DIR] [--seed N]\n"
                                       "  --home DIR   the program folder (templates, rwdb.txt, "
                                       "appimages, apparticles, output)\n"
                                       "  --seed N     seed of every random choice of the run\n"
                                       "  --version    the version\n"
                                       "  -h, --help   this text\n")
                << arg;
            EXPECT_EQ(err.str(), "") << arg;
        }
    }
}

}  // namespace
}  // namespace quorvane::ui
