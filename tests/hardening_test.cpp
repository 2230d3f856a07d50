// Bad input and faults, end to end through the program: whatever it is fed,
// it exits with 0, 1 or 2, never changes an article, writes nothing outside
// its site folder and leaves no partial page.

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>

#include "kit/file_kit.h"
#include "site/build.h"
#include "site/folder_listing.h"
#include "temp_dir.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using testing::ReadAll;
using testing::TempDir;

// Every regular file below `root` with its bytes, except below `skip`.
std::map<std::string, std::string> Snapshot(const fs::path& root, const fs::path& skip = {}) {
    std::map<std::string, std::string> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        if (!skip.empty() && it->path() == skip) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file()) files[it->path().string()] = ReadAll(it->path());
    }
    return files;
}

struct Exit {
    int status;  // the exit status, or -signal
    std::string out;
};

// Runs the program file with `args` under `sh`; `prefix` goes before it (a ulimit).
Exit Program(const std::string& args, const std::string& prefix = "") {
    const char* env = std::getenv("QUORVANE_TEST_BIN");
    const std::string bin = env != nullptr ? env : QUORVANE_BINARY_DIR "/quorvane";
    TempDir out;
    const std::string command = prefix + " '" + bin + "' " + args + " > '" + (out / "out").string() +
                                "' 2> '" + (out / "err").string() + "'";
    const int raw = std::system(("sh -c \"" + std::regex_replace(command, std::regex("\""), "\\\"") + "\"").c_str());
    const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -WTERMSIG(raw);
    return {status, ReadAll(out / "out") + ReadAll(out / "err")};
}

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

class HardeningTest : public ::testing::Test {
protected:
    HardeningTest() : home_(dir_ / "home"), arts_(dir_ / "arts") {
        fs::create_directories(home_);
        for (const char* folder : {"template1", "template1_novideo", "appimages"}) {
            fs::copy(fs::path(QUORVANE_SOURCE_DIR) / "data" / folder, home_ / folder, fs::copy_options::recursive);
        }
        fs::copy(fs::path(QUORVANE_SOURCE_DIR) / "tests" / "fixtures" / "bad-input", arts_);
    }

    std::string BuildArgs(const std::string& extra = "") const {
        std::string args = "build --json --seed 3 --home " + Quote(home_) + " --articles " + Quote(arts_) +
                           " --main 'good 0.txt'";
        for (int i = 1; i < 5; ++i) args += " --featured 'good " + std::to_string(i) + ".txt'";
        return args + " " + extra;
    }

    // The invariants every run must keep.
    void CheckInvariants(const Exit& run, const std::map<std::string, std::string>& articles_before,
                         const std::map<std::string, std::string>& home_before) {
        EXPECT_GE(run.status, 0) << "killed by a signal: " << run.out;
        EXPECT_LE(run.status, 2) << run.out;
        EXPECT_EQ(Snapshot(arts_), articles_before) << "an article changed";
        EXPECT_EQ(Snapshot(home_, home_ / "output"), home_before) << "a file outside the site changed";
        const fs::path site = home_ / "output" / "template1";
        if (!fs::is_directory(site)) return;
        for (const auto& e : fs::recursive_directory_iterator(site)) {
            const std::string name = e.path().filename().string();
            EXPECT_EQ(name.find(".tmp"), std::string::npos) << "a temporary file is left: " << name;
            if (e.path().extension() == ".html") {
                const std::string page = ReadAll(e.path());
                EXPECT_EQ(page.substr(page.size() >= 8 ? page.size() - 8 : 0), "</html>\n") << "partial page " << name;
            }
        }
    }

    TempDir dir_;
    fs::path home_;
    fs::path arts_;
};

