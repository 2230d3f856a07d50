// Bad input, end to end through the program: whatever it is fed, it exits
// with 0, 1 or 2, never changes an article, writes nothing outside its site
// folder and leaves no partial page.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>

#include "cli/command_build.h"
#include "hardening_fixture.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using testing::HardeningTest;
using testing::ProgramExit;
using testing::Quote;
using testing::ReadAll;
using testing::RunProgram;
using testing::Snapshot;
using testing::TempDir;

// Puts the whole corpus through one build. Odd content still has to become a page, and the one
// page that cannot be stored must not stop the rest.
TEST_F(HardeningTest, TheBadInputCorpusBuilds) {
    // Generated here rather than kept: a 100 MB article and a 10 MB single line.
    {
        std::ofstream big(arts_ / "huge.txt", std::ios::binary);
        const std::string line = "A line of a very large article, never important. It goes on.\r\n";
        // Stops at the first full line at or past 100 MB, which is under the 256 MB limit for a
        // file, so huge.html is expected among the pages.
        for (std::size_t written = 0; written < (100u << 20); written += line.size()) big << line;
        std::ofstream(arts_ / "one line.txt", std::ios::binary)
            << std::string(10u << 20, 'w') << ".";
    }
    // The listing must pass over it in spite of its ".txt" ending, which the check for x.html
    // confirms.
    fs::create_directory(arts_ / "x.txt");  // a folder with an article's name
    const auto articles = Snapshot(arts_);
    const auto home = Snapshot(home_);
    const ProgramExit run = RunProgram(BuildArgs());
    CheckInvariants(run, articles, home);
    EXPECT_EQ(run.status, 1) << run.out;  // the 256-byte page name cannot be a file name
    EXPECT_NE(run.out.find("File name too long"), std::string::npos) << run.out;
    const fs::path site = home_ / "output" / "template1";
    // Spaces in an article's name become hyphens, while quotes, '#', '%' and '?' stay. The last
    // name is split into several literals because a hex escape takes every hex digit that follows:
    // "\xAF" directly before "c", or "\xB8" before "de", would be read as one longer number.
    for (const char* page : {"binary.html", "invalid-utf-8.html", "utf-16-with-bom.html",
                             "empty.html", "say-\"hi\".html", "#1-50%-off?.html",
                             ".html" /* ".hidden start.txt" has an empty stem */, "huge.html",
                             "one-line.html", "deep-spintax.html",
                             "caf\xC3\xA9-\xC3\xBCn\xC3\xAF"
                             "c\xC3\xB8"
                             "de.html"}) {
        EXPECT_TRUE(fs::exists(site / page)) << page;
    }
    EXPECT_FALSE(fs::exists(site / "x.html"));
    // Shows that the UTF-16 text was converted and not copied byte by byte, and that its line
    // break became "<br><br>" and a line feed.
    EXPECT_NE(ReadAll(site / "utf-16-with-bom.html").find("UTF-16 article<br><br>\nWith a BOM."),
              std::string::npos);
}

TEST_F(HardeningTest, DemoWithTheCorpusAmongTheDemoArticles) {
    fs::copy(fs::path(QUORVANE_SOURCE_DIR) / "data" / "apparticles", home_ / "apparticles");
    fs::copy(arts_, home_ / "apparticles");
    const auto articles = Snapshot(arts_);
    // Taken after both copies, so it covers the articles the demo reads from home_; the command
    // line does not name arts_ at all.
    const auto home = Snapshot(home_);
    const ProgramExit run = RunProgram("demo --json --seed 5 --home " + Quote(home_));
    CheckInvariants(run, articles, home);
    EXPECT_EQ(run.status, 1) << run.out;  // the 256-byte page name again
    // One page from the corpus and one from the shipped articles show that both sets were used.
    EXPECT_TRUE(fs::exists(home_ / "output" / "template1" / "binary.html"));
    EXPECT_TRUE(fs::exists(home_ / "output" / "template1" / "dangers-of-depression.html"));
}

TEST_F(HardeningTest, RewrittenBuildOfTheCorpus) {
    const auto articles = Snapshot(arts_);
    const auto home = Snapshot(home_);
    fs::copy(fs::path(QUORVANE_SOURCE_DIR) / "data" / "rwdb.txt", home_ / "rwdb.txt");
    // Taken once rwdb.txt is in place, or the copied rules would look like a file the program had
    // added.
    const auto home_with_rules = Snapshot(home_);
    const ProgramExit run = RunProgram(BuildArgs("--set rewrite_articles=true"));
    CheckInvariants(run, articles, home_with_rules);
    EXPECT_EQ(run.status, 1) << run.out;
}

