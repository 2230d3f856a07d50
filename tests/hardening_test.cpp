// Bad input and faults, end to end through the program: whatever it is fed,
// it exits with 0, 1 or 2, never changes an article, writes nothing outside
// its site folder and leaves no partial page.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <regex>

#include "cli/command_build.h"
#include "kit/file_kit.h"
#include "site/build.h"
#include "site/folder_listing.h"
#include "support/program_file.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using testing::AsAnotherUser;
using testing::OpenToEveryone;
using testing::ProgramExit;
using testing::ProgramFile;
using testing::ReadAll;
using testing::RunProgram;
using testing::TempDir;

// Every regular file below `root` with its bytes, except below `skip`.
std::map<std::string, std::string> Snapshot(const fs::path& root, const fs::path& skip = {}) {
    std::map<std::string, std::string> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        if (!skip.empty() && it->path() == skip) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file()) files[it->path().string()] = ReadAll(it->path());
    }
    return files;
}

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

class HardeningTest : public ::testing::Test {
protected:
    HardeningTest() : home_(dir_ / "home"), arts_(dir_ / "arts") {
        fs::create_directories(home_);
        for (const char* folder : {"template1", "template1_novideo", "appimages"}) {
            fs::copy(fs::path(QUORVANE_SOURCE_DIR) / "data" / folder, home_ / folder,
                     fs::copy_options::recursive);
        }
        fs::copy(fs::path(QUORVANE_SOURCE_DIR) / "tests" / "fixtures" / "bad-input", arts_);
    }

    std::string BuildArgs(const std::string& extra = "") const {
        std::string args = "build --json --seed 3 --home " + Quote(home_) + " --articles " +
                           Quote(arts_) + " --main 'good 0.txt'";
        for (int i = 1; i < 5; ++i) args += " --featured 'good " + std::to_string(i) + ".txt'";
        return args + " " + extra;
    }

    // The invariants every run must keep.
    void CheckInvariants(const ProgramExit& run, const std::map<std::string, std::string>& articles_before,
                         const std::map<std::string, std::string>& home_before) {
        EXPECT_GE(run.status, 0) << "killed by a signal: " << run.out;
        EXPECT_LE(run.status, 2) << run.out;
        EXPECT_EQ(Snapshot(arts_), articles_before) << "an article changed";
        EXPECT_EQ(Snapshot(home_, home_ / "output"), home_before)
            << "a file outside the site changed";
        const fs::path site = home_ / "output" / "template1";
        if (!fs::is_directory(site)) return;
        for (const auto& e : fs::recursive_directory_iterator(site)) {
            const std::string name = e.path().filename().string();
            EXPECT_EQ(name.find(".tmp"), std::string::npos) << "a temporary file is left: " << name;
            if (e.path().extension() == ".html") {
                const std::string page = ReadAll(e.path());
                EXPECT_EQ(page.substr(page.size() >= 8 ? page.size() - 8 : 0), "</html>\n")
                    << "partial page " << name;
            }
        }
    }

    TempDir dir_;
    // A build of the corpus with the five good articles in the slots.
    void CorpusRequest(site::BuildRequest* request) const {
        request->program_folder = home_;
        request->article_folder = arts_;
        std::string error;
        ASSERT_TRUE(site::ListFiles(arts_, ".txt", &request->article_files, &error)) << error;
        for (int k = 0; k < 5; ++k) {
            const std::string name = "good " + std::to_string(k) + ".txt";
            request->slots[k] = {(arts_ / name).string(), name};
        }
        request->background = (home_ / "appimages" / "Image288.jpg").string();
    }

    fs::path home_;
    fs::path arts_;
};

