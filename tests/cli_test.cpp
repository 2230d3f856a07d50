// End-to-end tests of the commands, run in-process with swappable streams.

#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "cli/command_build.h"
#include "cli/command_text.h"
#include "cli/command_words.h"
#include "cli/commands.h"
#include "kit/program_folder.h"
#include "kit/unicode.h"
#include "kit/version.h"
#include "site/staging.h"
#include "support/program_file.h"
#include "support/temp_dir.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using testing::ProgramFile;
using testing::ReadAll;
using testing::TempDir;
using namespace std::string_literals;

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

Outcome Command(std::vector<std::string> args, const std::string& input = "",
                std::streambuf* in_buffer = nullptr, std::streambuf* out_buffer = nullptr) {
    args.insert(args.begin(), "quorvane");
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    std::istringstream text_in(input);
    std::istream in(in_buffer != nullptr ? in_buffer : text_in.rdbuf());
    std::ostringstream out, err;
    if (out_buffer != nullptr) out.std::ostream::rdbuf(out_buffer);
    const int status =
        cli::RunCommandLine(static_cast<int>(argv.size()), argv.data(), in, out, err);
    return {status, out.str(), err.str()};
}

// A JSON report or a message with the time the build took (the value of
// "seconds", the "in 0.08 s" of "built 12 pages in 0.08 s") replaced by the
// token SECONDS, so that the rest can be compared whole.
std::string WithoutSeconds(const std::string& json) {
    static const std::regex seconds(R"re("seconds":[0-9]+\.[0-9]+)re");
    static const std::regex took(R"re(( pages? in )[0-9]+\.[0-9]+ s)re");
    return std::regex_replace(std::regex_replace(json, seconds, "\"seconds\":SECONDS"), took,
                              "$1SECONDS s");
}

TEST(Cli, WithoutSecondsReplacesOnlyTheSecondsValue) {
    EXPECT_EQ(WithoutSeconds("{\"site\":\"1.5\",\"seconds\":12.034567}\n"),
              "{\"site\":\"1.5\",\"seconds\":SECONDS}\n");
    EXPECT_EQ(WithoutSeconds("{\"seconds\":0.000000}"), "{\"seconds\":SECONDS}");
    EXPECT_EQ(WithoutSeconds("quorvane: built 12 pages in 0.004 s\n1.5 s"),
              "quorvane: built 12 pages in SECONDS s\n1.5 s");
}

// The whole JSON report of a build that is done, without its "seconds": the
// site folder, then each page written (file, article) in writing order.
std::string DoneReport(const fs::path& site,
                       const std::vector<std::pair<std::string, std::string>>& pages) {
    std::string json = "{\"status\":\"done\",\"title\":\"Done\",\"message\":\"built " +
                       std::to_string(pages.size()) + " pages in SECONDS s\",\"site\":\"" +
                       site.string() + "\",\"pages\":[";
    for (const auto& [file, article] : pages) {
        if (json.back() != '[') json += ",";
        json += "{\"file\":\"" + file + "\",\"article\":\"" + article + "\"}";
    }
    return json +
           "],\"failures\":[],\"warnings\":[],\"pages_written\":" + std::to_string(pages.size()) +
           ",\"pages_failed\":0,\"seconds\":SECONDS}\n";
}

// A program folder holding a copy of the shipped data.
class HomeTest : public ::testing::Test {
protected:
    HomeTest() : home_(dir_ / "home") {
        fs::copy(fs::path(QUORVANE_SOURCE_DIR) / "data", home_, fs::copy_options::recursive);
    }
    fs::path Site(const char* variation = "1") const {
        return home_ / "output" / (std::string("template") + variation);
    }
    TempDir dir_;
    fs::path home_;
};

TEST(Cli, VersionAndHelp) {
    EXPECT_EQ(Command({"--version"}).out, "Quorvane 1.0.18\n");
    const Outcome help = Command({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* command : {"quorvane build", "quorvane demo", "quorvane rewrite",
                                "quorvane spin", "--home DIR", "--seed N", "--json"}) {
        EXPECT_NE(help.out.find(command), std::string::npos) << command;
    }
    const Outcome bad = Command({"frobnicate"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(Command({}).status, -1);  // no command: the window program
}

TEST(Cli, TheProgramItselfExitsWithTheStatus) {
    const std::string bin = ProgramFile();
    const int status = std::system((bin + " --version > /dev/null").c_str());
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const int bad =
        std::system((bin + " build --articles /nonexistent --main a "
                           "--featured b --featured c --featured d --featured e 2>/dev/null")
                        .c_str());
    EXPECT_EQ(WEXITSTATUS(bad), 2);
}

TEST(Cli, SpinCheckAndVariant) {
    TempDir dir;
    const auto good = dir.Write("good.txt", "{a|b} {c|d|e}");
    const auto bad = dir.Write("bad.txt", "ok\n{a|b");
    EXPECT_EQ(Command({"spin", "--check", good.string()}).out, "6 variants\n");
    const Outcome check = Command({"spin", "--check", bad.string()});
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.out, bad.string() + ": line 2, column 1: \"{\" is never closed\n");
    const Outcome one = Command({"spin", "--seed", "9", good.string()});
    EXPECT_EQ(one.out, Command({"spin", "--seed", "9", "-"}, "{a|b} {c|d|e}").out);
    EXPECT_EQ(one.out.size(), 3u);
    const Outcome missing = Command({"spin", (dir / "none.txt").string()});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "quorvane: cannot read '" + (dir / "none.txt").string() +
                               "': No such file or directory\n");
}

TEST(Cli, Rewrite) {
    TempDir dir;
    const auto rules = dir.Write("rules.txt", "{big|large|huge}\r\n{red|crimson}\r\n");
    const Outcome r =
        Command({"rewrite", "--rules", rules.string(), "--spintax", "-"}, "a big, red dog");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "a {large|huge}, {crimson} dog");
    EXPECT_EQ(r.err, "2 Replacements on 4 words.\n");
    const Outcome spun =
        Command({"rewrite", "--rules", rules.string(), "--seed", "1", "-"}, "a big, red dog");
    EXPECT_TRUE(spun.out == "a large, crimson dog" || spun.out == "a huge, crimson dog")
        << spun.out;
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
    std::set<std::string> seen;
    for (int seed = 0; seed < 40; ++seed) {
        const Outcome run = Command({"rewrite", "--rules", rules.string(), "--keep-capitals",
                                     "--keep-original", "--seed", std::to_string(seed), "-"},
                                    "a Big dog");
        EXPECT_EQ(run.status, 0) << seed;
        seen.insert(run.out);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"a Big dog", "a Large dog", "a Huge dog"}));
}

