// End-to-end tests of the commands, run in-process with swappable streams.

#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>

#include "app/commands.h"
#include "temp_dir.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using testing::ReadAll;
using testing::TempDir;

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

Outcome Command(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), "quorvane");
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    std::istringstream in(input);
    std::ostringstream out, err;
    const int status = app::RunCommandLine(static_cast<int>(argv.size()), argv.data(), in, out, err);
    return {status, out.str(), err.str()};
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
    const char* env = std::getenv("QUORVANE_TEST_BIN");
    const std::string bin = env != nullptr ? env : QUORVANE_BINARY_DIR "/quorvane";
    const int status = std::system((bin + " --version > /dev/null").c_str());
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const int bad = std::system((bin + " build --articles /nonexistent --main a "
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
    const Outcome r = Command({"rewrite", "--rules", rules.string(), "--spintax", "-"}, "a big, red dog");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "a {large|huge}, {crimson} dog");
    EXPECT_EQ(r.err, "2 Replacements on 4 words.\n");
    const Outcome spun = Command({"rewrite", "--rules", rules.string(), "--seed", "1", "-"}, "a big, red dog");
    EXPECT_TRUE(spun.out == "a large, crimson dog" || spun.out == "a huge, crimson dog") << spun.out;
    const auto empty = dir.Write("empty.txt", "");
    const Outcome no_rule = Command({"rewrite", "--rules", empty.string(), "-"}, "a big dog");
    EXPECT_EQ(no_rule.status, 0);
    EXPECT_EQ(no_rule.out, "a big dog");
    EXPECT_EQ(no_rule.err, "quorvane: the rule file '" + empty.string() +
                               "' holds no rule; no word is replaced\n0 Replacements on 3 words.\n");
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
        {fifo, "is not a regular file"},
        {file / "below", "Not a directory"},
    };
    for (const auto& c : cases) {
        const Outcome run = Command({"rewrite", "--rules", c.rules.string(), "-"}, "a big dog");
        EXPECT_EQ(run.status, 2) << c.rules;
        EXPECT_EQ(run.out, "") << c.rules;
        EXPECT_EQ(run.err, "quorvane: cannot read the rule file '" + c.rules.string() + "': " + c.reason + "\n");
    }
}

