// The text commands, spin and rewrite, run in-process with swappable streams.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <vector>

#include "command_test_fixture.h"
#include "support/temp_dir.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using testing::Command;
using testing::Outcome;
using testing::TempDir;
using namespace std::string_literals;

// Covers --check on a sound and a broken text, a seeded spin from a file and from standard input,
// and a missing file. A broken text ends with status 1, an unreadable file with status 2.
TEST(Cli, SpinCheckAndVariant) {
    TempDir dir;
    const auto good = dir.Write("good.txt", "{a|b} {c|d|e}");
    const auto bad = dir.Write("bad.txt", "ok\n{a|b");
    // Two options times three options make the 6 variants.
    EXPECT_EQ(Command({"spin", "--check", good.string()}).out, "6 variants\n");
    const Outcome check = Command({"spin", "--check", bad.string()});
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.out, bad.string() + ": line 2, column 1: \"{\" is never closed\n");
    const Outcome one = Command({"spin", "--seed", "9", good.string()});
    // The same seed must pick the same variant whether the text comes from a file or from "-".
    EXPECT_EQ(one.out, Command({"spin", "--seed", "9", "-"}, "{a|b} {c|d|e}").out);
    // Whichever options are picked, the variant is a letter, a blank and a letter.
    EXPECT_EQ(one.out.size(), 3u);
    const Outcome missing = Command({"spin", (dir / "none.txt").string()});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "quorvane: cannot read '" + (dir / "none.txt").string() +
                               "': No such file or directory\n");
}

TEST(Cli, Rewrite) {
    TempDir dir;
    // The rule lines end in CRLF, and the expected groups below show no trace of the "\r".
    const auto rules = dir.Write("rules.txt", "{big|large|huge}\r\n{red|crimson}\r\n");
    const Outcome r =
        Command({"rewrite", "--rules", rules.string(), "--spintax", "-"}, "a big, red dog");
    EXPECT_EQ(r.status, 0);
    // The matched word is left out of its own group, so "red" leaves a group of one option. The
    // comma after "big" stays outside the braces.
    EXPECT_EQ(r.out, "a {large|huge}, {crimson} dog");
    EXPECT_EQ(r.err, "2 Replacements on 4 words.\n");
    const Outcome spun =
        Command({"rewrite", "--rules", rules.string(), "--seed", "1", "-"}, "a big, red dog");
    // The test does not fix which option seed 1 picks, so either variant of the first group
    // passes; the second group has one option.
    EXPECT_TRUE(spun.out == "a large, crimson dog" || spun.out == "a huge, crimson dog")
        << spun.out;
    // A rule file without rules is no error: the text passes through unchanged with status 0, and
    // a warning comes before the usual report.
    const auto empty = dir.Write("empty.txt", "");
    const Outcome no_rule = Command({"rewrite", "--rules", empty.string(), "-"}, "a big dog");
    EXPECT_EQ(no_rule.status, 0);
    EXPECT_EQ(no_rule.out, "a big dog");
    EXPECT_EQ(no_rule.err,
              "quorvane: the rule file '" + empty.string() +
                  "' holds no rule; no word is replaced\n0 Replacements on 3 words.\n");
}

// --keep-capitals dresses the options as the matched word is written;
// --keep-original puts the word as it stood first in its group.
TEST(Cli, RewriteKeepsCapitalsAndOriginalsTable) {
    TempDir dir;
    const auto rules = dir.Write("rules.txt", "{big|large|huge}\n{red|crimson}\n");
    // The first row is the baseline: without flags, "Big" in mid-sentence gets lower-case options.
    // "Big" against "BIG" tells a first capital from a word all in capitals, and the last two rows
    // give both flags in either order.
    const struct {
        std::vector<std::string> flags;
        const char* text;
        const char* spintax;
        const char* report;
    } cases[] = {
        {{}, "a Big dog", "a {large|huge} dog", "1 Replacements on 3 words.\n"},
        {{"--keep-original"},
         "a big dog",
         "a {big|large|huge} dog",
         "1 Replacements on 3 words.\n"},
        {{"--keep-original"},
         "a Big dog",
         "a {Big|large|huge} dog",
         "1 Replacements on 3 words.\n"},
        {{"--keep-original"},
         "a big, red dog",
         "a {big|large|huge}, {red|crimson} dog",
         "2 Replacements on 4 words.\n"},
        {{"--keep-capitals"}, "a Big dog", "a {Large|Huge} dog", "1 Replacements on 3 words.\n"},
        {{"--keep-capitals"}, "a BIG dog", "a {LARGE|HUGE} dog", "1 Replacements on 3 words.\n"},
        {{"--keep-capitals"}, "a big dog", "a {large|huge} dog", "1 Replacements on 3 words.\n"},
        {{"--keep-capitals"},
         "a Big, red dog",
         "a {Large|Huge}, {crimson} dog",
         "2 Replacements on 4 words.\n"},
        {{"--keep-capitals", "--keep-original"},
         "a Big, RED dog",
         "a {Big|Large|Huge}, {RED|CRIMSON} dog",
         "2 Replacements on 4 words.\n"},
        {{"--keep-original", "--keep-capitals"},
         "a big dog",
         "a {big|large|huge} dog",
         "1 Replacements on 3 words.\n"},
    };
    for (const auto& c : cases) {
        // The flags of the row go in after --spintax and before the "-", which stays last as the
        // input.
        std::vector<std::string> args = {"rewrite", "--rules", rules.string(), "--spintax"};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        args.push_back("-");
        const Outcome run = Command(args, c.text);
        EXPECT_EQ(run.status, 0) << c.text;
        EXPECT_EQ(run.out, c.spintax) << ::testing::PrintToString(c.flags) << " " << c.text;
        EXPECT_EQ(run.err, c.report) << c.text;
    }
}

