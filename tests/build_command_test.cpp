// The build and demo commands, run in-process: the site they write, their
// messages and JSON report, and what they refuse.

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "cli/command_build.h"
#include "command_test_fixture.h"
#include "kit/unicode.h"
#include "support/temp_dir.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using testing::Command;
using testing::DoneReport;
using testing::HomeTest;
using testing::kNothingWritten;
using testing::kTheSettings;
using testing::Outcome;
using testing::ReadAll;
using testing::WithoutSeconds;

// Every href and src of a page, in order.
std::vector<std::string> Links(const std::string& page) {
    // The raw string carries the delimiter "re" because the pattern itself holds a parenthesis
    // followed by a quote, which would end a plain raw string early. Static means the regex is
    // compiled once, though the tests call this for dozens of pages.
    static const std::regex link(R"re((?:href|src)="([^"]*)")re");
    std::vector<std::string> links;
    // The iterator keeps pointers into the page text and to the regex, so both must outlive the
    // loop; hence the static regex and the caller's named string.
    for (auto it = std::sregex_iterator(page.begin(), page.end(), link);
         it != std::sregex_iterator(); ++it) {
        // Group 1 is the text between the quotes, still escaped as it stands in the page. An empty
        // attribute gives an empty string.
        links.push_back((*it)[1]);
    }
    return links;
}

// The file an href names: "&amp;" decoded, then the percent escapes.
std::string PercentDecode(std::string href) {
    // After a replacement the search goes on behind the new "&", so the text is decoded once and
    // no more: "&amp;amp;" becomes "&amp;", not "&". This has to come before the percent escapes,
    // since the page's HTML escaping was laid over the finished URL.
    for (std::size_t at = 0; (at = href.find("&amp;", at)) != std::string::npos; ++at)
        href.replace(at, 5, "&");
    std::string out;
    for (std::size_t i = 0; i < href.size(); ++i) {
        // An escape needs two characters behind the "%", so index i + 2 must still lie inside the
        // text. In "a%2" the "%" is at 1 and 3 is past the end, so it is copied as it stands.
        if (href[i] == '%' && i + 2 < href.size() + 0 && i + 2 <= href.size() - 1) {
            // "%25" gives 0x25, which is 37, the "%" itself. Bytes are put out one at a time, so a
            // UTF-8 letter written as several escapes comes together again. std::stoi throws when
            // no hex digit follows the "%", which would fail the test.
            out.push_back(static_cast<char>(std::stoi(href.substr(i + 1, 2), nullptr, 16)));
            // Steps over the two digits; the loop's own ++i steps over the "%".
            i += 2;
        } else {
            out.push_back(href[i]);
        }
    }
    return out;
}

// The seed is fixed because the index page is compared with a stored copy further down. A change
// to the demo articles, the first template or the rules can therefore call for a new fixture.
TEST_F(HomeTest, DemoBuildsTheWholeSite) {
    const Outcome run = Command({"demo", "--home", home_.string(), "--seed", "1"});
    // A failed build ends the test here, with both streams shown, since all the checks below read
    // the site it should have written.
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    // Standard output holds only the site's index page; what happened goes to
    // standard error.
    EXPECT_EQ(run.out, (Site() / "index.html").string() + "\n");
    // The elapsed time differs from run to run, so WithoutSeconds puts a fixed word in its place
    // before the comparison.
    EXPECT_EQ(WithoutSeconds(run.err), "quorvane: built 12 pages in SECONDS s\n");
    std::set<std::string> pages;
    // The iterator does not go into subfolders, so "assets" counts as one name. Directory order is
    // unspecified, which is why the names go into a set.
    for (const auto& e : fs::directory_iterator(Site())) pages.insert(e.path().filename().string());
    // Comparing whole sets catches a stray file as well as a lacking one. The 13 names are the 12
    // pages of the message above and the assets folder.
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
    // The background keeps its bytes but not its name: the site has it as bg.jpg whatever the
    // picture in appimages is called.
    EXPECT_EQ(ReadAll(Site() / "assets" / "images" / "bg.jpg"),
              ReadAll(home_ / "appimages" / "Image288.jpg"));
}

// Four builds: two templates, each with a video id and then without. The second build of a
// template goes into the same folder as the first, so a page left over from the first would still
// hold the video frame and fail the last check in the loop.
TEST_F(HomeTest, EveryLinkOfTheDemoSiteResolvesAndEveryPagePassesTidy) {
    for (const char* variation : {"1", "2"}) {
        for (const char* video : {"fWFuQR_Wt4M", ""}) {
            // No --seed is given, so nothing below may depend on the wording of the articles. The
            // opt-in code is HTML of its own and has to come through tidy along with the page
            // around it.
            const Outcome run = Command(
                {"demo", "--home", home_.string(), "--set", std::string("variation=") + variation,
                 "--set", std::string("video_id=") + video, "--set",
                 "optin_code=<form action=\"#\"><input name=\"email\"></form>"});
            ASSERT_EQ(run.status, 0) << run.out << run.err;
            // Counted afresh for each build and checked after the loop.
            int pages = 0;
            for (const auto& e : fs::directory_iterator(Site(variation))) {
                // Passes over the assets folder and whatever else is not a page.
                if (e.path().extension() != ".html") continue;
                ++pages;
                const std::string page = ReadAll(e.path());
                for (const std::string& href : Links(page)) {
                    // rfind with position 0 matches at the start only, so it tests for a prefix.
                    // An outside address that is not listed here is taken for a file name below,
                    // is not found, and fails the test.
                    if (href == "http://" ||
                        href.rfind("https://www.youtube-nocookie.com/embed/", 0) == 0 ||
                        href == "#") {
                        continue;  // the addresses the settings supply
                    }
                    // Links name files as a URL does, while the disk has the plain names, so the
                    // href is decoded before it is joined to the site folder. Pages link relative
                    // to that folder; an href starting with "/" would replace the folder in the
                    // join.
                    EXPECT_TRUE(fs::exists(Site(variation) / PercentDecode(href)))
                        << e.path() << " links " << href;
                }
                // With -e tidy only reports and writes no page; -q drops its chatter. The single
                // quotes keep a path with spaces together as one argument.
                const std::string tidy = "tidy -e -q '" + e.path().string() + "' > /dev/null 2>&1";
                const int status = std::system(tidy.c_str());
                // tidy exits with 0 for no findings, 1 for warnings and 2 for errors, so warnings
                // are let through. Where tidy is not installed the shell exits with 127, and the
                // test fails rather than passing unchecked.
                EXPECT_LT(WEXITSTATUS(status), 2) << "tidy finds errors in " << e.path();
                // The placeholder has to be gone in both cases, whether a video id took its place
                // or the frame was left out.
                EXPECT_EQ(page.find("#ADTUBEID#"), std::string::npos);
                // The video frame is there exactly when a video id is set.
                EXPECT_EQ(page.find("youtube-nocookie.com/embed/" + std::string(video)) !=
                              std::string::npos,
                          video[0] != '\0')
                    << e.path();
            }
            // Without this count a folder with no pages would pass, because the checks inside the
            // loop would not run at all.
            EXPECT_EQ(pages, 12) << variation;
        }
    }
}

// Settings come from two places here, the config file and --set, and the sixth article is named on
// no option. The test follows both into the finished pages and the JSON report.
TEST_F(HomeTest, BuildCommandWithSettingsAndJson) {
    dir_.Write("arts/one.txt", "One\nFirst one. More.");
    // The last name holds a space, "%", "#" and "?", characters that mean something in a URL. It
    // is not given as the main or a featured article, so it must reach the site as a further page.
    for (const char* n : {"two", "three", "four", "five", "50% off #1?"}) {
        dir_.Write(std::string("arts/") + n + ".txt", std::string(n) + " line\nText.");
    }
    // Rewriting is turned off in the file, while the headline is left to --set on the command
    // line.
    const auto config = dir_.Write("site.toml",
                                   "site_name = \"My Site\"\nfooter_text = \"(c) me\"\n"
                                   "rewrite_articles = false\n");
    // The order of the --featured options matters: it decides which article is featured article 1,
    // 2, 3 and 4, and the report below lists the pages in that order.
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
    // With --json the report takes the place of the index path on standard output. It pairs each
    // page with its source: main article first, then the featured ones in order, then the rest.
    // Spaces become hyphens in the page name, so "50% off #1?.txt" gives "50%-off-#1?.html".
    EXPECT_EQ(WithoutSeconds(run.out),
              DoneReport(Site(), {{"index.html", arts + "one.txt"},
                                  {"two.html", arts + "two.txt"},
                                  {"three.html", arts + "three.txt"},
                                  {"four.html", arts + "four.txt"},
                                  {"five.html", arts + "five.txt"},
                                  {"50%-off-#1?.html", arts + "50% off #1?.txt"}}))
        << run.out;
    const std::string index = ReadAll(Site() / "index.html");
    // The title joins a value from the config file with one from --set, which shows that neither
    // source drops the other.
    EXPECT_NE(index.find("<title>My Site - Head</title>"), std::string::npos);
    EXPECT_NE(index.find("(c) me"), std::string::npos);
    // On disk the name is not escaped; the escapes belong to the link alone.
    EXPECT_TRUE(fs::exists(Site() / "50%-off-#1?.html"));
    // In the link "%" turns into %25, "#" into %23 and "?" into %3F. Left plain, "#" would start a
    // fragment and "?" a query, and a browser would ask for another file.
    EXPECT_NE(ReadAll(Site() / "two.html").find("href=\"./50%25-off-%231%3F.html\""),
              std::string::npos);
}

// Refusals have status 2 and put their text on one stream: plain messages on standard error, JSON
// on standard output. The commands run while the table below is being filled, so the files, pipes
// and folders they need must all be in place before it.
TEST_F(HomeTest, CommandErrorsTable) {
    // One article is enough, since the same name may stand in all five slots.
    dir_.Write("arts/a.txt", "A.");
    const auto unknown = dir_.Write("unknown.toml", "site_nam = \"x\"\n");
    // A valid key and a plausible value, but written as a TOML integer where the setting takes a
    // quoted string.
    const auto wrong = dir_.Write("wrong.toml", "variation = 2\n");
    const std::string arts = (dir_ / "arts").string();
    // The names stand at the odd indexes: 1 is the article folder, 3 the main article, and 5, 7, 9
    // and 11 the featured ones. The slot helper counts on this layout.
    const std::vector<std::string> select = {"--articles", arts,    "--main",     "a.txt",
                                             "--featured", "a.txt", "--featured", "a.txt",
                                             "--featured", "a.txt", "--featured", "a.txt"};
    // A complete, acceptable command line plus the extra options, so that a refusal can come from
    // the extras alone.
    auto build = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = {"build", "--home", home_.string()};
        args.insert(args.end(), select.begin(), select.end());
        args.insert(args.end(), extra.begin(), extra.end());
        return Command(args);
    };
    // The build with slot k given as `name` (0 --main, 1 to 4 --featured).
    auto slot = [&](int k, const std::string& name, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = select;
        // Slot 0 is index 3, slot 2 is index 7 and slot 4 is index 11, the last entry. A larger k
        // would write past the end.
        args[3 + 2 * k] = name;
        // Put in front only after the name is set, because these three entries move all the
        // indexes up by three.
        args.insert(args.begin(), {"build", "--home", home_.string()});
        args.insert(args.end(), extra.begin(), extra.end());
        return Command(args);
    };
    // One byte that is not UTF-8, after a line that is.
    const auto latin1 =
        dir_.Write("latin1.toml", "# Caf\xC3\xA9 settings\nsite_name = \"Caf\xE9\"\n");
    const std::string pipe = (dir_ / "pipe").string();
    // Nothing ever writes to this pipe, so a plain open for reading would wait without end. The
    // command has to look at the kind of file before it opens it, or the test hangs.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // A folder whose name ends in .txt, so the name alone does not give it away.
    fs::create_directory(dir_ / "arts" / "folder.txt");
    const fs::path rules_home = dir_ / "rules home";
    // The rules case gets a copy of the program folder, so that losing rwdb.txt does not touch the
    // other cases, which use home_.
    fs::copy(home_, rules_home, fs::copy_options::recursive);
    fs::remove(rules_home / "rwdb.txt");
    // The pipe takes the place of the rule file. Its case sets rewrite_articles=true so that the
    // rules are wanted at all.
    ASSERT_EQ(::mkfifo((rules_home / "rwdb.txt").c_str(), 0600), 0);
    const struct {
        const char* name;
        // Holds the finished result, not the command, so the loop below only compares.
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
        // A JSON report can have "quorvane build:" inside its message, but it starts with a brace,
        // so looking at position 0 keeps the two kinds apart.
        const bool on_err = c.stream.rfind("quorvane", 0) == 0;
        EXPECT_EQ(on_err ? c.run.err : c.run.out, c.stream) << c.name;
        // The other stream must stay empty, so that a script reading one of them misses nothing.
        EXPECT_EQ(on_err ? c.run.out : c.run.err, "") << c.name;
    }
    // One check after all the runs covers every row, since they use one of these two program
    // folders. A refusal must come before the output folder is made.
    EXPECT_FALSE(fs::exists(home_ / "output"));
    EXPECT_FALSE(fs::exists(rules_home / "output"));
}

TEST_F(HomeTest, NoImagesMeansNoBackground) {
    // The whole folder goes, not just the pictures; the message is worded the same as for a folder
    // without a .jpg.
    fs::remove_all(home_ / "appimages");
    // The demo names no background itself, so it depends on finding a picture in appimages.
    const Outcome run = Command({"demo", "--home", home_.string()});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "quorvane: there is no background image: '" +
                           (home_ / "appimages").string() +
                           "' holds no .jpg image; name one with --set background=FILE\n");
}