TEST_F(HardeningTest, TheBadInputCorpusBuilds) {
    // Generated here rather than kept: a 100 MB article and a 10 MB single line.
    {
        std::ofstream big(arts_ / "huge.txt", std::ios::binary);
        const std::string line = "A line of a very large article, never important. It goes on.\r\n";
        for (std::size_t written = 0; written < (100u << 20); written += line.size()) big << line;
        std::ofstream(arts_ / "one line.txt", std::ios::binary) << std::string(10u << 20, 'w') << ".";
    }
    fs::create_directory(arts_ / "x.txt");  // a folder with an article's name
    const auto articles = Snapshot(arts_);
    const auto home = Snapshot(home_);
    const Exit run = Program(BuildArgs());
    CheckInvariants(run, articles, home);
    EXPECT_EQ(run.status, 1) << run.out;  // the 256-byte page name cannot be a file name
    EXPECT_NE(run.out.find("File name too long"), std::string::npos) << run.out;
    const fs::path site = home_ / "output" / "template1";
    for (const char* page : {"binary.html", "invalid-utf-8.html", "utf-16-with-bom.html", "empty.html",
                             "say-\"hi\".html", "#1-50%-off?.html", ".html" /* ".hidden start.txt" has an empty stem */, "huge.html",
                             "one-line.html", "deep-spintax.html", "caf\xC3\xA9-\xC3\xBCn\xC3\xAF" "c\xC3\xB8" "de.html"}) {
        EXPECT_TRUE(fs::exists(site / page)) << page;
    }
    EXPECT_FALSE(fs::exists(site / "x.html"));
    EXPECT_NE(ReadAll(site / "utf-16-with-bom.html").find("UTF-16 article<br><br>\nWith a BOM."), std::string::npos);
}

TEST_F(HardeningTest, DemoWithTheCorpusAmongTheDemoArticles) {
    fs::copy(fs::path(QUORVANE_SOURCE_DIR) / "data" / "apparticles", home_ / "apparticles");
    fs::copy(arts_, home_ / "apparticles");
    const auto articles = Snapshot(arts_);
    const auto home = Snapshot(home_);
    const Exit run = Program("demo --json --seed 5 --home " + Quote(home_));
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
    const Exit run = Program(BuildArgs("--set rewrite_articles=true"));
    CheckInvariants(run, articles, home_with_rules);
    EXPECT_EQ(run.status, 1) << run.out;
}

TEST_F(HardeningTest, FaultsAreReportedAndNothingIsLost) {
    const auto articles = Snapshot(arts_);
    {
        // The output folder is a file.
        std::ofstream(home_ / "output") << "not a folder";
        const auto home = Snapshot(home_, home_ / "nothing");
        const Exit run = Program(BuildArgs());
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
        const Exit run = Program(BuildArgs(), "trap '' XFSZ; ulimit -f 8;");
        CheckInvariants(run, with_long, home);
        EXPECT_EQ(run.status, 1) << run.out;
        EXPECT_NE(run.out.find("File too large"), std::string::npos) << run.out;
        EXPECT_FALSE(fs::exists(home_ / "output" / "template1" / "long.html"));
        EXPECT_TRUE(fs::exists(home_ / "output" / "template1" / "index.html"));
        fs::remove(arts_ / "long.txt");
    }
    {
        // A symbolic link loop and a 50 MB asset in the template folder.
        fs::create_directory_symlink(home_ / "template1" / "assets", home_ / "template1" / "assets" / "loop");
        fs::create_symlink("/etc/hostname", home_ / "template1" / "outside.txt");
        std::ofstream(home_ / "template1" / "assets" / "big.bin", std::ios::binary) << std::string(50u << 20, 'b');
        const auto home = Snapshot(home_, home_ / "output");
        const Exit run = Program(BuildArgs());
        CheckInvariants(run, articles, home);
        EXPECT_NE(run.out.find("skipped: a link to a folder"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("skipped: a link that leads out of the template folder"), std::string::npos);
        EXPECT_EQ(fs::file_size(home_ / "output" / "template1" / "assets" / "big.bin"), 50u << 20);
        EXPECT_FALSE(fs::exists(home_ / "output" / "template1" / "outside.txt"));
    }
}

// Permissions bind only a user other than root: when the tests run as root,
// the program runs as "nobody" here.
std::string AsAnotherUser() { return ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : ""; }

void OpenToEveryone(const fs::path& root) {
    fs::permissions(root, fs::perms::all);
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (e.is_symlink()) continue;
        fs::permissions(e.path(), e.is_directory() ? fs::perms::all
                                                   : fs::perms::owner_read | fs::perms::owner_write |
                                                         fs::perms::group_read | fs::perms::group_write |
                                                         fs::perms::others_read | fs::perms::others_write);
    }
}

