/*
 * Checks the choice of the program folder and its filling from the shipped data, with real files
 * in a temporary folder. The locating test hands LocateProgramFolder a made-up environment for
 * each row of a table, so the outcome does not hang on the variables of the process that runs it.
 * The filling tests share a fixture that ships four files. They alter the user's folder, the
 * shipped data or both, call SetUpProgramFolder once or more, and compare notices and file
 * contents. What one start hands to the next lies on disk, in the files and the manifest beside
 * them.
 */
#include "kit/program_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <iterator>
#include <sstream>

#include "support/temp_dir.h"

namespace quorvane::kit {
namespace {

namespace fs = std::filesystem;
using testing::ReadAll;
using testing::TempDir;

// The rows that expect /srv/q or /env/q to be filled rely on these paths being absent or empty on
// the machine, since NewOrEmpty looks at the real disk. /xdg needs no such care: the user's data
// folder is returned with the shipped data whether it exists or not.
TEST(ProgramFolder, LocateChoosesTheFolderInOrder) {
    TempDir dir;
    // One folder gets just rwdb.txt and the next just template1, so that either one alone is shown
    // to mark a build folder.
    dir.Write("build/rwdb.txt", "{a|b}\n");
    fs::create_directories(dir / "build-templates-only/template1");
    fs::create_directories(dir / "prefix/bin");
    fs::create_directories(dir / "prefix/share/quorvane");
    // Has no share/quorvane beside its bin, so neither the build case nor the installed case
    // applies and the executable's folder is the answer.
    fs::create_directories(dir / "bare/bin");
    const fs::path installed = dir / "prefix/bin";
    const fs::path shipped = dir / "prefix/share/quorvane";
    const std::string user = (dir / "user").string();
    // A build folder holds its own copy of the shipped data.
    dir.Write("build-with-copy/rwdb.txt", "{a|b}\n");
    // The parent of build-with-copy is the temporary folder itself, which has no share/quorvane,
    // so the search for shipped data moves on to this copy.
    dir.Write("build-with-copy/share/quorvane/rwdb.txt", "{a|b}\n");
    dir.Write("in-use/rwdb.txt", "{a|b}\n");
    // Exists but holds nothing, and is to be treated like a folder that does not exist yet.
    fs::create_directories(dir / "empty");

    struct Case {
        const char* what;
        std::string home_option;
        FolderEnvironment env;
        fs::path folder;
        // Empty both where the folder is used as it is and where there is nothing to fill it from.
        fs::path shipped;
    } cases[] = {
        {"--home wins over everything; a new folder is filled",
         "/srv/q",
         {installed, "/env/q", "/xdg", user},
         "/srv/q",
         shipped},
        {"QUORVANE_HOME wins over the executable; a new folder is filled",
         "",
         {installed, "/env/q", "/xdg", user},
         "/env/q",
         shipped},
        {"--home naming a folder in use: used as it is",
         (dir / "in-use").string(),
         {installed, "", "/xdg", user},
         dir / "in-use",
         {}},
        {"--home naming an empty folder: filled",
         (dir / "empty").string(),
         {installed, "", "/xdg", user},
         dir / "empty",
         shipped},
        {"QUORVANE_HOME naming a folder in use: used as it is",
         "",
         {installed, (dir / "in-use").string(), "/xdg", user},
         dir / "in-use",
         {}},
        {"--home from a build folder: filled from its copy",
         "/srv/q",
         {dir / "build-with-copy", "", "/xdg", user},
         "/srv/q",
         dir / "build-with-copy/share/quorvane"},
        {"--home from a build folder without a copy: nothing to fill from",
         "/srv/q",
         {dir / "build", "", "/xdg", user},
         "/srv/q",
         {}},
        {"QUORVANE_HOME wins over a build folder",
         "",
         {dir / "build", "/env/q", "", user},
         "/env/q",
         {}},
        {"build folder: rwdb.txt beside", "", {dir / "build", "", "/xdg", user}, dir / "build", {}},
        {"build folder: template1 beside",
         "",
         {dir / "build-templates-only", "", "/xdg", user},
         dir / "build-templates-only",
         {}},
        {"installed: XDG_DATA_HOME", "", {installed, "", "/xdg", user}, "/xdg/quorvane", shipped},
        {"installed: no XDG_DATA_HOME",
         "",
         {installed, "", "", user},
         dir / "user/.local/share/quorvane",
         shipped},
        {"installed: relative XDG_DATA_HOME is ignored",
         "",
         {installed, "", "rel", user},
         dir / "user/.local/share/quorvane",
         shipped},
        {"installed without any home", "", {installed, "", "", ""}, installed, {}},
        {"no data anywhere", "", {dir / "bare/bin", "", "/xdg", user}, dir / "bare/bin", {}},
    };
    for (const Case& c : cases) {
        const ProgramFolderPlace place = LocateProgramFolder(c.home_option, c.env);
        EXPECT_EQ(place.folder, c.folder) << c.what;
        EXPECT_EQ(place.shipped, c.shipped) << c.what;
    }
}

// Shipped data under share/quorvane and the user's folder beside it.
class SetUpTest : public ::testing::Test {
protected:
    // Nothing is written under user_ here, so a test starts without a program folder unless it
    // makes one itself.
    SetUpTest() : shipped_(dir_ / "share/quorvane"), user_(dir_ / "data/quorvane") {
        Ship("rwdb.txt", "{happy|glad}\n");
        Ship("template1/index.html", "<html>#ARTICLE#</html>\n");
        // The length is given because the literal holds a zero byte: without it the string would
        // end after two bytes. The seven bytes show that files are copied as bytes, not as text.
        Ship("appimages/Image1.jpg", std::string("\xff\xd8\x00jpeg", 7));
        Ship("apparticles/one.txt", "One\nBody.\n");
    }
    // Called again with the same name, it stands for a newer version of the shipped file.
    void Ship(const std::string& name, const std::string& bytes) {
        dir_.Write("share/quorvane/" + name, bytes);
    }
    void UserWrite(const std::string& name, const std::string& bytes) {
        dir_.Write("data/quorvane/" + name, bytes);
    }
    // One program start. An error fails the test here, so callers compare just the notices; a test
    // that expects an error has to call SetUpProgramFolder itself.
    std::vector<std::string> Start() {
        const ProgramFolderSetup setup = SetUpProgramFolder({user_, shipped_});
        EXPECT_EQ(setup.error, "");
        return setup.notices;
    }
    // The notice for a folder that did not exist. One that was there but empty gets a "filled"
    // notice instead.
    std::string Created() const {
        return "created the program folder '" + user_.string() + "' from the shipped data";
    }
    // Must stay declared before the two paths: members are initialized in the order of their
    // declaration, and both paths are built from this one.
    TempDir dir_;
    fs::path shipped_;
    fs::path user_;
};

TEST_F(SetUpTest, FirstUseCopiesEveryShippedFileAndLaterStartsAreQuiet) {
    EXPECT_EQ(Start(), std::vector<std::string>{Created()});
    for (const char* name :
         {"rwdb.txt", "template1/index.html", "appimages/Image1.jpg", "apparticles/one.txt"}) {
        EXPECT_EQ(ReadAll(user_ / name), ReadAll(shipped_ / name)) << name;
    }
    EXPECT_TRUE(fs::exists(user_ / kShippedManifest));
    // Kept to show that a start with nothing new leaves the manifest's text as it was.
    const std::string manifest = ReadAll(user_ / kShippedManifest);
    EXPECT_EQ(Start(), std::vector<std::string>{});
    EXPECT_EQ(ReadAll(user_ / kShippedManifest), manifest);
    // No temporary file is left behind.
    size_t entries = 0;
    for (const auto& entry : fs::recursive_directory_iterator(user_)) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos)
            << entry.path();
        ++entries;
    }
    EXPECT_EQ(entries, 8u);  // 4 files, 3 folders, the manifest
}

