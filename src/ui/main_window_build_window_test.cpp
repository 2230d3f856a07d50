// The main window as a user meets it around a build: the background that is
// clicked is the one built, the progress bar, the inputs held while the build
// runs, closing during a build, the please-wait texts, and the builds it refuses
// or finishes with a failed step.

#include <QApplication>
#include <QCheckBox>
#include <QImageReader>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QTimer>
#include <fstream>

#include "support/temp_dir.h"
#include "ui/article_panel.h"
#include "ui/quick_rewriter_window.h"
#include "ui/settings_panel.h"
#include "ui/window_test_fixture.h"

namespace quorvane::ui {
namespace {

// The preview as it shows `file`: scaled into the preview box.
QImage PreviewOf(const fs::path& file, const QLabel* preview) {
    // The reader applies the orientation stored in the file. Multiplying by the device pixel ratio
    // gives real pixels: a 200 by 150 label at ratio 2 needs an image fitted into 400 by 300.
    QImageReader reader(QString::fromStdString(file.string()));
    reader.setAutoTransform(true);
    return reader.read()
        .scaled(preview->size() * preview->devicePixelRatioF(), Qt::KeepAspectRatio,
                Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32);
}

QImage Shown(const QLabel* preview) {
    // Brought to the same format as PreviewOf, so that comparing the two images compares pixels
    // and not storage formats.
    return preview->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
}

// Selects a background by click, arrow key and double click, and expects the file name, the
// preview and finally the built site to follow the selection.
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
    // Image145.jpg is expected directly above Image202.jpg in the list. Moving there by key checks
    // that the preview follows the selection and not just the mouse.
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(window_->settingsPanel()->File2FileName(), "Image145.jpg");
    EXPECT_EQ(Shown(preview), PreviewOf(images / "Image145.jpg", preview));
    // Item views receive mouse events on their viewport, so the click goes there, at the centre of
    // the item's rectangle.
    QTest::mouseDClick(
        list->viewport(), Qt::LeftButton, {},
        list->visualItemRect(list->findItems("Image317.jpg", Qt::MatchExactly)[0]).center());
    EXPECT_EQ(Shown(preview), PreviewOf(images / "Image317.jpg", preview));

    // "Refresh" keeps the selected image and its preview.
    QTest::mouseClick(Find<QLabel>("Label28"), Qt::LeftButton);
    EXPECT_EQ(window_->settingsPanel()->File2FileName(), "Image317.jpg");
    EXPECT_EQ(Shown(preview), PreviewOf(images / "Image317.jpg", preview));