TEST_F(HardeningTest, AnUnreadableArticleAndAReadOnlySite) {
    if (Program("--version", AsAnotherUser()).status != 0) {
        GTEST_SKIP() << "the user 'nobody' cannot run the program from this folder";
    }
    fs::create_directories(home_ / "output" / "template1");
    OpenToEveryone(dir_.path());
    fs::permissions(arts_ / "cr only.txt", fs::perms::none);
    const auto articles = Snapshot(arts_);
    {
        const auto home = Snapshot(home_);
        const Exit run = Program(BuildArgs(), AsAnotherUser());
        CheckInvariants(run, articles, home);
        EXPECT_EQ(run.status, 1) << run.out;
        EXPECT_NE(run.out.find("cannot read article '" + (arts_ / "cr only.txt").string() + "': Permission denied"),
                  std::string::npos)
            << run.out;
        EXPECT_TRUE(fs::exists(home_ / "output" / "template1" / "mixed-breaks.html"));
    }
    {
        // A site folder nobody may write: the build cannot finish, says why
        // and changes nothing.
        fs::permissions(home_ / "output" / "template1", fs::perms::owner_read | fs::perms::owner_exec |
                                                           fs::perms::others_read | fs::perms::others_exec);
        const auto home = Snapshot(home_);
        const Exit run = Program(BuildArgs(), AsAnotherUser());
        EXPECT_EQ(run.status, 1) << run.out;
        const std::string site = (home_ / "output" / "template1").string();
        EXPECT_NE(run.out.find("\"message\":\"The site could not be finished, so '" + site +
                               "' is left as it was.\\n\\nThese steps failed:\\n- write site folder '" + site +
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
    request.program_folder = home_;
    request.article_folder = arts_;
    std::string error;
    ASSERT_TRUE(site::ListFiles(arts_, ".txt", &request.article_files, &error));
    for (int k = 0; k < 5; ++k) {
        const std::string name = "good " + std::to_string(k) + ".txt";
        request.lblSelected[k] = {(arts_ / name).string(), name};
    }
    request.background = (home_ / "appimages" / "Image288.jpg").string();
    fs::remove(arts_ / "cr only.txt");
    kit::Random random(1);
    site::BuildObserver observer;
    const site::BuildReport report = site::BuildSite(request, random, nullptr, observer);
    EXPECT_EQ(report.status, site::BuildStatus::kFailedSteps);
    bool reported = false;
    for (const auto& f : report.failures) {
        reported = reported || f.reason == "cannot read article '" + (arts_ / "cr only.txt").string() +
                                               "': No such file or directory";
    }
    EXPECT_TRUE(reported);
    EXPECT_TRUE(fs::exists(home_ / "output" / "template1" / "mixed-breaks.html"));
}

TEST_F(HardeningTest, RewriteCommandOnBadRuleFilesAndLongText) {
    TempDir work;
    std::ofstream(work / "binary.txt", std::ios::binary) << std::string("\x00\xff{\x01|}\r\n\x80{a|", 13);
    {
        std::ofstream many(work / "million.txt");
        for (int i = 0; i < 1000000; ++i) many << "{w" << i << "|v" << i << "}\n";
    }
    std::ofstream(work / "line.txt", std::ios::binary) << std::string(10u << 20, 'a') << " w7 .";
    for (const char* rules : {"binary.txt", "million.txt"}) {
        const Exit run = Program("rewrite --spintax --rules " + Quote(work / rules) + " " + Quote(work / "line.txt"));
        EXPECT_EQ(run.status, 0) << rules;
    }
    const Exit run = Program("rewrite --spintax --rules " + Quote(work / "million.txt") + " " + Quote(work / "line.txt"));
    EXPECT_NE(run.out.find(" {v7} ."), std::string::npos);
    EXPECT_NE(run.out.find("1 Replacements on 3 words."), std::string::npos);
}

}  // namespace
}  // namespace quorvane