TEST_F(SetUpTest, StartRemovesWhatAnInterruptedFillLeft) {
    // The temporary files of a fill killed half-way (its process is gone: no
    // process has a number past the kernel's largest), beside files that
    // look alike but are the user's or a living fill's.
    const std::string dead = std::to_string(1 << 23);
    // The test's own process, which is certain to be running while the fill looks at the number.
    const std::string living = std::to_string(::getpid());
    const struct {
        std::string name;
        bool removed;
    } cases[] = {
        {".rwdb.txt.tmp-" + dead + "-0", true},
        {"template1/.index.html.tmp-" + dead + "-3", true},
        {".rwdb.txt.new.tmp-" + dead + "-12", true},
        {std::string(".") + kShippedManifest + ".tmp-" + dead + "-7", true},
        {".rwdb.txt.tmp-" + living + "-0", false},          // a fill that is still running
        {".notes.txt.tmp-" + dead + "-0", false},           // not the name of a shipped file
        {".rwdb.txt.tmp-" + dead + "-x", false},            // not the form of a temporary name
        {"template1/.rwdb.txt.tmp-" + dead + "-0", false},  // not beside rwdb.txt
        {"mine/.one.txt.tmp-" + dead + "-0", false},        // not in a folder the fill writes
    };
    // These files also make the folder exist and not be empty, so this start is not a first use,
    // though the shipped files are still missing from it.
    for (const auto& c : cases) UserWrite(c.name, "partial");
    Start();
    for (const auto& c : cases) EXPECT_EQ(fs::exists(user_ / c.name), !c.removed) << c.name;
    // The removal does not get in the way of the fill: the missing rule base is copied although a
    // living fill's temporary file for it is still there.
    EXPECT_EQ(ReadAll(user_ / "rwdb.txt"), ReadAll(shipped_ / "rwdb.txt"));
}

