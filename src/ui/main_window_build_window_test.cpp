// The main window as a user meets it around a build: the background that is
// clicked is the one built, the progress bar, the inputs held while the build
// runs, closing during a build, the please-wait texts, the seeded generator.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImageReader>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "cli/command_options.h"
#include "cli/commands.h"
#include "kit/spin.h"
#include "kit/tool_kit.h"
#include "kit/version.h"
#include "support/temp_dir.h"
#include "ui/quick_rewriter_window.h"
#include "ui/rule_loading.h"
#include "ui/settings_panel.h"
#include "ui/window_test_fixture.h"

namespace quorvane::ui {
namespace {

// The preview as it shows `file`: scaled into the preview box.
QImage PreviewOf(const fs::path& file, const QLabel* preview) {
    QImageReader reader(QString::fromStdString(file.string()));
    reader.setAutoTransform(true);
    return reader.read()
        .scaled(preview->size() * preview->devicePixelRatioF(), Qt::KeepAspectRatio,
                Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32);
}

QImage Shown(const QLabel* preview) {
    return preview->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
}

TEST_F(MainWindowTest, TheBackgroundSelectedIsPreviewedAndBuilt) {
    Show(1240, 820);
    Click("cmdDummy");
    QTest::mouseClick(Find<ui::StepTab>("stepTab1"), Qt::LeftButton);
    auto* list = Find<QListWidget>("File2");
    auto* preview = Find<QLabel>("Image1");
    const fs::path images = home_ / "appimages";
    EXPECT_EQ(Shown(preview), PreviewOf(images / "Image288.jpg", preview));  // the demo's

    ClickItem(list, "Image202.jpg");
    EXPECT_EQ(window_->settingsPanel()->File2FileName(), "Image202.jpg");
    EXPECT_EQ(Shown(preview), PreviewOf(images / "Image202.jpg", preview));
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(window_->settingsPanel()->File2FileName(), "Image145.jpg");
    EXPECT_EQ(Shown(preview), PreviewOf(images / "Image145.jpg", preview));
    QTest::mouseDClick(
        list->viewport(), Qt::LeftButton, {},
        list->visualItemRect(list->findItems("Image317.jpg", Qt::MatchExactly)[0]).center());
    EXPECT_EQ(Shown(preview), PreviewOf(images / "Image317.jpg", preview));

    // "Refresh" keeps the selected image and its preview.
    QTest::mouseClick(Find<QLabel>("Label28"), Qt::LeftButton);
    EXPECT_EQ(window_->settingsPanel()->File2FileName(), "Image317.jpg");
    EXPECT_EQ(Shown(preview), PreviewOf(images / "Image317.jpg", preview));

    ClickItem(list, "Image202.jpg");
    Click("vbtnLoad");
    WaitForBuild();
    EXPECT_EQ(
        quorvane::testing::ReadAll(home_ / "output" / "template1" / "assets" / "images" / "bg.jpg"),
        quorvane::testing::ReadAll(images / "Image202.jpg"));

    // The selected image gone after "Refresh": nothing is selected and nothing previewed.
    fs::remove(images / "Image202.jpg");
    QTest::mouseClick(Find<QLabel>("Label28"), Qt::LeftButton);
    EXPECT_EQ(window_->settingsPanel()->File2FileName(), "");
    EXPECT_TRUE(preview->pixmap().isNull());
}

TEST_F(MainWindowTest, ProgressBarCountsThePagesTheBuildWritesAndFitsItsText) {
    // Twelve articles, five of them selected: twelve pages.
    Show(1240, 820);
    Click("cmdDummy");
    QTest::mouseClick(Find<ui::StepTab>("stepTab2"), Qt::LeftButton);
    Click("vbtnLoad");
    auto* bar = Find<QProgressBar>("prgBuild");
    EXPECT_EQ(bar->text(), "0 of 12 pages");
    const int text_width = bar->fontMetrics().horizontalAdvance("8888 of 8888 pages");
    for (const QSize size : {QSize(1024, 700), QSize(1240, 820), QSize(1600, 1000)}) {
        window_->resize(size);
        for (int pass = 0; pass < 3; ++pass) {
            QApplication::sendPostedEvents(nullptr,
                                           QEvent::LayoutRequest);  // the layout, not the build
        }
        ASSERT_TRUE(bar->isVisible());
        EXPECT_GE(bar->width(), text_width + 16) << size.width() << "x" << size.height();
    }
    WaitForBuild();
    ASSERT_TRUE(window_->lastReport().has_value());
    EXPECT_EQ(window_->lastReport()->pages.size(), 12u);
}

TEST_F(MainWindowTest, BuildHoldsWhatItReadsAndRestoresItAfter) {
    Click("cmdDummy");
    Click("vbtnLoad");
    ASSERT_TRUE(window_->building());
    const std::vector<const char*> held = {"Dir1",
                                           "cmdBrowse",
                                           "File1",
                                           "cmdSelectArticle0",
                                           "cmdSelectArticle4",
                                           "txtSiteName",
                                           "txtAdTitle",
                                           "txtVideoUrl",
                                           "File2",
                                           "Label28",
                                           "cboVariation",
                                           "cmdOptin",
                                           "chkRewriteArticles",
                                           "chkKeepCapitals",
                                           "chkKeepOriginal",
                                           "vbtnLoad",
                                           "cmdDummy"};
    for (const char* name : held) EXPECT_FALSE(Find<QWidget>(name)->isEnabled()) << name;
    for (const char* name : {"Command4", "Command1", "Command2", "stepTab0", "stepTab1"}) {
        EXPECT_TRUE(Find<QWidget>(name)->isEnabled()) << name;
    }
    WaitForBuild();
    for (const char* name : held) EXPECT_TRUE(Find<QWidget>(name)->isEnabled()) << name;
}

TEST_F(MainWindowTest, ClosingDuringABuildAsksAndKeepsWaitingOnNo) {
    Show(1240, 820);
    Click("cmdDummy");
    Click("Command4");  // the Quick Rewriter keeps the program running
    messages_.shown.clear();
    Click("vbtnLoad");
    messages_.answer = false;
    Click("Command2");
    EXPECT_TRUE(window_->isVisible());
    EXPECT_TRUE(window_->building());
    WaitForBuild();
    EXPECT_EQ(messages_.shown,
              (std::vector<QString>{
                  QString(kBuildRunningTitle) + "? " + kBuildRunningText,
                  "Done: Done! Process complete. Click the 'Open Output Folder' to see the site"}));
    EXPECT_TRUE(window_->isVisible());
    window_->quickRewriter()->close();
}

TEST_F(MainWindowTest, ClosingDuringABuildStopsItOnYesAndClosesWithoutAMessage) {
    Show(1240, 820);
    Click("cmdDummy");
    Click("vbtnLoad");
    WaitForBuild();
    Click("Command4");
    // The second build asks before replacing the template's files; while it
    // asks, the user closes the main window and chooses to stop.
    bool visible_while_stopping = false;
    messages_.on_question = [&](const QString& title) {
        if (title == "Replace Files") {
            QTest::mouseClick(Find<QPushButton>("Command2"), Qt::LeftButton);
            visible_while_stopping = window_->isVisible() && window_->building();
        }
        return true;
    };
    messages_.shown.clear();
    Click("vbtnLoad");
    WaitForBuild();
    EXPECT_TRUE(visible_while_stopping);
    ASSERT_EQ(messages_.shown.size(), 2u);  // no closing message without the window
    EXPECT_TRUE(messages_.shown[0].startsWith("Replace Files? "));
    EXPECT_EQ(messages_.shown[1], QString(kBuildRunningTitle) + "? " + kBuildRunningText);
    EXPECT_FALSE(window_->isVisible());
    ASSERT_TRUE(window_->lastReport().has_value());
    EXPECT_TRUE(window_->lastReport()->pages.empty());
    ASSERT_EQ(window_->lastReport()->failures.size(), 1u);
    EXPECT_EQ(window_->lastReport()->failures[0].step, "stop");
    window_->quickRewriter()->close();
}

// The build ends while "Build Running" waits for an answer: the question is
// closed, whatever it would have been answered, the closing message tells how
// the build ended and the window closes as the user asked.
TEST_F(MainWindowTest, ABuildThatEndsWhileClosingIsAskedClosesTheQuestion) {
    for (const bool stop : {true, false}) {
        SCOPED_TRACE(stop ? "Yes" : "No");
        window_ = std::make_unique<MainWindow>(home_, services_);
        Show(1240, 820);
        Click("cmdDummy");
        Click("Command4");  // the Quick Rewriter keeps the program running
        messages_.shown.clear();
        messages_.on_question = [&](const QString& title) {
            if (title == kBuildRunningTitle) WaitForBuild();
            return stop;
        };
        Click("vbtnLoad");
        Click("Command2");
        EXPECT_EQ(messages_.shown,
                  (std::vector<QString>{QString(kBuildRunningTitle) + "? " + kBuildRunningText,
                                        "Question closed",
                                        "Done: Done! Process complete. Click the 'Open Output "
                                        "Folder' to see the site"}));
        EXPECT_FALSE(window_->isVisible());
        EXPECT_FALSE(window_->building());
        ASSERT_TRUE(window_->lastReport().has_value());
        EXPECT_EQ(window_->lastReport()->status, site::BuildStatus::kDone);
        window_->quickRewriter()->close();
        fs::remove_all(home_ / "output");
    }
}

TEST_F(MainWindowTest, PleaseWaitSaysTheArticlesAreRewritten) {
    window_->Timer1_Timer();
    Click("cmdDummy");
    QTest::mouseClick(Find<QCheckBox>("chkRewriteArticles"), Qt::LeftButton);
    Click("vbtnLoad");
    EXPECT_EQ(Text("lblPleaseWait"), "Please Wait (Rewriting Article)...");
    WaitForBuild();
    EXPECT_FALSE(Find<QLabel>("lblPleaseWait")->isVisibleTo(window_.get()));
}

// While the "Replace Files" question waits, nothing runs: neither the notice
// nor the page count shows; both come back once the build works again.
TEST_F(MainWindowTest, NoticeAndPageCountHideWhileTheReplaceQuestionWaits) {
    Show(1240, 820);
    window_->Timer1_Timer();
    Click("cmdDummy");
    Click("vbtnLoad");
    WaitForBuild();
    QTest::mouseClick(Find<ui::StepTab>("stepTab2"), Qt::LeftButton);
    QTest::mouseClick(Find<QCheckBox>("chkRewriteArticles"), Qt::LeftButton);
    auto* bar = Find<QProgressBar>("prgBuild");
    auto* notice = Find<QLabel>("lblPleaseWait");
    auto* blink = Find<QTimer>("tmrPleaseWait");
    struct Seen {
        bool notice, bar, blinking;
    };
    std::vector<Seen> asked;
    messages_.on_question = [&](const QString& title) {
        if (title == "Replace Files") {
            asked.push_back({notice->isVisible(), bar->isVisible(), blink->isActive()});
        }
        return true;
    };
    // The page count as it moves after the answer.
    std::vector<bool> bar_after_answer;
    QObject::connect(bar, &QProgressBar::valueChanged, window_.get(), [&] {
        if (!asked.empty()) bar_after_answer.push_back(bar->isVisible());
    });
    Click("vbtnLoad");
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(blink->isActive());
    WaitForBuild();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_FALSE(asked[0].notice);
    EXPECT_FALSE(asked[0].bar);
    EXPECT_FALSE(asked[0].blinking);
    ASSERT_FALSE(bar_after_answer.empty());
    EXPECT_EQ(bar_after_answer, std::vector<bool>(bar_after_answer.size(), true));
    EXPECT_EQ(window_->lastReport()->status, site::BuildStatus::kDone);
    EXPECT_FALSE(notice->isVisible());
    EXPECT_FALSE(bar->isVisible());
}

// The loading notice of both windows under a clock stepped by hand: shown on
// the first tick, hidden only when two ticks 500 ms apart count the same
// number of rule lines; a tick that comes early is not counted.
TEST_F(MainWindowTest, LoadingNoticesFollowTheTicks) {
    struct Tick {
        std::int64_t at_ms;
        bool shown;
    };
    const struct {
        const char* rules;  // nullptr: no rule file
        std::vector<Tick> ticks;
    } cases[] = {
        {"{big|large}\n", {{0, true}, {500, false}}},
        {"{big|large}\n{small|little}\n",
         {{0, true}, {300, true}, {500, true}, {900, true}, {1000, false}}},
        {"{big|large}\n{small|little}\n", {{0, true}, {500, true}, {1000, false}}},
        {nullptr, {{0, true}, {480, true}, {500, true}, {999, true}, {1000, false}}},
    };
    std::int64_t now = 0;
    services_.clock = [&now] { return now; };
    for (const auto& c : cases) {
        fs::remove(home_ / "rwdb.txt");
        if (c.rules != nullptr) dir_.Write("home/rwdb.txt", c.rules);
        MainWindow window(home_, services_);
        ui::QuickRewriterWindow rewriter(home_, {}, services_);
        struct Host {
            const char* caption;
            QLabel* label;
            std::function<void()> tick;
        } hosts[] = {
            {"Please Wait (Loading Data)...", window.findChild<QLabel*>("lblPleaseWait"),
             [&] { window.Timer1_Timer(); }},
            {"Please Wait (Loading Synonyms)...", rewriter.findChild<QLabel*>("lblPleaseWait"),
             [&] { rewriter.Timer1_Timer(); }}};
        for (const Host& host : hosts) {
            for (const Tick& tick : c.ticks) {
                now = 100'000 + tick.at_ms;
                host.tick();
                EXPECT_EQ(host.label->isVisibleTo(host.label->window()), tick.shown)
                    << (c.rules ? c.rules : "no file") << " at " << tick.at_ms
                    << " ms: " << host.caption;
                EXPECT_EQ(host.label->text(),
                          tick.shown ? QString(host.caption) : QString("Please Wait ..."));
            }
        }
    }
    services_.clock = ui::RealWindowServices(std::nullopt).clock;
}

TEST_F(MainWindowTest, FilledFieldsShowTheStartOfTheirText) {
    Show(1024, 700);
    Click("cmdDummy");
    QTest::mouseClick(Find<ui::StepTab>("stepTab1"), Qt::LeftButton);
    for (QLineEdit* edit : window_->settingsPanel()->findChildren<QLineEdit*>()) {
        EXPECT_EQ(edit->cursorPosition(), 0)
            << edit->objectName().toStdString() << ": " << edit->text().toStdString();
    }
}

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

// The HTML pages of `site`: each file name, then its bytes.
std::map<std::string, std::string> HtmlPages(const fs::path& site) {
    std::map<std::string, std::string> pages;
    for (const auto& e : fs::directory_iterator(site)) {
        if (e.path().extension() == ".html")
            pages[e.path().filename().string()] = quorvane::testing::ReadAll(e.path());
    }
    return pages;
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

TEST(WindowOptions, AreParsedByTheCommandLineOptionCode) {
    // A program folder in use: the options choose it and nothing fills it.
    testing::TempDir dir;
    dir.Write("home/rwdb.txt", "{a|b}\n");
    const std::string home = (dir / "home").string();
    const std::string home_option = "--home=" + home;
    const struct {
        std::vector<const char*> args;
        int status;
        std::optional<std::uint64_t> seed;
        std::string home;
        std::string err;
        bool before_qt = false;
    } cases[] = {
        {{}, -1, std::nullopt, "", ""},
        {{"--seed", "7", "--home", home.c_str()}, -1, 7, home, ""},
        {{home_option.c_str(), "--seed=12"}, -1, 12, home, ""},
        {{"--seed", "x"},
         2,
         std::nullopt,
         "",
         "quorvane-gui: --seed must be a whole number from 0 to 18446744073709551615, not 'x'\n"},
        {{"--seed", "18446744073709551616"},
         2,
         std::nullopt,
         "",
         "quorvane-gui: --seed must be a whole number from 0 to 18446744073709551615, not "
         "'18446744073709551616'\n"},
        {{"--seed", "18446744073709551615"}, -1, 18446744073709551615u, "", ""},
        {{"--home", ""},
         2,
         std::nullopt,
         "",
         "quorvane-gui: --home needs a folder, not an empty text\n"},
        {{"--bogus"},
         2,
         std::nullopt,
         "",
         "quorvane-gui: unknown option '--bogus'\nUsage: quorvane-gui [--home DIR] [--seed N]\n"},
        {{"--hom", home.c_str()},
         2,
         std::nullopt,
         "",
         "quorvane-gui: unknown option '--hom'; did you mean '--home'?\nUsage: quorvane-gui "
         "[--home DIR] [--seed N]\n"},
        {{"--seed"},
         2,
         std::nullopt,
         "",
         "quorvane-gui: --seed needs its N (the seed of every random choice)\nUsage: "
         "quorvane-gui [--home DIR] [--seed N]\n"},
        // Before Qt has taken its own options out, they pass; nothing is set up yet.
        {{"-platform", "offscreen", "--seed", "3"}, -1, 3, "", "", true},
        {{"--seed", "x", "-style", "fusion"},
         2,
         std::nullopt,
         "",
         "quorvane-gui: --seed must be a whole number from 0 to 18446744073709551615, not 'x'\n",
         true},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv = {"quorvane-gui"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        cli::CommonOptions options;
        std::ostringstream out;
        std::ostringstream err;
        const int status = cli::ParseWindowOptions(static_cast<int>(argv.size()), argv.data(),
                                                   &options, out, err, c.before_qt);
        const std::string where = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(status, c.status) << where;
        EXPECT_EQ(options.seed, c.seed) << where;
        EXPECT_EQ(options.home, c.home) << where;
        EXPECT_EQ(err.str(), c.err) << where;
        EXPECT_EQ(out.str(), "") << where;
        // The folder is resolved only once Qt has started.
        EXPECT_EQ(options.program_folder.empty(), status != -1 || c.before_qt) << where;
    }
    // --help and --version answer on standard output, before and after Qt starts.
    for (const bool before_qt : {true, false}) {
        for (const char* arg : {"--help", "-h", "--version"}) {
            const char* argv[] = {"quorvane-gui", arg};
            cli::CommonOptions options;
            std::ostringstream out, err;
            EXPECT_EQ(cli::ParseWindowOptions(2, argv, &options, out, err, before_qt), 0) << arg;
            EXPECT_EQ(out.str(), std::string(arg) == "--version"
                                     ? "Quorvane " + std::string(kit::kVersion) + "\n"
                                     : "Usage: quorvane-gui [--home DIR] [--seed N]\n"
                                       "  --home DIR   the program folder (templates, rwdb.txt, "
                                       "appimages, apparticles, output)\n"
                                       "  --seed N     seed of every random choice of the run\n"
                                       "  --version    the version\n"
                                       "  -h, --help   this text\n")
                << arg;
            EXPECT_EQ(err.str(), "") << arg;
        }
    }
}

}  // namespace
}  // namespace quorvane::ui