// Without --spintax the options reach the spun variant: over many seeds,
// every variant of the dressed group turns up, and nothing else.
TEST(Cli, RewriteSpinsTheDressedGroups) {
    TempDir dir;
    const auto rules = dir.Write("rules.txt", "{big|large|huge}\n");
    // A set drops repeats, so 40 runs come down to the distinct variants.
    std::set<std::string> seen;
    for (int seed = 0; seed < 40; ++seed) {
        const Outcome run = Command({"rewrite", "--rules", rules.string(), "--keep-capitals",
                                     "--keep-original", "--seed", std::to_string(seed), "-"},
                                    "a Big dog");
        EXPECT_EQ(run.status, 0) << seed;
        seen.insert(run.out);
    }
    // Equality checks both directions: a variant that never turned up fails, and so does one that
    // is not expected, such as "a large dog" without its capital.
    EXPECT_EQ(seen, (std::set<std::string>{"a Big dog", "a Large dog", "a Huge dog"}));
}

// A long text is rewritten and spun a piece at a time: its variant is the
// spin of its whole spintax with the same seed. Rule lines that open more
// braces than they close (or the reverse) make groups whose "}" closes a "{"
// of another piece, left open by the text or by another group: their
// spintax is spun whole.
TEST(Cli, ALongTextSpinsAsItsWholeSpintax) {
    TempDir dir;
    const auto rules = dir.Write("rules.txt", "{big|large|huge}\n{dog|hound|pooch}\n");
    // The first line opens two braces and closes one; the second opens one and closes two. Neither
    // balances alone, but together they do.
    const auto open = dir.Write("open.txt", "{big|large|{huge}\n{red|crimson}}\n");
    // Lines of 39 bytes are added until the text reaches 768 KiB, 786432 bytes.
    std::string lines;
    while (lines.size() < 3 * 256 * 1024) lines += "A big dog, a Big dog: the big dog ran.\n";
    // 300 KiB without a blank or a newline, to put a long distance between an open brace and the
    // one that closes it.
    const std::string filler(300 * 1024, 'x');
    // In order: balanced rules on a plain text, a brace left open by the text itself, a group
    // closed far below by another group, and a brace of the text closed by a group after two
    // fillers.
    const struct {
        fs::path rules;
        std::string text;
    } cases[] = {
        {rules, lines},
        {rules, "a {big dog,\n" + lines},
        {open, lines + filler + "\na red dog\n"},
        {open, "a {x,\n" + filler + "\n" + filler + "\na red dog\n"},
    };
    for (const auto& c : cases) {
        const Outcome spintax =
            Command({"rewrite", "--rules", c.rules.string(), "--spintax", "-"}, c.text);
        // Without a good spintax there is nothing to compare with, so the test stops here.
        ASSERT_EQ(spintax.status, 0);
        for (const char* seed : {"1", "2"}) {
            const Outcome spun =
                Command({"rewrite", "--rules", c.rules.string(), "--seed", seed, "-"}, c.text);
            EXPECT_EQ(spun.err, spintax.err);
            // The reference: the printed spintax goes through the spin command in one go with the
            // same seed.
            const Outcome whole = Command({"spin", "--seed", seed, "-"}, spintax.out);
            // Sizes first, then equality as a bare truth value: EXPECT_EQ on the strings would
            // print hundreds of kilobytes on a failure.
            ASSERT_EQ(spun.out.size(), whole.out.size()) << c.rules << " seed " << seed;
            EXPECT_TRUE(spun.out == whole.out) << c.rules << " seed " << seed;
        }
    }
}