    // Differs from the demo's image and from the one previewed last, so a build that used an
    // earlier selection would fail the comparison below.
    ClickItem(list, "Image202.jpg");
    Click("vbtnLoad");
    WaitForBuild();
    // The bytes must match: the background goes into the site as an unchanged copy under a fixed
    // name.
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
    // The click has already set the total and the value 0. Progress from the build thread arrives
    // through queued calls, so the count has not moved yet.
    EXPECT_EQ(bar->text(), "0 of 12 pages");
    const int text_width = bar->fontMetrics().horizontalAdvance("8888 of 8888 pages");
    for (const QSize size : {QSize(1024, 700), QSize(1240, 820), QSize(1600, 1000)}) {
        window_->resize(size);
        // Laying out an outer widget can post new layout requests for inner ones, so several
        // rounds are run. Only this event type is sent, which leaves the build's queued calls
        // waiting and the bar visible.
        for (int pass = 0; pass < 3; ++pass) {
            QApplication::sendPostedEvents(nullptr,
                                           QEvent::LayoutRequest);  // the layout, not the build
        }
        ASSERT_TRUE(bar->isVisible());
        // The window asks for the text's width plus 60 pixels. The test demands only 16 beyond the
        // text, which leaves 44 pixels of room before it fails.
        EXPECT_GE(bar->width(), text_width + 16) << size.width() << "x" << size.height();
    }
    WaitForBuild();
    ASSERT_TRUE(window_->lastReport().has_value());
    // The report must list as many pages as the bar announced before the build began.
    EXPECT_EQ(window_->lastReport()->pages.size(), 12u);
}

TEST_F(MainWindowTest, BuildHoldsWhatItReadsAndRestoresItAfter) {
    Click("cmdDummy");
    Click("vbtnLoad");
    // building() stays true until the window takes the report in its event loop, so even a build
    // that finishes at once cannot upset the checks before WaitForBuild.
    ASSERT_TRUE(window_->building());
    // Names widgets from all the places a build reads. Those in the settings panel are not
    // disabled one by one: isEnabled() is false for a child of a disabled parent, and
    // SetBuildInputsEnabled disables that whole panel.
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
    // These read nothing into the running build, so the user can still change steps, open the
    // output folder, use the Quick Rewriter or ask to close.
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
    // Drops the message that ends the demo load, so that the list compared below starts with the
    // build.
    messages_.shown.clear();
    Click("vbtnLoad");
    // Answers the question with No: closeEvent has already ignored the event and returns without
    // asking the build to stop.
    messages_.answer = false;
    Click("Command2");
    EXPECT_TRUE(window_->isVisible());
    EXPECT_TRUE(window_->building());
    WaitForBuild();
    // The normal closing message after the question shows that the build ran to its end.
    EXPECT_EQ(messages_.shown,
              (std::vector<QString>{
                  QString(kBuildRunningTitle) + "? " + kBuildRunningText,
                  "Done: Done! Process complete. Click the 'Open Output Folder' to see the site"}));
    EXPECT_TRUE(window_->isVisible());
    // The Quick Rewriter is created without a parent, so the main window does not close it along
    // with itself.
    window_->quickRewriter()->close();
}

TEST_F(MainWindowTest, ClosingDuringABuildStopsItOnYesAndClosesWithoutAMessage) {
    Show(1240, 820);
    Click("cmdDummy");
    Click("vbtnLoad");
    // The first build leaves a site in place; without one, the second build would have nothing to
    // replace and would not ask.
    WaitForBuild();
    Click("Command4");
    // The second build asks before replacing the template's files; while it
    // asks, the user closes the main window and chooses to stop.
    bool visible_while_stopping = false;
    // The handler is entered twice, one call inside the other. "Replace Files" clicks Close,
    // closeEvent asks "Build Running", and the inner call answers Yes, which requests the stop.
    // Control then returns here, and "Replace Files" is answered Yes as well, which lets the
    // waiting build go on and notice the stop.
    messages_.on_question = [&](const QString& title) {
        if (title == "Replace Files") {
            QTest::mouseClick(Find<QPushButton>("Command2"), Qt::LeftButton);
            // Recorded at this point because the window closes as soon as the stopped build has
            // reported.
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
    // No page is written although the replacement was allowed: the stop request takes precedence,
    // and the report names it as its single failure.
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
        // A new window for each answer, since the one from the previous pass has been closed.
        window_ = std::make_unique<MainWindow>(home_, services_);
        Show(1240, 820);
        Click("cmdDummy");
        Click("Command4");  // the Quick Rewriter keeps the program running
        messages_.shown.clear();
        messages_.on_question = [&](const QString& title) {
            // Waiting here runs the event loop inside the open question. FinishBuild thus runs
            // while asking_to_close_ is set and calls CloseQuestion, which the test's messages
            // record as "Question closed". Back in closeEvent, building() is false, so the close
            // is accepted whatever value is returned here.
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
        // Without the old site the next pass is not asked "Replace Files", a question that this
        // handler would answer with the value of stop.
        fs::remove_all(home_ / "output");
    }
}

TEST_F(MainWindowTest, PleaseWaitSaysTheArticlesAreRewritten) {
    // Calls the handler directly instead of waiting 500 ms for the timer.
    window_->Timer1_Timer();
    Click("cmdDummy");
    QTest::mouseClick(Find<QCheckBox>("chkRewriteArticles"), Qt::LeftButton);
    Click("vbtnLoad");
    // Read straight after the click, before another tick of Timer1 can put its own caption into
    // the shared label.
    EXPECT_EQ(Text("lblPleaseWait"), "Please Wait (Rewriting Article)...");
    WaitForBuild();
    // isVisible() is false for any child of a window that is not shown. isVisibleTo() tells
    // whether the label would show with its window, so the check holds without a call to Show
    // here.
    EXPECT_FALSE(Find<QLabel>("lblPleaseWait")->isVisibleTo(window_.get()));
}

// While the "Replace Files" question waits, nothing runs: neither the notice
// nor the page count shows; both come back once the build works again.
TEST_F(MainWindowTest, NoticeAndPageCountHideWhileTheReplaceQuestionWaits) {
    Show(1240, 820);
    window_->Timer1_Timer();
    Click("cmdDummy");
    Click("vbtnLoad");
    // Puts a site in place, so that the second build has to ask.
    WaitForBuild();
    QTest::mouseClick(Find<ui::StepTab>("stepTab2"), Qt::LeftButton);
    QTest::mouseClick(Find<QCheckBox>("chkRewriteArticles"), Qt::LeftButton);
    auto* bar = Find<QProgressBar>("prgBuild");
    auto* notice = Find<QLabel>("lblPleaseWait");
    auto* blink = Find<QTimer>("tmrPleaseWait");
    // The state is only recorded while the question is open and compared after the build, when all
    // the handlers have returned.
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
    // Changes before the question are left out, among them the reset to 0 when the build starts.
    // What remains is the progress made after the answer.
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
    // Needed for the next check, which an empty list would pass without proving anything.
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
    // In the second case the ticks at 300 and 900 come less than 500 ms after the last counted
    // ones, at 0 and 500, so they change nothing and 1000 hides the notice. In the last case 480
    // and 999 are early in the same way, the latter by 1 ms.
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
    // The clock reads a local variable by reference, so it has to be replaced before this test
    // returns, as the last line does.
    services_.clock = [&now] { return now; };
    for (const auto& c : cases) {
        fs::remove(home_ / "rwdb.txt");
        if (c.rules != nullptr) dir_.Write("home/rwdb.txt", c.rules);
        // Both windows are new for each case, so no rules or tick times carry over from the
        // previous rule file.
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
                // The times start from 100000, so the tick at 300 reads 100300. For the second
                // window the clock goes back to the start, so the ticks of one must not count for
                // the other.
                now = 100'000 + tick.at_ms;
                host.tick();
                EXPECT_EQ(host.label->isVisibleTo(host.label->window()), tick.shown)
                    << (c.rules ? c.rules : "no file") << " at " << tick.at_ms
                    << " ms: " << host.caption;
                // Once loading is over the label is not only hidden but also gets its neutral text
                // back, ready for the next use of the notice.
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
        // A line edit scrolls to its cursor, and setting text leaves the cursor at the end. A long
        // text in a narrow field would then show its tail, so the cursor has to be at 0.
        EXPECT_EQ(edit->cursorPosition(), 0)
            << edit->objectName().toStdString() << ": " << edit->text().toStdString();
    }
}

// With "Rewrite Articles" ticked and no usable rule file, the build lists
// the failed rule load in its closing message.
TEST_F(MainWindowTest, RewrittenBuildWithoutUsableRulesListsTheFailure) {
    const fs::path rules = home_ / "rwdb.txt";
    const struct {
        const char* name;
        bool remove;
        std::string reason;
    } cases[] = {{"missing", true, "No such file or directory"},
                 {"empty", false, "it holds no rule"}};
    for (const auto& c : cases) {
        if (c.remove) {
            fs::remove(rules);
        } else {
            // Opening the file with trunc empties it, and the temporary stream closes it at once.
            // The file then exists but holds no rule.
            std::ofstream(rules, std::ios::trunc);
        }
        fs::remove_all(home_ / "output");
        // The loaded rules belong to the window, so a new one is made after the rule file has
        // changed.
        window_ = std::make_unique<MainWindow>(home_, services_);
        Click("cmdDummy");
        messages_.shown.clear();
        Find<QCheckBox>("chkRewriteArticles")->setChecked(true);
        window_->Timer1_Timer();  // the rules are loaded
        Click("vbtnLoad");
        WaitForBuild();
        // The failure travels from rules_.failure() through the build request into the report. The
        // site is still built, and the message names the step that was left out together with its
        // reason.
        EXPECT_EQ(
            messages_.shown,
            (std::vector<QString>{QString::fromStdString(
                "(!) Incomplete: Some steps failed, and the site was built without them. Click the "
                "'Open Output Folder' to see the site\n\n"
                "These steps failed:\n- load rules '" +
                rules.string() + "': " + c.reason)}))
            << c.name;
    }
}

TEST_F(MainWindowTest, RefusedBuildsChangeNothing) {
    // No demo data is loaded, so the slots are empty and CheckSlots refuses in the click handler.
    // No thread starts, and there is nothing to wait for.
    Click("vbtnLoad");
    EXPECT_EQ(
        messages_.shown,
        (std::vector<QString>{"Missing Info: You need to select more articles for your site."}));
    EXPECT_FALSE(window_->building());
    EXPECT_TRUE(Find<QPushButton>("vbtnLoad")->isEnabled());

    // A slot whose article is gone: refused before the build starts.
    Click("cmdDummy");
    const fs::path gone = home_ / "apparticles" / "gone.txt";
    // Index 3 appears in the message as "featured article 3", so the number is shown without a
    // shift.
    window_->articlePanel()->FillSlot(3, QString::fromStdString(gone.string()), "gone.txt");
    messages_.shown.clear();
    Click("vbtnLoad");
    EXPECT_FALSE(window_->building());
    EXPECT_EQ(messages_.shown, (std::vector<QString>{QString::fromStdString(
                                   "(!) Error: Cannot use the article '" + gone.string() +
                                   "' as featured article 3: No such file or directory")}));
    EXPECT_TRUE(Find<QPushButton>("vbtnLoad")->isEnabled());
    EXPECT_FALSE(fs::exists(home_ / "output"));

    // Fills the slots again, which replaces the missing article in slot 3, so that the next
    // refusal can only concern the background.
    Click("cmdDummy");
    fs::remove_all(home_ / "appimages");
    Find<QLabel>("Label28");
    window_->settingsPanel()->Label28_Click();  // "Refresh": the list is empty now
    messages_.shown.clear();
    Click("vbtnLoad");
    // This refusal comes from the build itself: the slots pass the first check, the thread starts
    // with an empty background, and the report brings the error back. The checks below therefore
    // also cover the restoring of the buttons and the notice.
    WaitForBuild();
    EXPECT_EQ(messages_.shown, (std::vector<QString>{"Error: Please select a background."}));
    EXPECT_TRUE(Find<QPushButton>("vbtnLoad")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>("cmdDummy")->isEnabled());
    EXPECT_FALSE(Find<QLabel>("lblPleaseWait")->isVisibleTo(window_.get()));
    EXPECT_FALSE(fs::exists(home_ / "output"));
}

}  // namespace
}  // namespace quorvane::ui