TEST_F(HardeningTest, TheBadInputCorpusBuilds) {
    // Generated here rather than kept: a 100 MB article and a 10 MB single line.
    {
        std::ofstream big(arts_ / "huge.txt", std::ios::binary);
        const std::string line = "A line of a very large article, never important. It goes on.\r\n";
        for (std::size_t written = 0; written < (100u << 20); written += line.size()) big << line;
        std::ofstream(arts_ / "one line.txt", std::ios::binary)
            << std::string(10u << 20, 'w') << ".";
    }
    fs::create_directory(arts_ / "x.txt");  // a folder with an article's name
    const auto articles = Snapshot(arts_);
    const auto home = Snapshot(home_);
    const ProgramExit run = RunProgram(BuildArgs());
    CheckInvariants(run, articles, home);
    EXPECT_EQ(run.status, 1) << run.out;  // the 256-byte page name cannot be a file name
    EXPECT_NE(run.out.find("File name too long"), std::string::npos) << run.out;
    const fs::path site = home_ / "output" / "template1";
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
    EXPECT_NE(ReadAll(site / "utf-16-with-bom.html").find("UTF-16 article<br><br>\nWith a BOM."),
              std::string::npos);
}

TEST_F(HardeningTest, DemoWithTheCorpusAmongTheDemoArticles) {
    fs::copy(fs::path(QUORVANE_SOURCE_DIR) / "data" / "apparticles", home_ / "apparticles");
    fs::copy(arts_, home_ / "apparticles");
    const auto articles = Snapshot(arts_);
    const auto home = Snapshot(home_);
    const ProgramExit run = RunProgram("demo --json --seed 5 --home " + Quote(home_));
    CheckInvariants(run, articles, home);
    EXPECT_EQ(run.status, 1) << run.out;  // the 256-byte page name again
    EXPECT_TRUE(fs::exists(home_ / "output" / "template1" / "binary.html"));
    EXPECT_TRUE(fs::exists(home_ / "output" / "template1" / "dangers-of-depression.html"));
}

TEST_F(HardeningTest, RewrittenBuildOfTheCorpus) {
    const auto articles = Snapshot(arts_);
    const auto home = Snapshot(home_);
    fs::copy(fs::path(QUORVANE_SOURCE_DIR) / "data" / "rwdb.txt", home_ / "rwdb.txt");
    const auto home_with_rules = Snapshot(home_);
    const ProgramExit run = RunProgram(BuildArgs("--set rewrite_articles=true"));
    CheckInvariants(run, articles, home_with_rules);
    EXPECT_EQ(run.status, 1) << run.out;
}