// Two kinds of failure with different statuses: 1 when a build ran but a step failed, 2 when the
// command was refused and built nothing.
TEST_F(HomeTest, MessagesSayOnlyWhatHappened) {
    dir_.Write("arts/a.txt", "A.");
    const std::string arts = (dir_ / "arts").string();
    // The old site holds a folder of the user's named "index.html", which the
    // new site keeps: every page but the index page is written.
    dir_.Write("home/output/template1/index.html/mine.txt", "mine");
    // The same article fills all five slots, and the message counts five pages for it, one per
    // slot.
    const Outcome run = Command({"build", "--home", home_.string(), "--articles", arts, "--main",
                                 "a.txt", "--featured", "a.txt", "--featured", "a.txt",
                                 "--featured", "a.txt", "--featured", "a.txt"});
    EXPECT_EQ(run.status, 1);
    // No index page: nothing to name on standard output.
    EXPECT_EQ(run.out, "");
    // The count, the lost index page and the failed step with its reason all have to be in the
    // text, so that the user knows what the site lacks.
    EXPECT_EQ(run.err,
              "quorvane: built 4 of 5 pages, but not the index page index.html; 1 step "
              "failed:\n  write page '" +
                  (Site() / "index.html").string() +
                  "': cannot write the page: is a folder, not a file\n");
    // The failed index page must not stop the pages after it.
    EXPECT_TRUE(fs::exists(Site() / "a.html"));
    // The build may not clear the folder out of its way: what the user put there is still the
    // same.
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
    // Now the folder can be read but has two of the five articles, which calls for the other
    // wording, with a count in place of the system's error.
    dir_.Write("home/apparticles/depression explained.txt", "One.");
    dir_.Write("home/apparticles/signs and symptoms.txt", "Two.");
    const Outcome two = Command({"demo", "--home", home_.string(), "--json"});
    EXPECT_EQ(two.status, 2);
    // The same refusal as JSON: the site is empty and the lists are too, because nothing was
    // begun.
    EXPECT_EQ(two.out,
              "{\"status\":\"refused\",\"title\":\"Error\",\"message\":\"the demo needs its five "
              "articles in '" +
                  (home_ / "apparticles").string() +
                  "', which holds 2 of them; nothing was built\",\"site\":\"\",\"pages\":[],"
                  "\"failures\":[],\"warnings\":[]," +
                  kNothingWritten);
    // The site of the first part was removed further up, so a folder found here could only come
    // from one of the refused demo runs.
    EXPECT_FALSE(fs::exists(Site()));
}

