// Faults, end to end through the program: a file that cannot be read, a site
// that cannot be written, an article gone or too large, streams that fail.
// The program reports each, never changes an article, writes nothing outside
// its site folder and leaves no partial page.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "cli/command_build.h"
#include "hardening_fixture.h"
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
using testing::HardeningTest;
using testing::OpenToEveryone;
using testing::ProgramExit;
using testing::ProgramFile;
using testing::Quote;
using testing::ReadAll;
using testing::RunProgram;
using testing::Snapshot;

// The three faults run in turn on the same two folders. The first two blocks remove what they
// planted, so that each later build meets only its own fault.
TEST_F(HardeningTest, FaultsAreReportedAndNothingIsLost) {
    const auto articles = Snapshot(arts_);
    {
        // The output folder is a file.
        std::ofstream(home_ / "output") << "not a folder";
        // Nothing is left out here, not even "output": the comparison after the run also shows
        // that the plain file standing in the folder's place keeps its bytes.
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
        // The article has 20007 bytes, so a page holding it is over the limit whether the shell
        // counts blocks of 512 bytes (8 blocks are 4096) or of 1024 (8192).
        std::ofstream(arts_ / "long.txt") << std::string(20000, 'x') << ". Done.";
        // Taken with long.txt in place, since CheckInvariants compares the articles with their
        // state just before the run.
        const auto with_long = Snapshot(arts_);
        // Ignoring SIGXFSZ is inherited by the program. A write past the limit then fails with
        // "File too large", which can be reported; with the signal at its default the process
        // would be killed and no report would come.
        const ProgramExit run = RunProgram(BuildArgs(), "trap '' XFSZ; ulimit -f 8;");
        CheckInvariants(run, with_long, home);
        EXPECT_EQ(run.status, 1) << run.out;
        EXPECT_NE(run.out.find("File too large"), std::string::npos) << run.out;
        EXPECT_FALSE(fs::exists(home_ / "output" / "template1" / "long.html"));
        // One page that fails does not cost the others: the pages that fit are still put in the
        // site, and only the exit status of 1 tells that a step failed.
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
        // The block before left a finished site under "output". CheckInvariants leaves that folder
        // out of its own snapshot, so it must be left out here too or the maps would differ.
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

// Root reads and writes past file modes, so these faults show only when the program runs as a user
// whom the modes bind. The blocks build on each other: the first run may fill the site, the second
// must be refused, and the third finds the site folder locked.
TEST_F(HardeningTest, AnUnreadableArticleAndAReadOnlySite) {
    if (RunProgram("--version", AsAnotherUser()).status != 0) {
        GTEST_SKIP() << "the user 'nobody' cannot run the program from this folder";
    }
    fs::create_directories(home_ / "output" / "template1");
    OpenToEveryone(dir_.path());
    // Locked after the call to OpenToEveryone, so that the call cannot give the access back.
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
        // An unreadable article that only fills a page of its own is a listed failure with status
        // 1, and the build goes on. In the next block the same file is the main article, and the
        // build is refused with status 2.
        EXPECT_TRUE(fs::exists(home_ / "output" / "template1" / "mixed-breaks.html"));
    }
    {
        // The same article as the main article: refused before anything changes.
        const auto home = Snapshot(home_);
        std::string args = BuildArgs();
        const std::string main = "--main 'good 0.txt'";
        // The text searched for must match what BuildArgs() writes, letter for letter. If it is
        // not found, find() returns npos and replace() throws std::out_of_range.
        args.replace(args.find(main), main.size(), "--main 'cr only.txt'");
        const ProgramExit run = RunProgram(args, AsAnotherUser());
        EXPECT_EQ(run.status, 2) << run.out;
        // Compared whole, so an extra field or a stray message would show. The message gets its
        // quotes from cli::JsonString, which is why none stand around it here.
        EXPECT_EQ(run.out, "{\"status\":\"refused\",\"title\":\"Error\",\"message\":" +
                               cli::JsonString("cannot use the article '" +
                                               (arts_ / "cr only.txt").string() +
                                               "' as the main article: Permission denied") +
                               ",\"site\":\"\",\"pages\":[],\"failures\":[],\"warnings\":[],"
                               "\"pages_written\":0,\"pages_failed\":0,\"seconds\":0.000000}\n");
        // Unlike CheckInvariants, this includes "output": a refused build must also leave the site
        // of the first block as it was.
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
        // The doubled backslash stands for the two characters that JSON writes for a line feed
        // within a string, not for a line feed in the output.
        EXPECT_NE(run.out.find("\"message\":\"the site could not be finished, so '" + site +
                               "' is left as it was; 1 step failed:\\n  write site folder '" +
                               site + "': Permission denied\""),
                  std::string::npos)
            << run.out;
        EXPECT_EQ(Snapshot(home_), home);
        EXPECT_EQ(Snapshot(arts_), articles);
        // Without write permission on the folder, an owner other than root could not delete its
        // files once the test is over.
        fs::permissions(home_ / "output" / "template1", fs::perms::all);
    }
}

// Calls site::BuildSite directly, because the article has to vanish between the listing and the
// build. A run of the program does both steps itself and leaves no point at which the test could
// step in.
TEST_F(HardeningTest, AnArticleRemovedAfterListingIsReported) {
    site::BuildRequest request;
    // The listing happens in here, so the article must be removed after this call; removed before
    // it, the build would never hear of the file.
    ASSERT_NO_FATAL_FAILURE(CorpusRequest(&request));
    fs::remove(arts_ / "cr only.txt");
    kit::Random random(1);
    site::BuildObserver observer;
    const site::BuildReport report = site::BuildSite(request, random, nullptr, observer);
    EXPECT_EQ(report.status, site::BuildStatus::kFailedSteps);
    bool reported = false;
    for (const auto& f : report.failures) {
        // Searches all failures instead of expecting a single one, since the corpus brings others
        // with it, such as a page name too long for a file.
        reported = reported || f.reason == "cannot read article '" +
                                               (arts_ / "cr only.txt").string() +
                                               "': No such file or directory";
    }
    EXPECT_TRUE(reported);
    EXPECT_TRUE(fs::exists(home_ / "output" / "template1" / "mixed-breaks.html"));
}

// As in the test above, the request is filled while the three articles are still ordinary files. A
// build that simply opened the pipe would wait for a writer, and one that read the device would
// never reach an end, so a broken check can show up as a test that hangs.
TEST_F(HardeningTest, RestArticlesThatAreNoLongerFilesAreListedFailures) {
    site::BuildRequest request;
    ASSERT_NO_FATAL_FAILURE(CorpusRequest(&request));
    // Replaced after the listing: a pipe no one writes to, an endless device,
    // and a file too large to read (sparse: its size is all it has).
    fs::remove(arts_ / "cr only.txt");
    ASSERT_EQ(::mkfifo((arts_ / "cr only.txt").c_str(), 0600), 0);
    fs::remove(arts_ / "mixed breaks.txt");
    fs::create_symlink("/dev/zero", arts_ / "mixed breaks.txt");
    // One byte more than the limit, the smallest size that must be turned down. truncate() extends
    // the file without writing data, so the test needs hardly any disk space.
    ASSERT_EQ(::truncate((arts_ / "empty.txt").c_str(), static_cast<off_t>(kit::kMaxFileBytes) + 1),
              0);
    kit::Random random(1);
    site::BuildObserver observer;
    const site::BuildReport report = site::BuildSite(request, random, nullptr, observer);
    EXPECT_EQ(report.status, site::BuildStatus::kFailedSteps);
    std::vector<std::string> reasons;
    for (const auto& f : report.failures) {
        // Picks out the failures by their wording, so that others from the corpus do not disturb
        // the exact list. The order counts as well: the reasons are expected by file name, "cr
        // only", "empty", "mixed breaks".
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

// The article is small enough to be read but its page does not fit in memory. The build has to
// survive the failed allocation, list that article and go on with the others.
TEST_F(HardeningTest, AnArticleTooLargeForMemoryIsAListedFailure) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#else
    {
        // 200 MB of line breaks: each becomes "<br><br>" and a line feed.
        std::ofstream lines(arts_ / "breaks.txt", std::ios::binary);
        // 200 blocks of 1048576 bytes make 209715200 line breaks, below the 256 MB a file may
        // have. At 9 bytes for each break the page would need about 1.9 GB, while "ulimit -v
        // 1000000" allows about 1 GB.
        const std::string block(1 << 20, '\n');
        for (int i = 0; i < 200; ++i) lines << block;
    }
    // The inner block has ended, so the stream is closed and all its bytes are in the file before
    // the snapshot reads it.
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

// Output that cannot be written ends with status 1, input that cannot be read with status 2.
// /dev/full refuses each write as a full disk would.
TEST_F(HardeningTest, StreamsThatFailAreReported) {
    const fs::path text = dir_ / "spin.txt";
    {
        std::ofstream big(text, std::ios::binary);
        // Five words a line give the 500000 words that the rewrite case reports. At about 3 MB the
        // text is also far larger than a pipe holds, which the last part of the test relies on.
        for (int i = 0; i < 100000; ++i) big << "{one|two} words and more words\n";
    }
    // Neither word occurs in the text, hence the count of 0 replacements.
    const fs::path rules = dir_.Write("rules.txt", "{zzz|yyy}\n");
    const struct {
        const char* name;
        // Carries the redirections too: the shell sets up the failing stream before the program
        // starts, and "<&-" closes standard input.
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
        // Clearing the display variables makes the last case give the same result on a desktop as
        // on a server. QT_QPA_PLATFORM goes too, since it could choose a Qt platform that needs no
        // display.
        const ProgramExit run =
            RunProgram(c.args, "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM");
        EXPECT_EQ(run.status, c.status) << c.name;
        EXPECT_EQ(run.out, c.out) << c.name;
    }
    // A reader that goes away: the rest of the output cannot be written.
    const std::string bin = ProgramFile();
    // A pipeline returns the status of its last command, here head, so the program's own status is
    // saved to a file inside the braces. head leaves after one byte and later writes meet a closed
    // pipe. A program killed by SIGPIPE would leave 141 in that file, not 1.
    const std::string pipeline = "{ '" + bin + "' spin " + Quote(text) + " 2>" +
                                 Quote(dir_ / "err") + "; echo $? >" + Quote(dir_ / "status") +
                                 "; } | head -c 1 >/dev/null";
    const fs::path script = dir_.Write("pipeline.sh", pipeline + "\n");
    ASSERT_EQ(std::system(("sh " + Quote(script)).c_str()), 0);
    EXPECT_EQ(ReadAll(dir_ / "status"), "1\n");
    EXPECT_EQ(ReadAll(dir_ / "err"), "quorvane: cannot write the output: Broken pipe\n");
}

}  // namespace
}  // namespace quorvane