TEST_F(HardeningTest, FaultsAreReportedAndNothingIsLost) {
    const auto articles = Snapshot(arts_);
    {
        // The output folder is a file.
        std::ofstream(home_ / "output") << "not a folder";
        const auto home = Snapshot(home_, home_ / "nothing");
        const ProgramExit run = RunProgram(BuildArgs());
        EXPECT_EQ(run.status, 1) << run.out;
        EXPECT_NE(run.out.find("\"step\":\"create site folder\""), std::string::npos) << run.out;
        EXPECT_EQ(Snapshot(home_), home);
        EXPECT_EQ(Snapshot(arts_), articles);
        fs::remove(home_ / "output");
    }
    {
        // The disk fills up: no page may be larger than 8 KB.
        const auto home = Snapshot(home_);
        std::ofstream(arts_ / "long.txt") << std::string(20000, 'x') << ". Done.";
        const auto with_long = Snapshot(arts_);
        const ProgramExit run = RunProgram(BuildArgs(), "trap '' XFSZ; ulimit -f 8;");
        CheckInvariants(run, with_long, home);
        EXPECT_EQ(run.status, 1) << run.out;
        EXPECT_NE(run.out.find("File too large"), std::string::npos) << run.out;
        EXPECT_FALSE(fs::exists(home_ / "output" / "template1" / "long.html"));
        EXPECT_TRUE(fs::exists(home_ / "output" / "template1" / "index.html"));
        fs::remove(arts_ / "long.txt");
    }
    {
        // A symbolic link loop and a 50 MB asset in the template folder.
        fs::create_directory_symlink(home_ / "template1" / "assets",
                                     home_ / "template1" / "assets" / "loop");
        fs::create_symlink("/etc/hostname", home_ / "template1" / "outside.txt");
        std::ofstream(home_ / "template1" / "assets" / "big.bin", std::ios::binary)
            << std::string(50u << 20, 'b');
        const auto home = Snapshot(home_, home_ / "output");
        const ProgramExit run = RunProgram(BuildArgs());
        CheckInvariants(run, articles, home);
        EXPECT_NE(run.out.find("skipped: a link to a folder"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("skipped: a link that leads out of the template folder"),
                  std::string::npos);
        EXPECT_EQ(fs::file_size(home_ / "output" / "template1" / "assets" / "big.bin"), 50u << 20);
        EXPECT_FALSE(fs::exists(home_ / "output" / "template1" / "outside.txt"));
    }
}

TEST_F(HardeningTest, AnUnreadableArticleAndAReadOnlySite) {
    if (RunProgram("--version", AsAnotherUser()).status != 0) {
        GTEST_SKIP() << "the user 'nobody' cannot run the program from this folder";
    }
    fs::create_directories(home_ / "output" / "template1");
    OpenToEveryone(dir_.path());
    fs::permissions(arts_ / "cr only.txt", fs::perms::none);
    const auto articles = Snapshot(arts_);
    {
        const auto home = Snapshot(home_);
        const ProgramExit run = RunProgram(BuildArgs(), AsAnotherUser());
        CheckInvariants(run, articles, home);
        EXPECT_EQ(run.status, 1) << run.out;
        EXPECT_NE(run.out.find("cannot read article '" + (arts_ / "cr only.txt").string() +
                               "': Permission denied"),
                  std::string::npos)
            << run.out;
        EXPECT_TRUE(fs::exists(home_ / "output" / "template1" / "mixed-breaks.html"));
    }
    {
        // The same article as the main article: refused before anything changes.
        const auto home = Snapshot(home_);
        std::string args = BuildArgs();
        const std::string main = "--main 'good 0.txt'";
        args.replace(args.find(main), main.size(), "--main 'cr only.txt'");
        const ProgramExit run = RunProgram(args, AsAnotherUser());
        EXPECT_EQ(run.status, 2) << run.out;
        EXPECT_EQ(run.out, "{\"status\":\"refused\",\"title\":\"Error\",\"message\":" +
                               cli::JsonString("cannot use the article '" +
                                               (arts_ / "cr only.txt").string() +
                                               "' as the main article: Permission denied") +
                               ",\"site\":\"\",\"pages\":[],\"failures\":[],\"warnings\":[],"
                               "\"pages_written\":0,\"pages_failed\":0,\"seconds\":0.000000}\n");
        EXPECT_EQ(Snapshot(home_), home);
        EXPECT_EQ(Snapshot(arts_), articles);
    }
    {
        // A site folder nobody may write: the build cannot finish, says why
        // and changes nothing.
        fs::permissions(home_ / "output" / "template1",
                        fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                            fs::perms::others_exec);
        const auto home = Snapshot(home_);
        const ProgramExit run = RunProgram(BuildArgs(), AsAnotherUser());
        EXPECT_EQ(run.status, 1) << run.out;
        const std::string site = (home_ / "output" / "template1").string();
        EXPECT_NE(
            run.out.find("\"message\":\"the site could not be finished, so '" + site +
                         "' is left as it was; 1 step failed:\\n  write site folder '" + site +
                         "': Permission denied\""),
            std::string::npos)
            << run.out;
        EXPECT_EQ(Snapshot(home_), home);
        EXPECT_EQ(Snapshot(arts_), articles);
        fs::permissions(home_ / "output" / "template1", fs::perms::all);
    }
}

TEST_F(HardeningTest, AnArticleRemovedAfterListingIsReported) {
    site::BuildRequest request;
    ASSERT_NO_FATAL_FAILURE(CorpusRequest(&request));
    fs::remove(arts_ / "cr only.txt");
    kit::Random random(1);
    site::BuildObserver observer;
    const site::BuildReport report = site::BuildSite(request, random, nullptr, observer);
    EXPECT_EQ(report.status, site::BuildStatus::kFailedSteps);
    bool reported = false;
    for (const auto& f : report.failures) {
        reported = reported || f.reason == "cannot read article '" +
                                               (arts_ / "cr only.txt").string() +
                                               "': No such file or directory";
    }
    EXPECT_TRUE(reported);
    EXPECT_TRUE(fs::exists(home_ / "output" / "template1" / "mixed-breaks.html"));
}

TEST_F(HardeningTest, RestArticlesThatAreNoLongerFilesAreListedFailures) {
    site::BuildRequest request;
    ASSERT_NO_FATAL_FAILURE(CorpusRequest(&request));
    // Replaced after the listing: a pipe no one writes to, an endless device,
    // and a file too large to read (sparse: its size is all it has).
    fs::remove(arts_ / "cr only.txt");
    ASSERT_EQ(::mkfifo((arts_ / "cr only.txt").c_str(), 0600), 0);
    fs::remove(arts_ / "mixed breaks.txt");
    fs::create_symlink("/dev/zero", arts_ / "mixed breaks.txt");
    ASSERT_EQ(::truncate((arts_ / "empty.txt").c_str(), static_cast<off_t>(kit::kMaxFileBytes) + 1),
              0);
    kit::Random random(1);
    site::BuildObserver observer;
    const site::BuildReport report = site::BuildSite(request, random, nullptr, observer);
    EXPECT_EQ(report.status, site::BuildStatus::kFailedSteps);
    std::vector<std::string> reasons;
    for (const auto& f : report.failures) {
        if (f.reason.find("256 MB") != std::string::npos ||
            f.reason.find("regular file") != std::string::npos) {
            reasons.push_back(f.reason);
        }
    }
    EXPECT_EQ(reasons, (std::vector<std::string>{
                           "cannot read article '" + (arts_ / "cr only.txt").string() +
                               "': is a pipe (FIFO), not a regular file",
                           "cannot read article '" + (arts_ / "empty.txt").string() +
                               "': is larger than 256 MB, the largest file read",
                           "cannot read article '" + (arts_ / "mixed breaks.txt").string() +
                               "': is a device, not a regular file"}));
    EXPECT_TRUE(fs::exists(home_ / "output" / "template1" / "binary.html"));
    EXPECT_FALSE(fs::exists(home_ / "output" / "template1" / "cr-only.html"));
}

TEST_F(HardeningTest, AnArticleTooLargeForMemoryIsAListedFailure) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#else
    {
        // 200 MB of line breaks: each becomes "<br><br>" and a line feed.
        std::ofstream lines(arts_ / "breaks.txt", std::ios::binary);
        const std::string block(1 << 20, '\n');
        for (int i = 0; i < 200; ++i) lines << block;
    }
    const auto articles = Snapshot(arts_);
    const auto home = Snapshot(home_);
    const ProgramExit run = RunProgram(BuildArgs(), "ulimit -v 1000000;");
    CheckInvariants(run, articles, home);
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(
        run.out.find("\"reason\":\"cannot make the page of '" + (arts_ / "breaks.txt").string() +
                     "': there is not enough memory to make the page\""),
        std::string::npos)
        << run.out;
    EXPECT_FALSE(fs::exists(home_ / "output" / "template1" / "breaks.html"));
    EXPECT_TRUE(fs::exists(home_ / "output" / "template1" / "mixed-breaks.html"));
#endif
}