// Builds a site, then tries five times to build over it with one slot empty, a different slot each
// time. The refusal has to come before the first write, or the old index page would change.
TEST_F(HomeTest, AnEmptySlotLeavesTheOldSiteAsItWas) {
    ASSERT_EQ(Command({"demo", "--home", home_.string(), "--seed", "2"}).status, 0);
    const std::string index = ReadAll(Site() / "index.html");
    const fs::path arts = home_ / "apparticles";
    // k is the slot left empty: 0 for the main article, 1 to 4 for the featured ones.
    for (int k = 0; k < 5; ++k) {
        // The main article differs from the demo's, so a build that went ahead by mistake would
        // show up as a changed index page.
        std::vector<std::string> args = {
            "build",       "--home", home_.string(),        "--articles",
            arts.string(), "--main", "helping a friend.txt"};
        for (int f = 1; f < 5; ++f)
            args.insert(args.end(), {"--featured", "exercise and mood.txt"});
        // The main name is at index 6 and each featured name two further on: k = 1 gives 8 and k =
        // 4 gives 14, the last entry.
        args[6 + (k == 0 ? 0 : 2 * k)] = "";
        const Outcome run = Command(args);
        EXPECT_EQ(run.status, 2) << k;
        EXPECT_EQ(run.out, "") << k;
        EXPECT_EQ(run.err,
                  "quorvane: an article is missing: --main and each --featured must name one\n")
            << k;
        // Compared after each run, so the failure message names the slot that did the damage.
        EXPECT_EQ(ReadAll(Site() / "index.html"), index) << k;
    }
}