// Each case puts a link at another depth of the output path, and each must be refused before a
// byte reaches the folder outside. Both the complete report and the untouched outside folder are
// checked.
TEST_F(HardeningTest, LinksThatLeadOutOfTheOutputFolderAreRefused) {
    TempDir outside;
    // The refusal names the resolved path. Only home_ is resolved, because "output" does not exist
    // yet and fs::canonical fails on a missing path.
    const fs::path real_output = fs::canonical(home_) / "output";
    const fs::path site = home_ / "output" / "template1";
    const struct {
        const char* name;
        // A function and not a ready link, because the loop clears "output" before each case and
        // would wipe links made in advance.
        std::function<fs::path()> make;  // makes the link, returns its path
        std::string target;              // where it leads; "" for "output" itself
    } cases[] = {
        {"output",
         [&] {
             fs::create_directory_symlink(outside.path(), home_ / "output");
             return home_ / "output";
         },
         outside.path().string()},
        {"site folder",
         [&] {
             fs::create_directories(home_ / "output");
             fs::create_directory_symlink(outside.path(), site);
             return site;
         },
         fs::canonical(outside.path()).string()},
        {"a folder inside",
         [&] {
             fs::create_directories(site);
             fs::create_directory_symlink(outside.path(), site / "assets");
             return site / "assets";
         },
         fs::canonical(outside.path()).string()},
        {"a page inside, relative",
         [&] {
             fs::create_directories(site / "sub");
             // A relative link counts from its own folder: five steps up from "sub" pass
             // template1, output, home and dir_ and end in the parent of dir_. The case thus needs
             // both temporary folders to be neighbours. Its target goes through weakly_canonical
             // because old.html is first written in the loop below, after this table is built.
             fs::create_symlink(
                 "../../../../../" + outside.path().filename().string() + "/old.html",
                 site / "sub" / "page.html");
             return site / "sub" / "page.html";
         },
         fs::weakly_canonical(outside / "old.html").string()},
    };
    for (const auto& c : cases) {
        // Removes a link itself and not what it points to, so clearing the last case does not
        // touch the outside folder.
        fs::remove_all(home_ / "output");
        outside.Write("old.html", "<p>not the site's</p>");
        const auto outside_before = Snapshot(outside.path());
        const fs::path link = c.make();
        const ProgramExit run = RunProgram(BuildArgs());
        EXPECT_EQ(run.status, 2) << c.name << run.out;
        // There are two refusals: "output" may not be a link at all, and its target is quoted as
        // the link holds it. Anything deeper is refused only for leading outside, with resolved
        // paths on both sides.
        const std::string problem =
            c.target == outside.path().string() && c.name == std::string("output")
                ? "'" + link.string() + "' is a symbolic link (to '" + c.target +
                      "'); the build writes only into a real folder there"
                : "'" + link.string() + "' is a symbolic link that leads outside '" +
                      real_output.string() + "' (to '" + c.target +
                      "'); the build writes only inside it";
        EXPECT_EQ(run.out, "{\"status\":\"refused\",\"title\":\"Error\",\"message\":" +
                               cli::JsonString("cannot build the site: " + problem) +
                               ",\"site\":\"\",\"pages\":[],\"failures\":[],\"warnings\":[],"
                               "\"pages_written\":0,\"pages_failed\":0,\"seconds\":0.000000}\n")
            << c.name;
        EXPECT_EQ(Snapshot(outside.path()), outside_before) << c.name;
    }
    // A link that stays inside the output folder is the user's own.
    fs::remove_all(home_ / "output");
    // The link made below points here, to a folder beside the site but still within "output", so
    // the build has to accept it.
    fs::create_directories(home_ / "output" / "shared");
    fs::create_directories(site);
    fs::create_directory_symlink(home_ / "output" / "shared", site / "shared");
    const ProgramExit inside = RunProgram(BuildArgs());
    EXPECT_EQ(inside.status, 1) << inside.out;  // the 256-byte page name, as always
    EXPECT_TRUE(fs::exists(site / "index.html"));
}

TEST_F(HardeningTest, RewriteCommandOnBadRuleFilesAndLongText) {
    TempDir work;
    // The length is given because the text starts with a zero byte, at which the constructor would
    // otherwise stop and yield an empty string. 13 covers the twelve bytes and the zero that ends
    // the literal.
    std::ofstream(work / "binary.txt", std::ios::binary)
        << std::string("\x00\xff{\x01|}\r\n\x80{a|", 13);
    {
        std::ofstream many(work / "million.txt");
        for (int i = 0; i < 1000000; ++i) many << "{w" << i << "|v" << i << "}\n";
    }
    // Three words for the counter: the run of 10 MB, "w7" and the lone period. Only "w7" has a
    // rule among the million, {w7|v7}, so one replacement is expected.
    std::ofstream(work / "line.txt", std::ios::binary) << std::string(10u << 20, 'a') << " w7 .";
    const ProgramExit binary = RunProgram("rewrite --spintax --rules " + Quote(work / "binary.txt") + " " +
                                Quote(work / "line.txt"));
    // Damaged rules are no error for the command: it still ends with status 0.
    EXPECT_EQ(binary.status, 0);
    const ProgramExit run = RunProgram("rewrite --spintax --rules " + Quote(work / "million.txt") + " " +
                             Quote(work / "line.txt"));
    // The whole output: the long word unchanged, the rewritten one, then the count.
    const std::string want = std::string(10u << 20, 'a') + " {v7} .1 Replacements on 3 words.\n";
    EXPECT_EQ(run.out.size(), want.size());
    EXPECT_TRUE(run.out == want)  // not printed whole: ten megabytes
        << "the output ends with: "
        << run.out.substr(run.out.size() - std::min<std::size_t>(run.out.size(), 60));
}

}  // namespace
}  // namespace quorvane