// Every href and src of a page, in order.
std::vector<std::string> Links(const std::string& page) {
    static const std::regex link(R"re((?:href|src)="([^"]*)")re");
    std::vector<std::string> links;
    for (auto it = std::sregex_iterator(page.begin(), page.end(), link); it != std::sregex_iterator(); ++it) {
        links.push_back((*it)[1]);
    }
    return links;
}

std::string PercentDecode(const std::string& href) {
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
    EXPECT_EQ(run.out, "Done: Done! You can now create your site.\n"
                       "Done: Done! Process complete. Click the 'Open Output Folder' to see the site\n"
                       "Site: " + (Site() / "index.html").string() + "\n");
    std::set<std::string> pages;
    for (const auto& e : fs::directory_iterator(Site())) pages.insert(e.path().filename().string());
    EXPECT_EQ(pages, (std::set<std::string>{
                         "assets", "index.html", "dangers-of-depression.html", "depression-explained.html",
                         "depression-fighting-foods.html", "signs-and-symptoms.html",
                         "building-daily-routines.html", "exercise-and-mood.html", "helping-a-friend.html",
                         "mindfulness-basics.html", "seasonal-depression.html", "sleep-and-depression.html",
                         "talking-to-a-doctor.html"}));
    // The main article is "can kids get depressed.txt": it is shown on the index page.
    EXPECT_EQ(ReadAll(Site() / "index.html"),
              ReadAll(fs::path(QUORVANE_SOURCE_DIR) / "tests" / "fixtures" / "demo" / "index.html"));
    EXPECT_EQ(ReadAll(Site() / "assets" / "images" / "bg.jpg"),
              ReadAll(home_ / "appimages" / "Image288.jpg"));
}

TEST_F(HomeTest, EveryLinkOfTheDemoSiteResolvesAndEveryPagePassesTidy) {
    for (const char* variation : {"1", "2"}) {
        for (const char* video : {"fWFuQR_Wt4M", ""}) {
            const Outcome run = Command({"demo", "--home", home_.string(), "--set",
                                     std::string("variation=") + variation, "--set",
                                     std::string("video_id=") + video, "--set",
                                     "optin_code=<form action=\"#\"><input name=\"email\"></form>"});
            ASSERT_EQ(run.status, 0) << run.out << run.err;
            int pages = 0;
            for (const auto& e : fs::directory_iterator(Site(variation))) {
                if (e.path().extension() != ".html") continue;
                ++pages;
                const std::string page = ReadAll(e.path());
                for (const std::string& href : Links(page)) {
                    if (href == "http://" || href.rfind("https://www.youtube-nocookie.com/embed/", 0) == 0 ||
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
                EXPECT_EQ(page.find("youtube-nocookie.com/embed/" + std::string(video)) != std::string::npos,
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
    const Outcome run = Command({"build", "--home", home_.string(), "--articles", (dir_ / "arts").string(),
                             "--main", "one.txt", "--featured", "two.txt", "--featured", "three.txt",
                             "--featured", "four.txt", "--featured", "five.txt", "--config",
                             config.string(), "--set", "site_headline=Head", "--json", "--seed", "3"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.out.rfind("{\"status\":\"done\",\"title\":\"Done\",\"message\":\"Done! Process complete. "
                            "Click the 'Open Output Folder' to see the site\",\"site\":\"" +
                                Site().string() + "\",\"pages\":[{\"file\":\"index.html\",\"article\":\"" +
                                (dir_ / "arts" / "one.txt").string() + "\"},",
                            0),
              0u)
        << run.out;
    const std::string index = ReadAll(Site() / "index.html");
    EXPECT_NE(index.find("<title>My Site - Head</title>"), std::string::npos);
    EXPECT_NE(index.find("(c) me"), std::string::npos);
    EXPECT_TRUE(fs::exists(Site() / "50%-off-#1?.html"));
    EXPECT_NE(ReadAll(Site() / "two.html").find("href=\"50%25-off-%231%3F.html\""), std::string::npos);
}

TEST_F(HomeTest, CommandErrorsTable) {
    dir_.Write("arts/a.txt", "A.");
    const auto unknown = dir_.Write("unknown.toml", "site_nam = \"x\"\n");
    const auto wrong = dir_.Write("wrong.toml", "variation = 2\n");
    const std::string arts = (dir_ / "arts").string();
    const std::vector<std::string> select = {"--articles", arts, "--main", "a.txt", "--featured", "a.txt",
                                             "--featured", "a.txt", "--featured", "a.txt", "--featured", "a.txt"};
    auto build = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = {"build", "--home", home_.string()};
        args.insert(args.end(), select.begin(), select.end());
        args.insert(args.end(), extra.begin(), extra.end());
        return Command(args);
    };
    const struct {
        const char* name;
        Outcome run;
        int status;
        std::string stream;  // the expected stdout, or stderr when it starts with "quorvane:"
    } cases[] = {
        {"unknown key", build({"--config", unknown.string()}), 2,
         "quorvane: settings file '" + unknown.string() + "': unknown setting 'site_nam'\n"},
        {"wrong type", build({"--config", wrong.string()}), 2,
         "quorvane: settings file '" + wrong.string() + "': setting 'variation' must be a text in quotes\n"},
        {"bad --set", build({"--set", "rewrite_articles=yes"}), 2,
         "quorvane: setting 'rewrite_articles' must be true or false, not 'yes'\n"},
        {"missing background", build({"--set", "background=none.jpg"}), 2,
         "Error: Cannot use the background image '" + (home_ / "appimages" / "none.jpg").string() +
             "': No such file or directory\n"},
        {"three featured",
         Command({"build", "--home", home_.string(), "--articles", arts, "--main", "a.txt", "--featured",
                  "a.txt", "--featured", "a.txt", "--featured", "a.txt"}),
         2, "quorvane: --featured must be given exactly four times, not 3\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.run.status, c.status) << c.name;
        const bool on_err = c.stream.rfind("quorvane:", 0) == 0;
        EXPECT_EQ(on_err ? c.run.err : c.run.out, c.stream) << c.name;
    }
    EXPECT_FALSE(fs::exists(home_ / "output"));
}

TEST_F(HomeTest, NoImagesMeansNoBackground) {
    fs::remove_all(home_ / "appimages");
    const Outcome run = Command({"demo", "--home", home_.string()});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "Done: Done! You can now create your site.\nError: Please select a background.\n");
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
        {"a folder", [&] { fs::remove(rules), fs::create_directory(rules); }, "is a folder, not a file"},
    };
    for (const auto& c : cases) {
        fs::remove_all(rules);
        fs::copy(fs::path(QUORVANE_SOURCE_DIR) / "data" / "rwdb.txt", rules);
        c.spoil();
        const Outcome run = Command({"demo", "--home", home_.string(), "--seed", "3", "--set",
                                     "rewrite_articles=true"});
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_EQ(run.out, "Done: Done! You can now create your site.\n"
                           "Done: Done! Process complete. Click the 'Open Output Folder' to see the site\n\n"
                           "These steps failed:\n- load rules '" + rules.string() + "': " + c.reason + "\n"
                           "Site: " + (Site() / "index.html").string() + "\n") << c.name;
        const std::string original = ReadAll(home_ / "apparticles" / "exercise and mood.txt");
        EXPECT_NE(ReadAll(Site() / "exercise-and-mood.html").find(original.substr(18, 60)), std::string::npos)
            << c.name;
    }
}

TEST_F(HomeTest, SeededRewrittenBuildsRepeat) {
    std::string first;
    for (int round = 0; round < 2; ++round) {
        const Outcome run = Command({"demo", "--home", home_.string(), "--seed", "11", "--set",
                                 "rewrite_articles=true"});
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

}  // namespace
}  // namespace quorvane