TEST_F(HomeTest, JsonNamesThatAreNotUtf8Stay) {
    for (const char* n : {"one", "two", "three", "four"})
        dir_.Write(std::string("arts/") + n + ".txt", "Text.");
    // The single byte E9 is "é" in Latin-1 but not valid UTF-8. Linux file names are plain bytes,
    // so such a name can exist. The hex escape ends at the dot, which is no hex digit.
    dir_.Write("arts/caf\xE9.txt", "Latin-1 name.");
    // The odd name is not on the command line; the build finds it in the folder. Featured article
    // 4 is the main article again, so one.txt appears in the report twice, as index.html and as
    // one.html.
    const Outcome run =
        Command({"build", "--home", home_.string(), "--articles", (dir_ / "arts").string(),
                 "--main", "one.txt", "--featured", "two.txt", "--featured", "three.txt",
                 "--featured", "four.txt", "--featured", "one.txt", "--json", "--seed", "1"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    // JSON has to be UTF-8, so one raw byte from a file name would spoil the whole report for a
    // strict reader.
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
    // The escape is for the report alone: on disk the page keeps the original byte.
    EXPECT_TRUE(fs::exists(Site() / "caf\xE9.html"));
    EXPECT_EQ(cli::JsonString("a\"b\\c\n\x01\xC3\xA9\xFF\xC3"),
              "\"a\\\"b\\\\c\\n\\u0001\xC3\xA9\\\\xff\\\\xc3\"");
}

}  // namespace
}  // namespace quorvane