TEST_F(HardeningTest, LinksThatLeadOutOfTheOutputFolderAreRefused) {
    TempDir outside;
    const fs::path real_output = fs::canonical(home_) / "output";
    const fs::path site = home_ / "output" / "template1";
    const struct {
        const char* name;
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
             fs::create_symlink(
                 "../../../../../" + outside.path().filename().string() + "/old.html",
                 site / "sub" / "page.html");
             return site / "sub" / "page.html";
         },
         fs::weakly_canonical(outside / "old.html").string()},
    };
    for (const auto& c : cases) {
        fs::remove_all(home_ / "output");
        outside.Write("old.html", "<p>not the site's</p>");
        const auto outside_before = Snapshot(outside.path());
        const fs::path link = c.make();
        const ProgramExit run = RunProgram(BuildArgs());
        EXPECT_EQ(run.status, 2) << c.name << run.out;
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
    fs::create_directories(home_ / "output" / "shared");
    fs::create_directories(site);
    fs::create_directory_symlink(home_ / "output" / "shared", site / "shared");
    const ProgramExit inside = RunProgram(BuildArgs());
    EXPECT_EQ(inside.status, 1) << inside.out;  // the 256-byte page name, as always
    EXPECT_TRUE(fs::exists(site / "index.html"));
}

