// The main window's seeded generator: builds from windows of one seed are
// the same, and the same as the command line's with the seed the window
// hands its build; a build and the Quick Rewriter draw side by side.

#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <fstream>
#include <map>
#include <sstream>

#include "cli/commands.h"
#include "kit/spin.h"
#include "kit/tool_kit.h"
#include "support/site_files.h"
#include "support/temp_dir.h"
#include "ui/quick_rewriter_window.h"
#include "ui/window_test_fixture.h"

namespace quorvane::ui {
namespace {

using quorvane::testing::HtmlPages;

// A build and the Quick Rewriter's "Spin" at the same time: each draws from a
// generator of its own (run under ThreadSanitizer by `make tsan`).
TEST_F(MainWindowTest, BuildAndQuickRewriterSpinAtOnce) {
    window_->Timer1_Timer();
    Click("cmdDummy");
    Find<QCheckBox>("chkRewriteArticles")->setChecked(true);
    Click("Command4");
    QWidget* rewriter = window_->quickRewriter();
    ASSERT_NE(rewriter, nullptr);
    static_cast<QPlainTextEdit*>(rewriter->findChild<QWidget*>("txtRewritten"))
        ->setPlainText("{a|b|c} {d|e|f} {g|h}");
    QSignalSpy done(window_.get(), &MainWindow::buildFinished);
    services_.random = kit::Random(5);
    Click("vbtnLoad");
    int spins = 0;
    while (done.isEmpty()) {
        QTest::mouseClick(rewriter->findChild<QWidget*>("vbtnPreview"), Qt::LeftButton);
        ++spins;
        QApplication::processEvents();
    }
    EXPECT_GT(spins, 0);
    // The window's generator gave the build its seed (two draws), then drew
    // every spin: the last preview is the last of those spins.
    kit::Random random(5);
    random.RandomNumber(0xFFFFFFFFu);
    random.RandomNumber(0xFFFFFFFFu);
    std::string last;
    for (int spin = 0; spin < spins; ++spin) last = kit::Spin("{a|b|c} {d|e|f} {g|h}", random);
    const QString preview =
        static_cast<QPlainTextEdit*>(rewriter->findChild<QWidget*>("txtPreview"))->toPlainText();
    EXPECT_EQ(preview.size(), 5);
    EXPECT_EQ(preview.toStdString(), last);
    EXPECT_EQ(window_->lastReport()->status, site::BuildStatus::kDone);
    rewriter->close();
}

// The same seed gives the same rewritten site, window after window.
TEST_F(MainWindowTest, SeededWindowsBuildTheSameSite) {
    std::vector<std::string> sites;
    for (int run = 0; run < 2; ++run) {
        window_.reset();
        services_.random = kit::Random(42);
        window_ = std::make_unique<MainWindow>(home_, services_);
        window_->Timer1_Timer();
        Click("cmdDummy");
        Find<QCheckBox>("chkRewriteArticles")->setChecked(true);
        Click("vbtnLoad");
        WaitForBuild();
        std::string pages;
        for (const site::PageWritten& page : window_->lastReport()->pages) {
            pages += page.file + "\n" +
                     quorvane::testing::ReadAll(home_ / "output" / "template1" / page.file);
        }
        sites.push_back(pages);
    }
    EXPECT_EQ(sites[0], sites[1]);
    EXPECT_EQ(sites[0].rfind("index.html\n", 0), 0u);  // the index page is written first
}

// The seed a build started from the window is given: the window's generator,
// seeded with `seed`, draws the high and then the low half.
std::uint64_t BuildSeed(std::uint64_t seed) {
    kit::Random window(seed);
    const std::uint64_t high = window.RandomNumber(0xFFFFFFFFu);
    const std::uint64_t low = window.RandomNumber(0xFFFFFFFFu);
    return (high << 32) | low;
}

// The same file names, and each page the same byte for byte.
void ExpectSamePages(const std::map<std::string, std::string>& window_pages,
                     const std::map<std::string, std::string>& core_pages,
                     const std::string& what) {
    std::vector<std::string> window_files, core_files;
    for (const auto& [file, page] : window_pages) window_files.push_back(file);
    for (const auto& [file, page] : core_pages) core_files.push_back(file);
    EXPECT_EQ(window_files, core_files) << what;
    for (const auto& [file, page] : core_pages) {
        if (window_pages.count(file) == 1) {
            EXPECT_EQ(window_pages.at(file), page) << what << file;
        }
    }
}

// The pages the command line's demo writes in `core_home` with `seed` and the
// settings `sets` (KEY=VALUE), or nothing when it fails.
std::map<std::string, std::string> CoreDemoPages(const fs::path& core_home, std::uint64_t seed,
                                                 const std::vector<std::string>& sets) {
    fs::remove_all(core_home / "output");
    const std::string seed_text = std::to_string(seed);
    std::vector<const char*> argv = {"quorvane",        "demo",   "--home",
                                     core_home.c_str(), "--seed", seed_text.c_str()};
    for (const std::string& set : sets) argv.insert(argv.end(), {"--set", set.c_str()});
    std::istringstream in;
    std::ostringstream out, err;
    const int status =
        cli::RunCommandLine(static_cast<int>(argv.size()), argv.data(), in, out, err);
    EXPECT_EQ(status, 0) << err.str();
    if (status != 0) return {};
    return HtmlPages(core_home / "output" / "template1");
}

// A seeded rewritten build from the window writes, page for page and byte for
// byte, what the command line's demo writes with the seed the window hands
// its build and the same rule file.
TEST_F(MainWindowTest, SeededRewrittenBuildWritesWhatTheCoreWritesWithThatSeed) {
    window_->Timer1_Timer();
    Click("cmdDummy");
    Find<QCheckBox>("chkRewriteArticles")->setChecked(true);
    services_.random = kit::Random(42);
    Click("vbtnLoad");
    WaitForBuild();
    ASSERT_TRUE(window_->lastReport().has_value());
    ASSERT_EQ(window_->lastReport()->status, site::BuildStatus::kDone);

    const fs::path core_home = dir_.path() / "core home";
    fs::copy(fs::path(QUORVANE_SOURCE_DIR) / "data", core_home, fs::copy_options::recursive);
    const std::map<std::string, std::string> window_pages =
        HtmlPages(home_ / "output" / "template1");
    const std::map<std::string, std::string> core_pages =
        CoreDemoPages(core_home, BuildSeed(42), {"rewrite_articles=true"});
    EXPECT_EQ(window_pages.size(), 12u);
    ExpectSamePages(window_pages, core_pages, "");
    // The rewriting did happen: the plain build of the same seed differs.
    const std::map<std::string, std::string> plain_pages =
        CoreDemoPages(core_home, BuildSeed(42), {});
    ASSERT_EQ(plain_pages.count("exercise-and-mood.html"), 1u);
    EXPECT_NE(window_pages.at("exercise-and-mood.html"), plain_pages.at("exercise-and-mood.html"));
}

// "Keep Capitals" and "Keep Original Words" reach the window's build as
// keep_capitals and keep_original reach the command line's.
TEST_F(MainWindowTest, KeptCapitalsAndOriginalsBuildWhatTheCoreBuildsWithThoseSettings) {
    const fs::path core_home = dir_.path() / "core home";
    fs::copy(fs::path(QUORVANE_SOURCE_DIR) / "data", core_home, fs::copy_options::recursive);
    // A capitalised term inside a sentence, and one in capitals, in both
    // program folders, so that keep_capitals has something to keep whatever
    // the shipped rules hold.
    for (const fs::path& home : {home_, core_home}) {
        std::ofstream(home / "rwdb.txt", std::ios::app) << "{sizeable|considerable}\n";
        std::ofstream(home / "apparticles" / "exercise and mood.txt", std::ios::app)
            << "\r\nIt made a Sizeable difference, and a SIZEABLE one.\r\n";
    }
    // The options change the site: none of the cases writes the pages of the
    // plain rewrite with the same seed.
    const std::map<std::string, std::string> plain_rewrite =
        CoreDemoPages(core_home, BuildSeed(42), {"rewrite_articles=true"});
    const struct {
        bool capitals;
        bool original;
    } cases[] = {{true, false}, {false, true}, {true, true}};
    for (const auto& c : cases) {
        window_ = std::make_unique<MainWindow>(home_, services_);
        window_->Timer1_Timer();
        Click("cmdDummy");
        Find<QCheckBox>("chkRewriteArticles")->setChecked(true);
        Find<QCheckBox>("chkKeepCapitals")->setChecked(c.capitals);
        Find<QCheckBox>("chkKeepOriginal")->setChecked(c.original);
        messages_.answer = true;  // a build after the first replaces the template's files
        services_.random = kit::Random(42);
        Click("vbtnLoad");
        WaitForBuild();
        ASSERT_TRUE(window_->lastReport().has_value());
        ASSERT_EQ(window_->lastReport()->status, site::BuildStatus::kDone);
        const std::string flags = std::string("keep_capitals=") + (c.capitals ? "true" : "false") +
                                  " keep_original=" + (c.original ? "true" : "false");
        const std::map<std::string, std::string> window_pages =
            HtmlPages(home_ / "output" / "template1");
        EXPECT_EQ(window_pages.size(), 12u) << flags;
        EXPECT_TRUE(window_pages != plain_rewrite) << flags;
        ExpectSamePages(
            window_pages,
            CoreDemoPages(core_home, BuildSeed(42),
                          {"rewrite_articles=true",
                           std::string("keep_capitals=") + (c.capitals ? "true" : "false"),
                           std::string("keep_original=") + (c.original ? "true" : "false")}),
            flags + " ");
    }
}

}  // namespace
}  // namespace quorvane::ui