TEST_F(SetUpTest, ChangedFilesAreKeptAndUntouchedOnesTakeNewerShippedVersions) {
    Start();
    // From here the two sides differ in each way that matters: rwdb.txt and index.html changed on
    // both, one.txt only in the shipped data, and two.txt is new there.
    UserWrite("rwdb.txt", "{happy|cheerful}\n");
    UserWrite("template1/index.html", "<html>mine #ARTICLE#</html>\n");
    Ship("rwdb.txt", "{happy|glad|joyful}\n");
    Ship("template1/index.html", "<html>new #ARTICLE#</html>\n");
    Ship("apparticles/one.txt", "One\nNew body.\n");
    Ship("apparticles/two.txt", "Two\n");

    // The notices follow the sorted order of the paths, so rwdb.txt comes before template1. The
    // replaced one.txt and the added two.txt are brought in without a word.
    EXPECT_EQ(Start(),
              (std::vector<std::string>{
                  "kept your changed rwdb.txt; the shipped rule base is beside it as rwdb.txt.new",
                  "kept your changed 'template1/index.html'; the shipped version is '" +
                      (shipped_ / "template1/index.html").string() + "'",
              }));
    EXPECT_EQ(ReadAll(user_ / "rwdb.txt"), "{happy|cheerful}\n");
    EXPECT_EQ(ReadAll(user_ / "rwdb.txt.new"), "{happy|glad|joyful}\n");
    EXPECT_EQ(ReadAll(user_ / "template1/index.html"), "<html>mine #ARTICLE#</html>\n");
    EXPECT_EQ(ReadAll(user_ / "apparticles/one.txt"), "One\nNew body.\n");
    EXPECT_EQ(ReadAll(user_ / "apparticles/two.txt"), "Two\n");

    // The newer versions are offered once; the user's files stay as they are.
    EXPECT_EQ(Start(), std::vector<std::string>{});
    EXPECT_EQ(ReadAll(user_ / "rwdb.txt"), "{happy|cheerful}\n");
    EXPECT_EQ(ReadAll(user_ / "template1/index.html"), "<html>mine #ARTICLE#</html>\n");

    // A changed file with no newer shipped version: kept, nothing said.
    UserWrite("apparticles/one.txt", "Mine\n");
    // The manifest already holds the hash of the shipped one.txt, which counts as offered, so the
    // difference alone brings no notice.
    EXPECT_EQ(Start(), std::vector<std::string>{});
    EXPECT_EQ(ReadAll(user_ / "apparticles/one.txt"), "Mine\n");

    // A file the user deleted comes back.
    fs::remove(user_ / "apparticles/two.txt");
    // A missing file is copied whether or not its version was offered before, so deleting a file
    // is no way to be rid of it.
    EXPECT_EQ(Start(), std::vector<std::string>{});
    EXPECT_EQ(ReadAll(user_ / "apparticles/two.txt"), "Two\n");
}

TEST_F(SetUpTest, AManifestPastItsLimitCountsAsMissing) {
    Start();
    // The manifest records rwdb.txt as the user left it, untouched, but has
    // grown past what a start reads: as without a manifest, the file counts
    // as the user's and is kept, where it would take the newer version.
    const std::string manifest = ReadAll(user_ / kShippedManifest);
    // The padding alone is as long as the limit, so the whole is past it. It would read as one
    // comment line after valid entries, so it is the size, not the content, that makes the
    // manifest count as missing.
    UserWrite(kShippedManifest, manifest + std::string(kManifestLimit, '#'));
    Ship("rwdb.txt", "{happy|glad|joyful}\n");
    EXPECT_EQ(Start(), std::vector<std::string>{"kept your changed rwdb.txt; the shipped rule base "
                                                "is beside it as rwdb.txt.new"});
    // These are the bytes of the earlier shipped version, but without a record nothing tells them
    // from the user's own.
    EXPECT_EQ(ReadAll(user_ / "rwdb.txt"), "{happy|glad}\n");
    // The manifest written anew is small again.
    EXPECT_LT(fs::file_size(user_ / kShippedManifest), kManifestLimit);
}