TEST(Cli, RewriteIgnoresRuleLinesHoldingANulAndSaysHowMany) {
    TempDir dir;
    // The `s` suffix keeps the bytes after each \0; as a plain C string the rules would end at
    // "lar".
    const auto rules = dir.Write("rules.txt", "{big|lar\0ge}\n{red|crim\0son}\n{dog|hound}\n"s);
    const Outcome r =
        Command({"rewrite", "--rules", rules.string(), "--spintax", "-"}, "a big red dog.");
    EXPECT_EQ(r.status, 0);
    // "big" and "red" stay because their lines are dropped whole, not cut at the NUL; the third
    // line still counts and makes the one replacement.
    EXPECT_EQ(r.out, "a big red {hound}.");
    EXPECT_EQ(r.err, "quorvane: 2 lines of the rule file '" + rules.string() +
                         "' hold a NUL byte and are ignored\n1 Replacements on 4 words.\n");
}

// Four ways in which a rule path cannot be read, each with its own reason in the message, status 2
// and nothing on standard output.
TEST(Cli, RewriteRefusesARuleFileItCannotRead) {
    TempDir dir;
    const auto file = dir.Write("plain.txt", "{big|large}");
    fs::create_directory(dir / "folder");
    const fs::path fifo = dir / "fifo";
    // No process writes to this pipe, so a plain blocking open for reading would wait forever and
    // hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        fs::path rules;
        std::string reason;
    } cases[] = {
        {dir / "none.txt", "No such file or directory"},
        {dir / "folder", "is a folder, not a file"},
        {fifo, "is a pipe (FIFO), not a regular file"},
        {file / "below", "Not a directory"},
    };
    for (const auto& c : cases) {
        const Outcome run = Command({"rewrite", "--rules", c.rules.string(), "-"}, "a big dog");
        EXPECT_EQ(run.status, 2) << c.rules;
        EXPECT_EQ(run.out, "") << c.rules;
        EXPECT_EQ(run.err, "quorvane: cannot read the rule file '" + c.rules.string() +
                               "': " + c.reason + "\n");
    }
}

// A large input file is read while the rules load: the output is the same
// as from standard input, and a rule file that cannot be used still refuses
// the command first, whatever the input.
TEST(Cli, ALargeInputFileReadBesideTheRules) {
    TempDir dir;
    const auto rules = dir.Write("rules.txt", "{big|large|huge}\n{dog|hound|pooch}\n");
    std::string lines;
    while (lines.size() < 1200 * 1024) lines += "A big dog, a Big dog: the big dog ran.\n";
    const auto large = dir.Write("large.txt", lines);
    const fs::path too_large = dir / "too-large.txt";
    // Creates the empty file and closes it at once, because resize_file needs an existing one.
    std::ofstream(too_large).close();
    // One byte over the limit, 268435457 bytes, set by length alone so that the test need not
    // write them.
    fs::resize_file(too_large, (std::uintmax_t{256} << 20) + 1);
    const fs::path no_rules = dir / "none.txt";
    const std::vector<std::string> flag_sets[] = {{"--spintax"}, {"--seed", "1"}};
    for (const auto& flags : flag_sets) {
        std::vector<std::string> from_file = {"rewrite", "--rules", rules.string()};
        from_file.insert(from_file.end(), flags.begin(), flags.end());
        // Copied before the input is added, so the two command lines differ in their last argument
        // alone.
        std::vector<std::string> from_input = from_file;
        from_file.push_back(large.string());
        from_input.push_back("-");
        const Outcome file = Command(from_file, "");
        const Outcome input = Command(from_input, lines);
        EXPECT_EQ(file.status, 0) << flags[0];
        EXPECT_EQ(file.err, input.err) << flags[0];
        ASSERT_EQ(file.out.size(), input.out.size()) << flags[0];
        EXPECT_TRUE(file.out == input.out) << flags[0];
    }
    // The second row has both faults and expects the message about the rules; the third has good
    // rules, so the size of the input is reported.
    const struct {
        fs::path rules;
        fs::path input;
        std::string err;
    } refusals[] = {
        {no_rules, large,
         "quorvane: cannot read the rule file '" + no_rules.string() +
             "': No such file or directory\n"},
        {no_rules, too_large,
         "quorvane: cannot read the rule file '" + no_rules.string() +
             "': No such file or directory\n"},
        {rules, too_large,
         "quorvane: cannot read '" + too_large.string() +
             "': is larger than 256 MB, the largest file read\n"},
    };
    for (const auto& c : refusals) {
        const Outcome run =
            Command({"rewrite", "--rules", c.rules.string(), c.input.string()}, "");
        EXPECT_EQ(run.status, 2) << c.rules << " " << c.input;
        EXPECT_EQ(run.out, "") << c.rules << " " << c.input;
        EXPECT_EQ(run.err, c.err) << c.rules << " " << c.input;
    }
}

}  // namespace
}  // namespace quorvane