TEST_F(HardeningTest, StreamsThatFailAreReported) {
    const fs::path text = dir_ / "spin.txt";
    {
        std::ofstream big(text, std::ios::binary);
        for (int i = 0; i < 100000; ++i) big << "{one|two} words and more words\n";
    }
    const fs::path rules = dir_.Write("rules.txt", "{zzz|yyy}\n");
    const struct {
        const char* name;
        std::string args;
        int status;
        std::string out;  // the whole output: standard output, then standard error
    } cases[] = {
        {"spin to a full disk", "spin " + Quote(text) + " >/dev/full", 1,
         "quorvane: cannot write the output: No space left on device\n"},
        {"check to a full disk", "spin --check " + Quote(text) + " >/dev/full", 1,
         "quorvane: cannot write the output: No space left on device\n"},
        {"rewrite to a full disk",
         "rewrite --rules " + Quote(rules) + " " + Quote(text) + " >/dev/full", 1,
         "0 Replacements on 500000 words.\nquorvane: cannot write the output: No space left on "
         "device\n"},
        {"build report to a full disk", BuildArgs() + " >/dev/full", 1,
         "quorvane: cannot write the output: No space left on device\n"},
        {"a folder as standard input", "spin - < " + Quote(dir_.path()), 2,
         "quorvane: cannot read standard input: Is a directory\n"},
        {"closed standard input", "rewrite --rules " + Quote(rules) + " - <&-", 2,
         "quorvane: cannot read standard input: Bad file descriptor\n"},
        {"no command and no display", "--home " + Quote(home_), 2,
         "quorvane: no command given, and there is no display to open the main window on "
         "(DISPLAY and WAYLAND_DISPLAY are not set).\nRun 'quorvane --help' for the commands.\n"},
    };
    for (const auto& c : cases) {
        const ProgramExit run = RunProgram(c.args, "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM");
        EXPECT_EQ(run.status, c.status) << c.name;
        EXPECT_EQ(run.out, c.out) << c.name;
    }
    // A reader that goes away: the rest of the output cannot be written.
    const std::string bin = ProgramFile();
    const std::string pipeline = "{ '" + bin + "' spin " + Quote(text) + " 2>" +
                                 Quote(dir_ / "err") + "; echo $? >" + Quote(dir_ / "status") +
                                 "; } | head -c 1 >/dev/null";
    const fs::path script = dir_.Write("pipeline.sh", pipeline + "\n");
    ASSERT_EQ(std::system(("sh " + Quote(script)).c_str()), 0);
    EXPECT_EQ(ReadAll(dir_ / "status"), "1\n");
    EXPECT_EQ(ReadAll(dir_ / "err"), "quorvane: cannot write the output: Broken pipe\n");
}

TEST_F(HardeningTest, RewriteCommandOnBadRuleFilesAndLongText) {
    TempDir work;
    std::ofstream(work / "binary.txt", std::ios::binary)
        << std::string("\x00\xff{\x01|}\r\n\x80{a|", 13);
    {
        std::ofstream many(work / "million.txt");
        for (int i = 0; i < 1000000; ++i) many << "{w" << i << "|v" << i << "}\n";
    }
    std::ofstream(work / "line.txt", std::ios::binary) << std::string(10u << 20, 'a') << " w7 .";
    const ProgramExit binary = RunProgram("rewrite --spintax --rules " + Quote(work / "binary.txt") + " " +
                                Quote(work / "line.txt"));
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