TEST(Cli, RewriteIgnoresRuleLinesHoldingANulAndSaysHowMany) {
    TempDir dir;
    const auto rules = dir.Write("rules.txt", "{big|lar\0ge}\n{red|crim\0son}\n{dog|hound}\n"s);
    const Outcome r =
        Command({"rewrite", "--rules", rules.string(), "--spintax", "-"}, "a big red dog.");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "a big red {hound}.");
    EXPECT_EQ(r.err, "quorvane: 2 lines of the rule file '" + rules.string() +
                         "' hold a NUL byte and are ignored\n1 Replacements on 4 words.\n");
}

TEST(Cli, RewriteRefusesARuleFileItCannotRead) {
    TempDir dir;
    const auto file = dir.Write("plain.txt", "{big|large}");
    fs::create_directory(dir / "folder");
    const fs::path fifo = dir / "fifo";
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

TEST(Cli, EachCommandHasItsOwnHelp) {
    const std::string kBuildHelp = cli::kBuildUsage + cli::SettingsHelp();
    const std::string kDemoHelp = cli::kDemoUsage + cli::SettingsHelp();
    const std::string help = Command({"--help"}).out;
    ASSERT_NE(help.find("\nProgram folder: "), std::string::npos);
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
    for (const auto& c : cases) {
        const Outcome run = Command(c.args);
        EXPECT_EQ(run.status, 0) << c.args[0];
        // Every usage ends with the program folder in use.
        const std::string folder =
            c.args[0] == "--home" ? c.args[1] : kit::ProgramFolder("").string();
        EXPECT_EQ(run.out, c.usage + "\nProgram folder: " + folder + "\n") << c.args[0];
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

TEST(Cli, HomeAndSeedMustBeUsable) {
    TempDir dir;
    const std::string file = dir.Write("s.txt", "{a|b}").string();
    const std::string whole =
        "quorvane: --seed must be a whole number from 0 to 18446744073709551615, not '";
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
        EXPECT_EQ(run.status, c.status) << c.args[1];
        EXPECT_EQ(run.err, c.err) << c.args[1];
    }
}

// A stream buffer whose reads fail as reading a folder does.
struct FailingInput : std::streambuf {
    int_type underflow() override { throw std::system_error(EISDIR, std::generic_category()); }
};

// A stream buffer that accepts nothing.
struct FailingOutput : std::streambuf {
    int_type overflow(int_type) override { return traits_type::eof(); }
};

TEST(Cli, ReadAndWriteFailuresAreReported) {
    TempDir dir;
    const std::string file = dir.Write("s.txt", "{a|b} c").string();
    const std::string rules = dir.Write("rules.txt", "{c|d}\n").string();
    for (const std::vector<std::string>& args : {std::vector<std::string>{"spin", "-"},
                                                 {"spin", "--check", "-"},
                                                 {"rewrite", "--rules", rules, "-"}}) {
        FailingInput input;
        const Outcome run = Command(args, "", &input);
        EXPECT_EQ(run.status, 2) << args[1];
        EXPECT_EQ(run.out, "") << args[1];
        EXPECT_EQ(run.err.substr(0, 52), "quorvane: cannot read standard input: Is a directory")
            << args[1];
    }
    for (const std::vector<std::string>& args : {std::vector<std::string>{"spin", file},
                                                 {"spin", "--check", file},
                                                 {"rewrite", "--rules", rules, file}}) {
        FailingOutput output;
        const Outcome run = Command(args, "", nullptr, &output);
        EXPECT_EQ(run.status, 1) << args[1];
        EXPECT_NE(run.err.find("quorvane: cannot write the output: the output stream failed\n"),
                  std::string::npos)
            << args[1] << run.err;
    }
}

// Every href and src of a page, in order.
std::vector<std::string> Links(const std::string& page) {
    static const std::regex link(R"re((?:href|src)="([^"]*)")re");
    std::vector<std::string> links;
    for (auto it = std::sregex_iterator(page.begin(), page.end(), link);
         it != std::sregex_iterator(); ++it) {
        links.push_back((*it)[1]);
    }
    return links;
}

// The file an href names: "&amp;" decoded, then the percent escapes.
std::string PercentDecode(std::string href) {
    for (std::size_t at = 0; (at = href.find("&amp;", at)) != std::string::npos; ++at)
        href.replace(at, 5, "&");
    std::string out;
    for (std::size_t i = 0; i < href.size(); ++i) {
        if (href[i] == '%' && i + 2 < href.size() + 0 && i + 2 <= href.size() - 1) {
            out.push_back(static_cast<char>(std::stoi(href.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(href[i]);
        }
    }
    return out;
}

TEST_F(HomeTest, DemoBuildsTheWholeSite) {
    const Outcome run = Command({"demo", "--home", home_.string(), "--seed", "1"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    // Standard output holds only the site's index page; what happened goes to
    // standard error.
    EXPECT_EQ(run.out, (Site() / "index.html").string() + "\n");
    EXPECT_EQ(WithoutSeconds(run.err), "quorvane: built 12 pages in SECONDS s\n");
    std::set<std::string> pages;
    for (const auto& e : fs::directory_iterator(Site())) pages.insert(e.path().filename().string());
    EXPECT_EQ(pages,
              (std::set<std::string>{"assets", "index.html", "dangers-of-depression.html",
                                     "depression-explained.html", "depression-fighting-foods.html",
                                     "signs-and-symptoms.html", "building-daily-routines.html",
                                     "exercise-and-mood.html", "helping-a-friend.html",
                                     "mindfulness-basics.html", "seasonal-depression.html",
                                     "sleep-and-depression.html", "talking-to-a-doctor.html"}));
    // The main article is "can kids get depressed.txt": it is shown on the index page.
    EXPECT_EQ(ReadAll(Site() / "index.html"), ReadAll(fs::path(QUORVANE_SOURCE_DIR) / "tests" /
                                                      "fixtures" / "demo" / "index.html"));
    EXPECT_EQ(ReadAll(Site() / "assets" / "images" / "bg.jpg"),
              ReadAll(home_ / "appimages" / "Image288.jpg"));
}

TEST_F(HomeTest, EveryLinkOfTheDemoSiteResolvesAndEveryPagePassesTidy) {
    for (const char* variation : {"1", "2"}) {
        for (const char* video : {"fWFuQR_Wt4M", ""}) {
            const Outcome run = Command(
                {"demo", "--home", home_.string(), "--set", std::string("variation=") + variation,
                 "--set", std::string("video_id=") + video, "--set",
                 "optin_code=<form action=\"#\"><input name=\"email\"></form>"});
            ASSERT_EQ(run.status, 0) << run.out << run.err;
            int pages = 0;
            for (const auto& e : fs::directory_iterator(Site(variation))) {
                if (e.path().extension() != ".html") continue;
                ++pages;
                const std::string page = ReadAll(e.path());
                for (const std::string& href : Links(page)) {
                    if (href == "http://" ||
                        href.rfind("https://www.youtube-nocookie.com/embed/", 0) == 0 ||
                        href == "#") {
                        continue;  // the addresses the settings supply
                    }
                    EXPECT_TRUE(fs::exists(Site(variation) / PercentDecode(href)))
                        << e.path() << " links " << href;
                }
                const std::string tidy = "tidy -e -q '" + e.path().string() + "' > /dev/null 2>&1";
                const int status = std::system(tidy.c_str());
                EXPECT_LT(WEXITSTATUS(status), 2) << "tidy finds errors in " << e.path();
                EXPECT_EQ(page.find("#ADTUBEID#"), std::string::npos);
                // The video frame is there exactly when a video id is set.
                EXPECT_EQ(page.find("youtube-nocookie.com/embed/" + std::string(video)) !=
                              std::string::npos,
                          video[0] != '\0')
                    << e.path();
            }
            EXPECT_EQ(pages, 12) << variation;
        }
    }
}

TEST_F(HomeTest, BuildCommandWithSettingsAndJson) {
    dir_.Write("arts/one.txt", "One\nFirst one. More.");
    for (const char* n : {"two", "three", "four", "five", "50% off #1?"}) {
        dir_.Write(std::string("arts/") + n + ".txt", std::string(n) + " line\nText.");
    }
    const auto config = dir_.Write("site.toml",
                                   "site_name = \"My Site\"\nfooter_text = \"(c) me\"\n"
                                   "rewrite_articles = false\n");
    const Outcome run = Command({"build",
                                 "--home",
                                 home_.string(),
                                 "--articles",
                                 (dir_ / "arts").string(),
                                 "--main",
                                 "one.txt",
                                 "--featured",
                                 "two.txt",
                                 "--featured",
                                 "three.txt",
                                 "--featured",
                                 "four.txt",
                                 "--featured",
                                 "five.txt",
                                 "--config",
                                 config.string(),
                                 "--set",
                                 "site_headline=Head",
                                 "--json",
                                 "--seed",
                                 "3"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::string arts = (dir_ / "arts").string() + "/";
    EXPECT_EQ(WithoutSeconds(run.out),
              DoneReport(Site(), {{"index.html", arts + "one.txt"},
                                  {"two.html", arts + "two.txt"},
                                  {"three.html", arts + "three.txt"},
                                  {"four.html", arts + "four.txt"},
                                  {"five.html", arts + "five.txt"},
                                  {"50%-off-#1?.html", arts + "50% off #1?.txt"}}))
        << run.out;
    const std::string index = ReadAll(Site() / "index.html");
    EXPECT_NE(index.find("<title>My Site - Head</title>"), std::string::npos);
    EXPECT_NE(index.find("(c) me"), std::string::npos);
    EXPECT_TRUE(fs::exists(Site() / "50%-off-#1?.html"));
    EXPECT_NE(ReadAll(Site() / "two.html").find("href=\"./50%25-off-%231%3F.html\""),
              std::string::npos);
}

// The end of the JSON report of a build refused before it changed anything.
const std::string kNothingWritten =
    "\"pages_written\":0,\"pages_failed\":0,\"seconds\":0.000000}\n";

// The end of the refusal of an unknown setting.
const std::string kTheSettings =
    "; the settings are: site_name, site_headline, site_description, footer_text, "
    "featured_articles_text, read_more_text, more_articles_text, ad_title, ad_description, "
    "button_text, button_url, video_id, variation, background, optin_code, site_url, "
    "rewrite_articles, keep_capitals, keep_original";

TEST_F(HomeTest, CommandErrorsTable) {
    dir_.Write("arts/a.txt", "A.");
    const auto unknown = dir_.Write("unknown.toml", "site_nam = \"x\"\n");
    const auto wrong = dir_.Write("wrong.toml", "variation = 2\n");
    const std::string arts = (dir_ / "arts").string();
    const std::vector<std::string> select = {"--articles", arts,    "--main",     "a.txt",
                                             "--featured", "a.txt", "--featured", "a.txt",
                                             "--featured", "a.txt", "--featured", "a.txt"};
    auto build = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = {"build", "--home", home_.string()};
        args.insert(args.end(), select.begin(), select.end());
        args.insert(args.end(), extra.begin(), extra.end());
        return Command(args);
    };
    // The build with slot k given as `name` (0 --main, 1 to 4 --featured).
    auto slot = [&](int k, const std::string& name, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = select;
        args[3 + 2 * k] = name;
        args.insert(args.begin(), {"build", "--home", home_.string()});
        args.insert(args.end(), extra.begin(), extra.end());
        return Command(args);
    };
    // One byte that is not UTF-8, after a line that is.
    const auto latin1 =
        dir_.Write("latin1.toml", "# Caf\xC3\xA9 settings\nsite_name = \"Caf\xE9\"\n");
    const std::string pipe = (dir_ / "pipe").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    fs::create_directory(dir_ / "arts" / "folder.txt");
    const fs::path rules_home = dir_ / "rules home";
    fs::copy(home_, rules_home, fs::copy_options::recursive);
    fs::remove(rules_home / "rwdb.txt");
    ASSERT_EQ(::mkfifo((rules_home / "rwdb.txt").c_str(), 0600), 0);
    const struct {
        const char* name;
        Outcome run;
        int status;
        std::string stream;  // the expected stdout, or stderr when it starts with "quorvane"
    } cases[] = {
        {"unknown key", build({"--config", unknown.string()}), 2,
         "quorvane: settings file '" + unknown.string() + "': unknown setting 'site_nam'" +
             kTheSettings + "\n"},
        {"wrong type", build({"--config", wrong.string()}), 2,
         "quorvane: settings file '" + wrong.string() +
             "': setting 'variation' must be a text in quotes\n"},
        {"bad --set", build({"--set", "rewrite_articles=yes"}), 2,
         "quorvane: setting 'rewrite_articles' must be true or false, not 'yes'\n"},
        {"missing background", build({"--set", "background=none.jpg"}), 2,
         "quorvane: cannot use the background image '" +
             (home_ / "appimages" / "none.jpg").string() + "': No such file or directory\n"},
        {"three featured",
         Command({"build", "--home", home_.string(), "--articles", arts, "--main", "a.txt",
                  "--featured", "a.txt", "--featured", "a.txt", "--featured", "a.txt"}),
         2,
         "quorvane build: --featured is given 3 times; it is required four times (featured "
         "articles 1 to 4, in order)\nRun 'quorvane build --help' for its options.\n"},
        {"settings not UTF-8", build({"--config", latin1.string()}), 2,
         "quorvane: settings file '" + latin1.string() +
             "' is not valid UTF-8 (line 2, column 17): a settings file is TOML, which is always "
             "UTF-8\n"},
        {"settings a pipe", build({"--config", pipe}), 2,
         "quorvane: cannot read settings file '" + pipe +
             "': is a pipe (FIFO), not a regular file\n"},
        {"settings a device", build({"--config", "/dev/zero"}), 2,
         "quorvane: cannot read settings file '/dev/zero': is a device, not a regular file\n"},
        {"settings a folder", build({"--config", arts}), 2,
         "quorvane: cannot read settings file '" + arts + "': is a folder, not a file\n"},
        {"background a device", build({"--set", "background=/dev/zero"}), 2,
         "quorvane: cannot use the background image '/dev/zero': is a device, not a regular "
         "file\n"},
        {"background a pipe", build({"--set", "background=" + pipe}), 2,
         "quorvane: cannot use the background image '" + pipe +
             "': is a pipe (FIFO), not a regular file\n"},
        {"main article a pipe", slot(0, pipe), 2,
         "quorvane: cannot use the article '" + pipe +
             "': it is a pipe (FIFO), not a regular file\n"},
        {"featured article a device", slot(3, "/dev/zero"), 2,
         "quorvane: cannot use the article '/dev/zero': it is a device, not a regular file\n"},
        {"featured article a folder", slot(4, (dir_ / "arts" / "folder.txt").string()), 2,
         "quorvane: cannot use the article '" + (dir_ / "arts" / "folder.txt").string() +
             "': it is a folder, not a file\n"},
        {"main article missing", slot(0, "no-such.txt"), 2,
         "quorvane: cannot use the article '" + arts +
             "/no-such.txt' as the main article: No such file or directory\n"},
        {"featured article missing", slot(2, (dir_ / "gone" / "b.txt").string()), 2,
         "quorvane: cannot use the article '" + (dir_ / "gone" / "b.txt").string() +
             "' as featured article 2: No such file or directory\n"},
        {"json refusal of a missing slot", slot(4, "no-such.txt", {"--json"}), 2,
         "{\"status\":\"refused\",\"title\":\"Error\",\"message\":\"cannot use the article '" +
             arts +
             "/no-such.txt' as featured article 4: No such file or directory\",\"site\":\"\","
             "\"pages\":[],\"failures\":[],\"warnings\":[]," +
             kNothingWritten},
        {"empty main", slot(0, ""), 2,
         "quorvane: an article is missing: --main and each --featured must name one\n"},
        {"empty featured", slot(2, ""), 2,
         "quorvane: an article is missing: --main and each --featured must name one\n"},
        {"rules a pipe",
         Command({"build", "--home", rules_home.string(), "--articles", arts, "--main", "a.txt",
                  "--featured", "a.txt", "--featured", "a.txt", "--featured", "a.txt", "--featured",
                  "a.txt", "--set", "rewrite_articles=true"}),
         2,
         "quorvane: cannot read the rule file '" + (rules_home / "rwdb.txt").string() +
             "': it is a pipe (FIFO), not a regular file\n"},
        {"json refusal", build({"--config", unknown.string(), "--json"}), 2,
         "{\"status\":\"refused\",\"title\":\"Error\",\"message\":\"settings file '" +
             unknown.string() + "': unknown setting 'site_nam'" + kTheSettings +
             "\",\"site\":\"\",\"pages\":[],\"failures\":[],\"warnings\":[]," + kNothingWritten},
        {"json refusal of a bad command line",
         Command({"build", "--home", home_.string(), "--json", "--articles", arts}), 2,
         "{\"status\":\"refused\",\"title\":\"Error\",\"message\":\"quorvane build: --main NAME "
         "is required (the main article: a file name in the article folder, or a path)\\n"
         "quorvane build: --featured NAME is required four times (featured articles 1 to 4, in "
         "order)\\nRun 'quorvane build --help' for its options.\",\"site\":\"\",\"pages\":[],"
         "\"failures\":[],\"warnings\":[]," +
             kNothingWritten},
        {"json refusal of an empty slot", slot(1, "", {"--json"}), 2,
         "{\"status\":\"refused\",\"title\":\"Missing Info\",\"message\":\"an article is "
         "missing: --main and each --featured must name one\",\"site\":\"\",\"pages\":[],"
         "\"failures\":[],\"warnings\":[]," +
             kNothingWritten},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.run.status, c.status) << c.name;
        const bool on_err = c.stream.rfind("quorvane", 0) == 0;
        EXPECT_EQ(on_err ? c.run.err : c.run.out, c.stream) << c.name;
        EXPECT_EQ(on_err ? c.run.out : c.run.err, "") << c.name;
    }
    EXPECT_FALSE(fs::exists(home_ / "output"));
    EXPECT_FALSE(fs::exists(rules_home / "output"));
}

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
        EXPECT_EQ(cli::EditDistance(d.a, d.b), d.distance) << d.a << " " << d.b;
        EXPECT_EQ(cli::EditDistance(d.b, d.a), d.distance) << d.b << " " << d.a;
    }
    const std::vector<std::string> commands = {"build", "demo", "rewrite", "spin", "help"};
    EXPECT_EQ(cli::NearestWord("buidl", commands), "build");
    EXPECT_EQ(cli::NearestWord("dmeo", commands), "demo");
    EXPECT_EQ(cli::NearestWord("rewirte", commands), "rewrite");
    EXPECT_EQ(cli::NearestWord("spn", commands), "spin");
    EXPECT_EQ(cli::NearestWord("hepl", commands), "help");
    EXPECT_EQ(cli::NearestWord("x", commands), "");       // one letter is no word
    EXPECT_EQ(cli::NearestWord("deploy", commands), "");  // too far from every command
    EXPECT_EQ(cli::AsMessageLine("Cannot build the site"), "cannot build the site");
    EXPECT_EQ(cli::AsMessageLine("UTF-8 is needed"), "UTF-8 is needed");
    EXPECT_EQ(cli::AsMessageLine("'x' is missing"), "'x' is missing");
    EXPECT_EQ(cli::Counted(1, "step", "steps"), "1 step");
    EXPECT_EQ(cli::Counted(2, "step", "steps"), "2 steps");
}

// Command lines the parser or the checks refuse: standard output stays
// empty, standard error says every problem in the command line's own words
// and where to read more; nothing is built.
TEST_F(HomeTest, CommandLineMistakesTable) {
    dir_.Write("arts/a.txt", "A.");
    const std::string arts = (dir_ / "arts").string();
    const std::string home = home_.string();
    const std::string build_help = "Run 'quorvane build --help' for its options.\n";
    const std::string commands_help = "Run 'quorvane --help' for the commands.\n";
    const std::string main_required =
        "quorvane build: --main NAME is required (the main article: a file name in the article "
        "folder, or a path)\n";
    const std::string featured_required =
        "quorvane build: --featured NAME is required four times (featured articles 1 to 4, in "
        "order)\n";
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
        const std::string where = ::testing::PrintToString(c.args);
        EXPECT_EQ(run.status, 2) << where;
        EXPECT_EQ(run.out, "") << where;
        EXPECT_EQ(run.err, c.err) << where;
    }
    EXPECT_FALSE(fs::exists(home_ / "output"));
}

// --version and help answer on standard output whatever else the command
// line holds, and never build.
TEST_F(HomeTest, VersionAndHelpGoFirst) {
    const std::string version = "Quorvane " + std::string(kit::kVersion) + "\n";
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
    EXPECT_EQ(help.out, Command({"build", "--help", "--home", home_.string()}).out);
    EXPECT_EQ(help.out.rfind(cli::kBuildUsage, 0), 0u);
    EXPECT_FALSE(fs::exists(home_ / "output"));
}

// Every file below `root` (links as "-> target"), by its path below it.
std::map<std::string, std::string> FilesBelow(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string name = e.path().lexically_relative(root).string();
        if (e.is_symlink()) {
            files[name] = "-> " + fs::read_symlink(e.path()).string();
        } else if (e.is_regular_file()) {
            files[name] = ReadAll(e.path());
        } else {
            files[name + "/"] = "";
        }
    }
    return files;
}

// The entries of `folder` by name.
std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

// --output DIR: the same site as in the program folder, in DIR, with its
// lock file beside it and no staging folder left.
TEST_F(HomeTest, OutputWritesTheSiteToItsOwnFolder) {
    fs::create_directories(dir_ / "sites");
    const fs::path site = dir_ / "sites" / "depression";
    const Outcome run =
        Command({"demo", "--home", home_.string(), "--seed", "4", "--output", site.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, (site / "index.html").string() + "\n");
    EXPECT_EQ(WithoutSeconds(run.err), "quorvane: built 12 pages in SECONDS s\n");
    EXPECT_FALSE(fs::exists(home_ / "output" / "template1"));
    EXPECT_EQ(Names(dir_ / "sites"), (std::set<std::string>{".depression.lock", "depression"}));
    // The same seed in the program folder makes the same site.
    ASSERT_EQ(Command({"demo", "--home", home_.string(), "--seed", "4"}).status, 0);
    EXPECT_EQ(FilesBelow(site), FilesBelow(Site()));

    // Built there before: the next build replaces it, keeping the user's files.
    std::ofstream(site / "notes.txt") << "mine";
    const Outcome again = Command({"demo", "--home", home_.string(), "--seed", "5", "--set",
                                   "site_name=Second", "--output", site.string() + "/", "--json"});
    ASSERT_EQ(again.status, 0) << again.out;
    EXPECT_NE(again.out.find(",\"site\":" + cli::JsonString(site.string()) + ","),
              std::string::npos)
        << again.out;
    EXPECT_EQ(ReadAll(site / "notes.txt"), "mine");
    fs::remove(site / "notes.txt");
    ASSERT_EQ(
        Command({"demo", "--home", home_.string(), "--seed", "5", "--set", "site_name=Second"})
            .status,
        0);
    EXPECT_NE(ReadAll(site / "index.html").find("<title>Second - "), std::string::npos);
    EXPECT_EQ(FilesBelow(site), FilesBelow(Site()));
    EXPECT_EQ(Names(dir_ / "sites"), (std::set<std::string>{".depression.lock", "depression"}));

    // An empty folder is taken as it is.
    fs::create_directories(dir_ / "sites" / "empty");
    const Outcome empty = Command(
        {"demo", "--home", home_.string(), "--output", (dir_ / "sites" / "empty").string()});
    EXPECT_EQ(empty.status, 0) << empty.err;
    EXPECT_TRUE(fs::is_regular_file(dir_ / "sites" / "empty" / "index.html"));
}

// What --output refuses, before anything changes (exit 2).
TEST_F(HomeTest, OutputRefusesFoldersItMustNotReplace) {
    fs::create_directories(dir_ / "sites");
    dir_.Write("sites/photos/holiday.jpg", "jpeg");
    dir_.Write("sites/photos/index.html", "<p>my own page</p>");
    dir_.Write("sites/file", "a file");
    fs::create_directory_symlink(dir_ / "sites" / "photos", dir_ / "sites" / "link");
    const auto sites_before = FilesBelow(dir_ / "sites");
    const fs::path sites = dir_ / "sites";
    const struct {
        const char* name;
        fs::path folder;
        std::string err;
    } cases[] = {
        {"a folder of other files", sites / "photos",
         "quorvane: cannot build the site: the folder '" + (sites / "photos").string() +
             "' is not empty and holds no site built by Quorvane; a build replaces the pages of "
             "the site's folder, so it goes only into a new or empty folder or one it built "
             "before\n"},
        {"a missing parent", sites / "none" / "site",
         "quorvane: cannot build the site: the folder '" + (sites / "none").string() +
             "', which is to hold the site's folder 'site', cannot be used: No such file or "
             "directory\n"},
        {"a file", sites / "file",
         "quorvane: cannot build the site: the site's folder '" + (sites / "file").string() +
             "' is not a folder\n"},
        {"a file as the parent", sites / "file" / "site",
         "quorvane: cannot build the site: '" + (sites / "file").string() +
             "', which is to hold the site's folder, is not a folder\n"},
        {"a symbolic link", sites / "link",
         "quorvane: cannot build the site: the site's folder '" + (sites / "link").string() +
             "' is a symbolic link; give the folder it leads to\n"},
        {"the root", "/",
         "quorvane: cannot build the site: the site's folder '/' must be a full "
         "path that ends in the folder's name\n"},
    };
    for (const auto& c : cases) {
        for (const char* command : {"demo", "build"}) {
            std::vector<std::string> args = {command, "--home", home_.string(), "--output",
                                             c.folder.string()};
            if (command == std::string("build")) {
                const std::string arts = (home_ / "apparticles").string();
                args.insert(args.end(), {"--articles", arts, "--main", "helping a friend.txt"});
                for (int k = 0; k < 4; ++k)
                    args.insert(args.end(), {"--featured", "exercise and mood.txt"});
            }
            const Outcome run = Command(args);
            EXPECT_EQ(run.status, 2) << c.name << " " << command;
            EXPECT_EQ(run.out, "") << c.name << " " << command;
            EXPECT_EQ(run.err, c.err) << c.name << " " << command;
        }
    }
    EXPECT_EQ(FilesBelow(dir_ / "sites"), sites_before);
    EXPECT_FALSE(fs::exists(home_ / "output"));
}

// A site of its own has its own lock: a build of it refuses to run beside
// another, and the remains of a build that was killed are cleared first.
TEST_F(HomeTest, OutputKeepsTheLockAndTheStagingOfItsSite) {
    fs::create_directories(dir_ / "sites");
    const fs::path site = dir_ / "sites" / "mine";
    const site::SitePaths paths = site::PathsOfSiteFolder(site);
    EXPECT_EQ(paths.lock, dir_ / "sites" / ".mine.lock");
    EXPECT_EQ(paths.staging, dir_ / "sites" / ".mine.staging");
    EXPECT_EQ(paths.aside, dir_ / "sites" / ".mine.aside");
    ASSERT_EQ(Command({"demo", "--home", home_.string(), "--output", site.string()}).status, 0);
    const auto before = FilesBelow(site);
    {
        site::SiteLock lock;
        std::string error;
        ASSERT_EQ(lock.TryLock(paths.lock, &error), site::SiteLock::Result::kLocked) << error;
        const Outcome busy = Command({"demo", "--home", home_.string(), "--output", site.string()});
        EXPECT_EQ(busy.status, 2);
        EXPECT_EQ(busy.out, "");
        EXPECT_EQ(busy.err, "quorvane: another build of this site is running\n");
        // Another site beside it builds meanwhile.
        EXPECT_EQ(Command({"demo", "--home", home_.string(), "--output",
                           (dir_ / "sites" / "other").string()})
                      .status,
                  0);
    }
    EXPECT_EQ(FilesBelow(site), before);
    // What a killed build left: its staging folder, half filled.
    dir_.Write("sites/.mine.staging/index.html", "half");
    const Outcome run = Command({"demo", "--home", home_.string(), "--output", site.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Names(dir_ / "sites"),
              (std::set<std::string>{".mine.lock", "mine", ".other.lock", "other"}));
}

// Two article packs built side by side, each into its own folder: neither
// build touches the other's site.
TEST_F(HomeTest, TwoArticlePacksSideBySide) {
    for (const char* pack : {"garden", "kitchen"}) {
        for (const char* n : {"one", "two", "three", "four", "five", "six"}) {
            dir_.Write(std::string(pack) + "/" + pack + "-" + n + ".txt",
                       std::string(pack) + " " + n + "\nAbout " + n + ".");
        }
    }
    fs::create_directories(dir_ / "sites");
    std::map<std::string, std::map<std::string, std::string>> built;
    for (const std::string pack : {"garden", "kitchen"}) {
        std::vector<std::string> args = {"build",
                                         "--home",
                                         home_.string(),
                                         "--articles",
                                         (dir_ / pack).string(),
                                         "--main",
                                         pack + "-one.txt",
                                         "--output",
                                         (dir_ / "sites" / pack).string()};
        for (const char* n : {"two", "three", "four", "five"})
            args.insert(args.end(), {"--featured", pack + "-" + n + ".txt"});
        const Outcome run = Command(args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, (dir_ / "sites" / pack / "index.html").string() + "\n");
        EXPECT_EQ(WithoutSeconds(run.err), "quorvane: built 6 pages in SECONDS s\n");
        built[pack] = FilesBelow(dir_ / "sites" / pack);
    }
    for (const std::string pack : {"garden", "kitchen"}) {
        EXPECT_EQ(FilesBelow(dir_ / "sites" / pack), built[pack]) << pack;
        std::set<std::string> pages;
        for (const auto& [name, bytes] : built[pack]) {
            if (name.size() > 5 && name.substr(name.size() - 5) == ".html") pages.insert(name);
        }
        EXPECT_EQ(pages, (std::set<std::string>{"index.html", pack + "-two.html",
                                                pack + "-three.html", pack + "-four.html",
                                                pack + "-five.html", pack + "-six.html"}))
            << pack;
        EXPECT_NE(built[pack]["index.html"].find(pack + " one"), std::string::npos) << pack;
    }
    EXPECT_FALSE(fs::exists(home_ / "output"));
}

// --home naming a new or an empty folder fills it from the shipped data, says
// so once, and builds there.
TEST(ProgramFolder, HomeNamingANewOrEmptyFolderIsFilled) {
    TempDir dir;
    fs::create_directories(dir / "empty");
    const struct {
        fs::path home;
        const char* said;
    } cases[] = {{dir / "new" / "home", "created"}, {dir / "empty", "filled"}};
    for (const auto& c : cases) {
        const Outcome first = Command({"demo", "--home", c.home.string(), "--seed", "1"});
        ASSERT_EQ(first.status, 0) << first.err;
        const fs::path site = c.home / "output" / "template1";
        EXPECT_EQ(first.out, (site / "index.html").string() + "\n");
        EXPECT_EQ(WithoutSeconds(first.err), "quorvane: " + std::string(c.said) +
                                                 " the program folder '" + c.home.string() +
                                                 "' from the shipped data\n"
                                                 "quorvane: built 12 pages in SECONDS s\n");
        EXPECT_EQ(ReadAll(c.home / "rwdb.txt"),
                  ReadAll(fs::path(QUORVANE_SOURCE_DIR) / "data" / "rwdb.txt"));
        EXPECT_TRUE(fs::is_regular_file(c.home / "template2_novideo" / "index.html"));
        const Outcome second = Command({"demo", "--home", c.home.string(), "--seed", "1"});
        EXPECT_EQ(second.status, 0);
        EXPECT_EQ(WithoutSeconds(second.err), "quorvane: built 12 pages in SECONDS s\n");
    }
    // A folder that holds anything is used as it is: nothing is brought in.
    dir.Write("own/notes.txt", "mine");
    const Outcome own = Command({"demo", "--home", (dir / "own").string()});
    EXPECT_EQ(own.status, 2);
    EXPECT_EQ(own.out, "");
    EXPECT_EQ(own.err, "quorvane: the demo needs its five articles in '" +
                           (dir / "own" / "apparticles").string() +
                           "', which cannot be read: No such file or directory; nothing was "
                           "built\n");
    EXPECT_EQ(Names(dir / "own"), std::set<std::string>{"notes.txt"});
}

TEST_F(HomeTest, NoImagesMeansNoBackground) {
    fs::remove_all(home_ / "appimages");
    const Outcome run = Command({"demo", "--home", home_.string()});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "quorvane: there is no background image: '" +
                           (home_ / "appimages").string() +
                           "' holds no .jpg image; name one with --set background=FILE\n");
}

TEST_F(HomeTest, MessagesSayOnlyWhatHappened) {
    dir_.Write("arts/a.txt", "A.");
    const std::string arts = (dir_ / "arts").string();
    // The old site holds a folder of the user's named "index.html", which the
    // new site keeps: every page but the index page is written.
    dir_.Write("home/output/template1/index.html/mine.txt", "mine");
    const Outcome run = Command({"build", "--home", home_.string(), "--articles", arts, "--main",
                                 "a.txt", "--featured", "a.txt", "--featured", "a.txt",
                                 "--featured", "a.txt", "--featured", "a.txt"});
    EXPECT_EQ(run.status, 1);
    // No index page: nothing to name on standard output.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "quorvane: built 4 of 5 pages, but not the index page index.html; 1 step "
              "failed:\n  write page '" +
                  (Site() / "index.html").string() +
                  "': cannot write the page: is a folder, not a file\n");
    EXPECT_TRUE(fs::exists(Site() / "a.html"));
    EXPECT_EQ(ReadAll(Site() / "index.html" / "mine.txt"), "mine");

    // Without its articles the demo says so once, and builds nothing.
    fs::remove_all(Site());
    fs::remove_all(home_ / "apparticles");
    const Outcome none = Command({"demo", "--home", home_.string()});
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err,
              "quorvane: the demo needs its five articles in '" + (home_ / "apparticles").string() +
                  "', which cannot be read: No such file or directory; nothing was built\n");
    dir_.Write("home/apparticles/depression explained.txt", "One.");
    dir_.Write("home/apparticles/signs and symptoms.txt", "Two.");
    const Outcome two = Command({"demo", "--home", home_.string(), "--json"});
    EXPECT_EQ(two.status, 2);
    EXPECT_EQ(two.out,
              "{\"status\":\"refused\",\"title\":\"Error\",\"message\":\"the demo needs its five "
              "articles in '" +
                  (home_ / "apparticles").string() +
                  "', which holds 2 of them; nothing was built\",\"site\":\"\",\"pages\":[],"
                  "\"failures\":[],\"warnings\":[]," +
                  kNothingWritten);
    EXPECT_FALSE(fs::exists(Site()));
}

TEST_F(HomeTest, AnEmptySlotLeavesTheOldSiteAsItWas) {
    ASSERT_EQ(Command({"demo", "--home", home_.string(), "--seed", "2"}).status, 0);
    const std::string index = ReadAll(Site() / "index.html");
    const fs::path arts = home_ / "apparticles";
    for (int k = 0; k < 5; ++k) {
        std::vector<std::string> args = {
            "build",       "--home", home_.string(),        "--articles",
            arts.string(), "--main", "helping a friend.txt"};
        for (int f = 1; f < 5; ++f)
            args.insert(args.end(), {"--featured", "exercise and mood.txt"});
        args[6 + (k == 0 ? 0 : 2 * k)] = "";
        const Outcome run = Command(args);
        EXPECT_EQ(run.status, 2) << k;
        EXPECT_EQ(run.out, "") << k;
        EXPECT_EQ(run.err,
                  "quorvane: an article is missing: --main and each --featured must name one\n")
            << k;
        EXPECT_EQ(ReadAll(Site() / "index.html"), index) << k;
    }
}

TEST_F(HomeTest, JsonNamesThatAreNotUtf8Stay) {
    for (const char* n : {"one", "two", "three", "four"})
        dir_.Write(std::string("arts/") + n + ".txt", "Text.");
    dir_.Write("arts/caf\xE9.txt", "Latin-1 name.");
    const Outcome run =
        Command({"build", "--home", home_.string(), "--articles", (dir_ / "arts").string(),
                 "--main", "one.txt", "--featured", "two.txt", "--featured", "three.txt",
                 "--featured", "four.txt", "--featured", "one.txt", "--json", "--seed", "1"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(kit::IsValidUtf8(run.out));
    // The name that is not UTF-8 is written with its byte escaped, in the page
    // and in the article alike.
    const std::string arts = (dir_ / "arts").string() + "/";
    EXPECT_EQ(WithoutSeconds(run.out),
              DoneReport(Site(), {{"index.html", arts + "one.txt"},
                                  {"two.html", arts + "two.txt"},
                                  {"three.html", arts + "three.txt"},
                                  {"four.html", arts + "four.txt"},
                                  {"one.html", arts + "one.txt"},
                                  {"caf\\\\xe9.html", arts + "caf\\\\xe9.txt"}}))
        << run.out;
    EXPECT_TRUE(fs::exists(Site() / "caf\xE9.html"));
    EXPECT_EQ(cli::JsonString("a\"b\\c\n\x01\xC3\xA9\xFF\xC3"),
              "\"a\\\"b\\\\c\\n\\u0001\xC3\xA9\\\\xff\\\\xc3\"");
}

// Every page of `site` by its file name.
std::map<std::string, std::string> HtmlPages(const fs::path& site) {
    std::map<std::string, std::string> pages;
    for (const auto& e : fs::directory_iterator(site)) {
        if (e.path().extension() != ".html") continue;
        pages[e.path().filename().string()] = ReadAll(e.path());
    }
    return pages;
}

// Rewriting switched on without a usable rule file: the pages are built
// unchanged, and the failed rule load is listed and makes the build fail.
TEST_F(HomeTest, RewrittenBuildWithoutUsableRulesFails) {
    const fs::path rules = home_ / "rwdb.txt";
    const struct {
        const char* name;
        std::function<void()> spoil;
        std::string reason;
    } cases[] = {
        {"missing", [&] { fs::remove(rules); }, "No such file or directory"},
        {"empty", [&] { std::ofstream(rules, std::ios::trunc); }, "it holds no rule"},
    };
    // The same seed without rewriting: the pages every case must write.
    ASSERT_EQ(Command({"demo", "--home", home_.string(), "--seed", "3"}).status, 0);
    const std::map<std::string, std::string> plain = HtmlPages(Site());
    ASSERT_EQ(plain.size(), 12u);
    for (const auto& c : cases) {
        fs::remove_all(home_ / "output");
        fs::remove_all(rules);
        fs::copy(fs::path(QUORVANE_SOURCE_DIR) / "data" / "rwdb.txt", rules);
        c.spoil();
        const Outcome run = Command(
            {"demo", "--home", home_.string(), "--seed", "3", "--set", "rewrite_articles=true"});
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_EQ(run.out, (Site() / "index.html").string() + "\n") << c.name;
        EXPECT_EQ(run.err, "quorvane: built 12 pages; 1 step failed:\n  load rules '" +
                               rules.string() + "': " + c.reason + "\n")
            << c.name;
        const std::string original = ReadAll(home_ / "apparticles" / "exercise and mood.txt");
        EXPECT_NE(ReadAll(Site() / "exercise-and-mood.html").find(original.substr(18, 60)),
                  std::string::npos)
            << c.name;
        EXPECT_EQ(HtmlPages(Site()), plain) << c.name;
    }
}

TEST_F(HomeTest, SeededRewrittenBuildsRepeat) {
    std::string first;
    for (int round = 0; round < 2; ++round) {
        const Outcome run = Command(
            {"demo", "--home", home_.string(), "--seed", "11", "--set", "rewrite_articles=true"});
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string page = ReadAll(Site() / "exercise-and-mood.html");
        if (round == 0) first = page;
        EXPECT_EQ(page, first);
    }
    // The same build without rewriting gives another page.
    const Outcome plain = Command({"demo", "--home", home_.string(), "--seed", "11"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_NE(ReadAll(Site() / "exercise-and-mood.html"), first) << "the body was not rewritten";
}

// keep_capitals and keep_original reach the rewrite of the build. With the
// one rule {big|large}, "It was a Big dog, a BIG one." comes out of each of
// many seeded builds as one of the variants of its dressed groups, and over
// the seeds every variant turns up.
TEST_F(HomeTest, BuildDressesTheGroupsAsTheSettingsSay) {
    std::ofstream(home_ / "rwdb.txt", std::ios::trunc) << "{big|large}\n";
    for (const char* n : {"one", "two", "three", "four", "five"})
        dir_.Write(std::string("arts/") + n + ".txt", "It was a Big dog, a BIG one.");
    const std::string arts = (dir_ / "arts").string();
    static const std::regex sentence(R"re(It was a (\w+) dog, a (\w+) one\.)re");
    const struct {
        std::vector<std::string> sets;
        std::set<std::string> variants;  // the two words of the sentence
    } cases[] = {
        {{}, {"large large"}},
        {{"keep_capitals=true"}, {"Large LARGE"}},
        {{"keep_original=true"}, {"Big BIG", "Big large", "large BIG", "large large"}},
        {{"keep_capitals=true", "keep_original=true"},
         {"Big BIG", "Big LARGE", "Large BIG", "Large LARGE"}},
    };
    for (const auto& c : cases) {
        std::set<std::string> seen;
        for (int seed = 0; seed < 40; ++seed) {
            std::vector<std::string> args = {"build",
                                             "--home",
                                             home_.string(),
                                             "--articles",
                                             arts,
                                             "--main",
                                             "one.txt",
                                             "--featured",
                                             "two.txt",
                                             "--featured",
                                             "three.txt",
                                             "--featured",
                                             "four.txt",
                                             "--featured",
                                             "five.txt",
                                             "--seed",
                                             std::to_string(seed),
                                             "--set",
                                             "rewrite_articles=true"};
            for (const std::string& set : c.sets) args.insert(args.end(), {"--set", set});
            const Outcome run = Command(args);
            ASSERT_EQ(run.status, 0) << run.out << run.err;
            const std::string page = ReadAll(Site() / "two.html");
            std::smatch words;
            ASSERT_TRUE(std::regex_search(page, words, sentence)) << page;
            seen.insert(words[1].str() + " " + words[2].str());
        }
        EXPECT_EQ(seen, c.variants) << ::testing::PrintToString(c.sets);
    }
}

std::string Help(std::vector<const char*> args) {
    args.insert(args.begin(), "quorvane");
    std::istringstream in;
    std::ostringstream out, err;
    cli::RunCommandLine(static_cast<int>(args.size()), args.data(), in, out, err);
    return out.str();
}

std::string LastLine(const std::string& text) {
    const size_t start = text.rfind('\n', text.size() - 2);
    return text.substr(start + 1);
}

TEST(ProgramFolder, HelpEndsWithTheFolderInUse) {
    const char* saved = std::getenv("QUORVANE_HOME");
    const std::string saved_value = saved != nullptr ? saved : "";
    ::unsetenv("QUORVANE_HOME");
    // The test program sits in the build folder, beside the shipped data.
    EXPECT_EQ(LastLine(Help({"--help"})),
              "Program folder: " + kit::ExecutableFolder().string() + "\n");
    EXPECT_EQ(LastLine(Help({"--home", "/srv/q", "--help"})), "Program folder: /srv/q\n");
    ::setenv("QUORVANE_HOME", "/env/q", 1);
    EXPECT_EQ(LastLine(Help({"--help"})), "Program folder: /env/q\n");
    EXPECT_EQ(LastLine(Help({"demo", "--help"})), "Program folder: /env/q\n");
    EXPECT_EQ(LastLine(Help({"--home", "/srv/q", "--help"})), "Program folder: /srv/q\n");
    if (saved != nullptr)
        ::setenv("QUORVANE_HOME", saved_value.c_str(), 1);
    else
        ::unsetenv("QUORVANE_HOME");
}

}  // namespace
}  // namespace quorvane