TEST_F(SetUpTest, LargeFilesOfTheUserAreComparedByTheirSize) {
    // A 3 GB rule base and a 1 GB manifest, both sparse: a start reads
    // neither whole, and keeps the rule base as changed.
    Start();
    // Growing a file this way adds zeros without writing them. The rule base then has neither the
    // shipped nor the recorded size, and the manifest is far past its limit.
    for (const auto& [name, size] : {std::pair<std::string, std::uintmax_t>{"rwdb.txt", 3ull << 30},
                                     {kShippedManifest, 1ull << 30}}) {
        fs::resize_file(user_ / name, size);
    }
    Ship("rwdb.txt", "{happy|glad|joyful}\n");
    EXPECT_EQ(Start(), std::vector<std::string>{"kept your changed rwdb.txt; the shipped rule base "
                                                "is beside it as rwdb.txt.new"});
    // The size stands in for the content here, since reading the file back would cost the 3 GB
    // that the start avoids.
    EXPECT_EQ(fs::file_size(user_ / "rwdb.txt"), 3ull << 30);
    EXPECT_EQ(ReadAll(user_ / "rwdb.txt.new"), "{happy|glad|joyful}\n");
    // The other files lost their records with the manifest, but equal the shipped versions and are
    // simply recorded again.
    EXPECT_EQ(ReadAll(user_ / "template1/index.html"), ReadAll(shipped_ / "template1/index.html"));
}

TEST_F(SetUpTest, FilesOfUnknownOriginAreKept) {
    // A folder the user filled before there was a manifest.
    UserWrite("rwdb.txt", "{own|rules}\n");
    // Equal to the shipped file, so it is recorded without a notice although the manifest does not
    // know it.
    UserWrite("apparticles/one.txt", "One\nBody.\n");
    EXPECT_EQ(
        Start(),
        std::vector<std::string>{
            "kept your changed rwdb.txt; the shipped rule base is beside it as rwdb.txt.new"});
    EXPECT_EQ(ReadAll(user_ / "rwdb.txt"), "{own|rules}\n");
    EXPECT_EQ(ReadAll(user_ / "rwdb.txt.new"), "{happy|glad}\n");
    EXPECT_EQ(ReadAll(user_ / "template1/index.html"), "<html>#ARTICLE#</html>\n");
}

TEST_F(SetUpTest, LinksInsideTheFolderAreNeverFollowed) {
    dir_.Write("outside/index.html", "outside page\n");
    dir_.Write("outside-rules.txt", "outside rules\n");
    fs::create_directories(user_);
    // Covers both kinds of link: a folder on the way to a shipped file, and the file itself.
    fs::create_directory_symlink(dir_ / "outside", user_ / "template1");
    fs::create_symlink(dir_ / "outside-rules.txt", user_ / "rwdb.txt");
    EXPECT_EQ(Start(),
              (std::vector<std::string>{
                  "left 'rwdb.txt' alone: it is a link",
                  "left 'template1/index.html' alone: 'template1' is a link or not a folder",
              }));
    EXPECT_EQ(ReadAll(dir_ / "outside/index.html"), "outside page\n");
    EXPECT_EQ(ReadAll(dir_ / "outside-rules.txt"), "outside rules\n");
    // Still the one page: neither a copy nor a temporary file was made through the link.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "outside"), fs::directory_iterator()), 1);
    EXPECT_TRUE(fs::is_symlink(user_ / "rwdb.txt"));
    // A link stops just the files it stands in the way of; the rest are filled in.
    EXPECT_EQ(ReadAll(user_ / "apparticles/one.txt"), "One\nBody.\n");
    // Files left alone are recorded as offered too, which keeps the notices from coming back at
    // each start.
    EXPECT_EQ(Start(), std::vector<std::string>{});  // said once
}

TEST_F(SetUpTest, AnEmptyFolderIsFilledAndSaysSoOnce) {
    fs::create_directories(user_);
    EXPECT_EQ(Start(), std::vector<std::string>{"filled the program folder '" + user_.string() +
                                                "' from the shipped data"});
    EXPECT_EQ(ReadAll(user_ / "template1/index.html"), "<html>#ARTICLE#</html>\n");
    // The folder now holds files, so it no longer counts as empty.
    EXPECT_EQ(Start(), std::vector<std::string>{});
}

TEST_F(SetUpTest, AFolderThatCannotBeCreatedIsAnError) {
    // A plain file where a parent folder is needed, so that creating the folder fails whatever
    // rights the test runs with.
    dir_.Write("file", "x");
    const ProgramFolderSetup setup = SetUpProgramFolder({dir_ / "file/quorvane", shipped_});
    EXPECT_EQ(setup.error, "cannot create the program folder '" +
                               (dir_ / "file/quorvane").string() + "': Not a directory");
    // The error returns before the notice about a created folder is added.
    EXPECT_EQ(setup.notices, std::vector<std::string>{});
}

TEST(ProgramFolder, AFolderUsedAsItIsIsNotTouched) {
    TempDir dir;
    // An empty shipped path ends the set-up at once, before the folder would be created.
    EXPECT_EQ(SetUpProgramFolder({dir / "home", {}}).notices, std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(dir / "home"));
}

}  // namespace
}  // namespace quorvane::kit
