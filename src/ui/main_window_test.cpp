// The main window at start-up and through its three steps: the step tabs,
// the variation list, the article slots, the demo data and a build.

#include "ui/main_window.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <array>
#include <fstream>
#include <set>

#include "support/temp_dir.h"
#include "ui/article_panel.h"
#include "ui/messages.h"
#include "ui/settings_panel.h"
#include "ui/step_tab.h"
#include "ui/window_test_fixture.h"

namespace quorvane::ui {
namespace {

// Checks the window as the fixture makes it, before any input, then builds from that state. Texts
// are compared exactly, so the blanks at the ends of the window title and the group titles count
// too.
TEST_F(MainWindowTest, StartUpState) {
    EXPECT_EQ(window_->windowTitle(), "Quorvane 1.0.18 ");
    EXPECT_EQ(Text("lblAppName"), "Quorvane");
    EXPECT_EQ(Text("lblBy"), "");
    EXPECT_EQ(Panels(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(TabsInactive(), (std::vector<bool>{false, true, true}));
    EXPECT_EQ(Text("lblMenu0"), "Step 1: Select a Folder with Articles");
    EXPECT_EQ(Text("lblMenu1"), "Step 2: Customize Your Site");
    EXPECT_EQ(Text("lblMenu2"), "Step 3: Build It!");
    EXPECT_EQ(Find<QGroupBox>("frMenu0")->title(), " Step 1: Select a Folder with Articles  ");
    EXPECT_EQ(Find<QGroupBox>("frMenu1")->title(), " Step 2: Customize Your Site  ");
    EXPECT_EQ(Find<QGroupBox>("frMenu2")->title(), " Step 3: Build It!");
    auto* variation = Find<QComboBox>("cboVariation");
    // An ASSERT, because the item texts read next mean nothing if the list has another length.
    ASSERT_EQ(variation->count(), 2);
    EXPECT_EQ(variation->itemText(0), "1");
    EXPECT_EQ(variation->itemText(1), "2");
    EXPECT_EQ(variation->currentText(), "1");
    const struct {
        const char* field;
        const char* start;
    } fields[] = {{"txtSiteName", ""},
                  {"txtSiteHeadline", ""},
                  {"txtSiteDescription", ""},
                  {"txtFooter", ""},
                  {"txtRelatedArticles", "Featured Articles"},
                  {"txtReadMore", "Read More"},
                  {"txtMoreArticles", "More Articles"},
                  {"txtAdTitle", "Learn How to YXZ."},
                  {"txtAdDescription", "Learn How to XYZ with just some clicks."},
                  {"txtButtonText", "Learn More"},
                  {"txtButtonUrl", "http://"},
                  {"txtVideoUrl", ""}};
    // The twelve fields share this one check, so the field's name is added to a failure to tell
    // them apart.
    for (const auto& f : fields) EXPECT_EQ(Find<QLineEdit>(f.field)->text(), f.start) << f.field;
    EXPECT_EQ(Find<QListWidget>("File2")->currentRow(), 0);
    // A picture is already loaded at start-up, without a click in the image list.
    EXPECT_NE(Find<QLabel>("Image1")->pixmap().isNull(), true);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Find<QLabel>(QString("lblSelected%1").arg(i).toUtf8())->text(), "Not Selected");
    }
    EXPECT_EQ(Button("cmdSelectArticle0"), "Use Selected Article as the Main Article");
    EXPECT_EQ(Button("cmdSelectArticle3"), "Use Selected Article as Featured Article #3");
    EXPECT_FALSE(Find<QLabel>("lblPleaseWait")->isVisibleTo(window_.get()));
    EXPECT_EQ(window_->optinCode, "");

    // No video id yet: a build from here writes its index page from the
    // template without the video.
    dir_.Write("arts/a.txt", "A.");
    // The article is on disk before the folder is set, so the list has its one row when row 0 is
    // chosen next.
    window_->articlePanel()->SetDir1Path(QString::fromStdString((dir_ / "arts").string()));
    Find<QListWidget>("File1")->setCurrentRow(0);
    // One file fills all five slots. Each button is pressed once, from the empty state; a second
    // press would empty its slot again.
    for (int i = 0; i < 5; ++i) Click(QString("cmdSelectArticle%1").arg(i).toUtf8());
    Click("vbtnLoad");
    WaitForBuild();
    // Comparing the whole list also proves that the build raised no error and asked no question on
    // the way.
    EXPECT_EQ(messages_.shown,
              (std::vector<QString>{
                  "Done: Done! Process complete. Click the 'Open Output Folder' to see the site"}));
    const std::string index =
        quorvane::testing::ReadAll(home_ / "output" / "template1" / "index.html");
    // The page has its opt-in block although optinCode is empty.
    EXPECT_NE(index.find("<div class=\"optin\">"), std::string::npos);
    EXPECT_EQ(index.find("youtube"), std::string::npos);
}

// The variation box lists the variations whose two template folders exist,
// takes no typed text, and the one chosen with the keys is the one built.
TEST_F(MainWindowTest, VariationListOffersTheTemplatesThatExist) {
    // Every added folder is a copy of this one, so the cases differ in folder names and not in
    // template content.
    const fs::path one = home_ / "template1";
    const struct {
        std::vector<const char*> add;     // template folders made from template1's
        std::vector<const char*> remove;  // template folders taken away
        std::vector<QString> offered;
    } cases[] = {
        {{}, {}, {"1", "2"}},
        {{"template10", "template10_novideo", "template3", "template3_novideo", "template7"},
         {},
         {"1", "2", "3", "10"}},
        {{"template8_novideo", "templateBlue", "templateBlue_novideo"},
         {"template2_novideo"},
         {"1", "3", "10", "Blue"}},
    };
    // The cases build on each other, because home_ keeps its folders from one round to the next.
    // The second adds full pairs for 10 and 3, while template7 has no _novideo partner and stays
    // out; 10 comes after 3, so the order is by number and not by text. The third adds
    // template8_novideo without template8, which is not offered, puts Blue after the numbers, and
    // breaks the pair of 2. That leaves 1, 3, 10 and Blue.
    for (const auto& c : cases) {
        for (const char* name : c.add) fs::copy(one, home_ / name, fs::copy_options::recursive);
        for (const char* name : c.remove) fs::remove_all(home_ / name);
        // A new window is made after the folders have changed, so its list is compared with the
        // folders as they are in this round.
        window_ = std::make_unique<MainWindow>(home_, services_);
        auto* variation = Find<QComboBox>("cboVariation");
        std::vector<QString> offered;
        for (int i = 0; i < variation->count(); ++i) offered.push_back(variation->itemText(i));
        EXPECT_EQ(offered, c.offered) << c.offered.size();
        EXPECT_FALSE(variation->isEditable());
        EXPECT_EQ(variation->currentText(), "1");
    }
    // Typed text chooses no variation that is not offered.
    Show(1240, 820);
    Click("cmdDummy");
    QTest::mouseClick(Find<ui::StepTab>("stepTab1"), Qt::LeftButton);
    auto* variation = Find<QComboBox>("cboVariation");
    variation->setFocus();
    // The box has the focus and the key reaches it, but no offered name starts with 7, so the
    // choice stays at 1.
    QTest::keyClicks(variation, "7");
    EXPECT_EQ(window_->settingsPanel()->Read().variation, "1");
    // The list is now 1, 3, 10, Blue: the first press moves from 1 to 3 and the second from 3 to
    // 10.
    QTest::keyClick(variation, Qt::Key_Down);
    QTest::keyClick(variation, Qt::Key_Down);
    EXPECT_EQ(window_->settingsPanel()->Read().variation, "10");
    QTest::mouseClick(Find<ui::StepTab>("stepTab2"), Qt::LeftButton);
    // The demo data has left its own message, which would otherwise stand before the one from the
    // build.
    messages_.shown.clear();
    Click("vbtnLoad");
    WaitForBuild();
    EXPECT_EQ(messages_.shown,
              (std::vector<QString>{
                  "Done: Done! Process complete. Click the 'Open Output Folder' to see the site"}));
    // The output folder bears the name of the chosen template, which shows that the choice made
    // with the keys reached the build.
    EXPECT_TRUE(fs::is_regular_file(home_ / "output" / "template10" / "index.html"));
}

// Step 2's "Site address" maps onto the setting site_url, both ways.
TEST_F(MainWindowTest, SiteAddressIsTheSiteUrlSetting) {
    // First direction: what is typed in the field comes out of Read. An untouched field gives an
    // empty setting.
    EXPECT_EQ(window_->settingsPanel()->Read().site_url, "");
    Find<QLineEdit>("txtSiteAddress")->setText("https://example.com/");
    EXPECT_EQ(window_->settingsPanel()->Read().site_url, "https://example.com/");
    site::SiteSettings written;
    written.site_url = "http://other.org/";
    // Second direction: Write replaces the address typed above with the one from the settings.
    window_->settingsPanel()->Write(written);
    EXPECT_EQ(Find<QLineEdit>("txtSiteAddress")->text(), "http://other.org/");
}

// A word selected in the spintax panel gets the suggestion list too: Enter
// puts the ticked synonyms in a group, Ctrl+Z takes it back.
TEST_F(MainWindowTest, SpintaxPanelOffersSuggestionsForASelectedWord) {
    // The panel must be visible and laid out, because the test clicks at a place on the screen
    // taken from the text's geometry.
    Find<QWidget>("splitSpintax")->setVisible(true);
    window_->show();
    // Without the wait the box may not have its final size yet, and the double click could land
    // beside the word.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    auto* box = Find<QPlainTextEdit>("txtRewritten");
    box->setPlainText("We have a big dog.");
    QTextCursor cursor(box->document());
    // In "We have a big dog." the b is character 10, so position 11 lies between b and i, inside
    // the word.
    cursor.setPosition(11);
    QTest::mouseDClick(box->viewport(), Qt::LeftButton, {}, box->cursorRect(cursor).center());
    // The rest of the test depends on this selection, so it stops here if the double click has
    // caught another word.
    ASSERT_EQ(box->textCursor().selectedText(), "big");
    ASSERT_TRUE(Find<QWidget>("fraSuggestions")->isVisible());
    auto* list = Find<QListWidget>("lstSuggestions");
    QStringList ticked;
    // Collects the ticked words in list order, which is also their order in the group. Only the
    // part of an entry before its first blank is the synonym, so the rest is cut off.
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->checkState() == Qt::Checked)
            ticked << list->item(i)->text().section(' ', 0, 0);
    }
    // With nothing ticked the text expected below would be "{big|}", and the check would no longer
    // be about synonyms.
    ASSERT_FALSE(ticked.isEmpty());
    // The key goes to the text box and not to the list: the box keeps the typing while the
    // suggestions are open. With "large" and "huge" ticked, "big" would become "{big|large|huge}".
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(box->toPlainText(), "We have a {big|" + ticked.join('|') + "} dog.");
    // A single undo must bring back the whole sentence, so the replacement has to be one editing
    // step.
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box->toPlainText(), "We have a big dog.");
}

// Drives the loading by hand: the test calls the timer's handler itself and moves a fake clock, so
// it never waits for real time. The first call loads the rules and shows the label, the second
// notes their count, and the third finds the count unchanged and hides the label.
TEST_F(MainWindowTest, RulesLoadUnderTheStartUpTimer) {
    std::int64_t now = 0;
    // The clock reads the local `now` by reference, so it must be replaced before this test
    // returns.
    services_.clock = [&now] { return now; };
    auto* wait = Find<QLabel>("lblPleaseWait");
    window_->Timer1_Timer();
    EXPECT_TRUE(wait->isVisibleTo(window_.get()));
    EXPECT_EQ(wait->text(), "Please Wait (Loading Data)...");
    std::ifstream shipped(home_ / "rwdb.txt");
    std::size_t lines = 0;
    for (std::string line; std::getline(shipped, line);) ++lines;
    // A missing rule file would give zero lines, and the comparison below could then pass with
    // nothing loaded.
    EXPECT_GT(lines, 0u);
    // Each line of the file gives one entry, and all of them are there after the first tick.
    EXPECT_EQ(window_->lstReglas().size(), lines);
    now += 500;
    window_->Timer1_Timer();  // the count is taken
    EXPECT_TRUE(wait->isVisibleTo(window_.get()));
    now += 500;
    window_->Timer1_Timer();  // the same count again: done
    EXPECT_FALSE(wait->isVisibleTo(window_.get()));
    // The loading text is gone when the label is hidden, so a later wait shows the general one.
    EXPECT_EQ(wait->text(), "Please Wait ...");
    // services_ belongs to the fixture and outlives `now`; a later call of the old clock would
    // read a dead variable. The checks above are all EXPECT, since a failing ASSERT would return
    // before this line.
    services_.clock = ui::RealWindowServices(std::nullopt).clock;
}

// Goes through the steps by direct calls and by a real click on a tab, and checks that exactly one
// panel is shown each time and that the text typed in step 2 survives.
TEST_F(MainWindowTest, SwitchingStepsKeepsInputs) {
    Find<QLineEdit>("txtSiteName")->setText("Kept");
    window_->lblMenu_Click(2);
    EXPECT_EQ(Panels(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(TabsInactive(), (std::vector<bool>{true, true, false}));
    // Valid steps are 0 to 2; any other index must leave the current panel as it is.
    window_->lblMenu_Click(7);  // ignored
    EXPECT_EQ(Panels(), (std::vector<bool>{false, false, true}));
    // A click on the tab has to end in the same state as a call of lblMenu_Click with its index.
    QTest::mouseClick(Find<ui::StepTab>("stepTab1"), Qt::LeftButton);
    EXPECT_EQ(Panels(), (std::vector<bool>{false, true, false}));
    window_->lblMenu_Click(0);
    EXPECT_EQ(Panels(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(Find<QLineEdit>("txtSiteName")->text(), "Kept");
}

// Follows the slot buttons through their cycle: an empty slot takes the selected file, and a
// filled one empties. Each press also changes the label's text and colour and the button's
// caption.
TEST_F(MainWindowTest, SlotsFillAndEmpty) {
    dir_.Write("arts/a.txt", "A.");
    dir_.Write("arts/B.TXT", "B.");
    dir_.Write("arts/c.md", "not an article");
    dir_.Write("other/x.txt", "X.");
    window_->articlePanel()->SetDir1Path(QString::fromStdString((dir_ / "arts").string()));
    auto* files = Find<QListWidget>("File1");
    // The .md file is left out, and .TXT counts as well as .txt. The order ignores case, since
    // plain character order would put B.TXT before a.txt. An ASSERT, because item() returns null
    // for a missing row.
    ASSERT_EQ(files->count(), 2);
    EXPECT_EQ(files->item(0)->text(), "a.txt");
    EXPECT_EQ(files->item(1)->text(), "B.TXT");
    EXPECT_EQ(Text("lblFilesFound"), "2");

    // No file selected: a message, nothing changes.
    Click("cmdSelectArticle0");
    EXPECT_EQ(messages_.shown, (std::vector<QString>{"Error: Please select an article."}));
    EXPECT_EQ(Text("lblSelected0"), "Not Selected");

    files->setCurrentRow(0);
    Click("cmdSelectArticle0");
    EXPECT_EQ(Text("lblSelected0"), "a.txt");
    // The label shows only the file name; the full path is kept in its Tag property, so a slot
    // does not depend on the folder on show.
    EXPECT_EQ(Find<QLabel>("lblSelected0")->property("Tag").toString().toStdString(),
              (dir_ / "arts" / "a.txt").string());
    EXPECT_EQ(Find<QLabel>("lblSelected0")->styleSheet(), "color: #0000ff;");
    EXPECT_EQ(Button("cmdSelectArticle0"), "Remove Article (Main Article)");
    Click("cmdSelectArticle1");  // the same file may fill two slots
    EXPECT_EQ(Text("lblSelected1"), "a.txt");
    files->setCurrentRow(1);
    Click("cmdSelectArticle3");
    EXPECT_EQ(Button("cmdSelectArticle3"), "Remove Article ( #3)");
    Click("cmdSelectArticle3");  // a filled slot empties whatever is selected
    EXPECT_EQ(Text("lblSelected3"), "Not Selected");
    EXPECT_EQ(Find<QLabel>("lblSelected3")->styleSheet(), "color: #ff0000;");
    // The caption after emptying is not the one from start-up, which reads "Use Selected Article
    // as Featured Article #3".
    EXPECT_EQ(Button("cmdSelectArticle3"), "Use Current Article as Article #3");
    // Slot 0 still holds a.txt, so this press only empties it. The next press fills it from the
    // current row, which has been row 1 since the presses on slot 3, and so gives B.TXT.
    Click("cmdSelectArticle0");
    EXPECT_EQ(Button("cmdSelectArticle0"), "Use Current Article For Main Article");
    Click("cmdSelectArticle0");
    EXPECT_EQ(Text("lblSelected0"), "B.TXT");

    // Another folder: the count changes, the slots stay.
    window_->articlePanel()->SetDir1Path(QString::fromStdString((dir_ / "other").string()));
    EXPECT_EQ(Text("lblFilesFound"), "1");
    EXPECT_EQ(Text("lblSelected0"), "B.TXT");
    EXPECT_EQ(Text("lblSelected1"), "a.txt");
}

// Loads the demo data and checks what it fills in and the one field that it leaves alone.
TEST_F(MainWindowTest, DemoDataFillsTheWizard) {
    // Set before loading, so that the check below can tell a kept address from one that the demo
    // data wrote.
    Find<QLineEdit>("txtButtonUrl")->setText("http://kept.example");
    Click("cmdDummy");
    EXPECT_EQ(messages_.shown, (std::vector<QString>{"Done: Done! You can now create your site."}));
    const char* want[5] = {"can kids get depressed.txt", "dangers of depression.txt",
                           "depression explained.txt", "depression fighting foods.txt",
                           "signs and symptoms.txt"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Text(QString("lblSelected%1").arg(i).toUtf8()), want[i]);
    // Twelve files: five in the slots and seven besides.
    EXPECT_EQ(Text("lblFilesFound"), "12");
    EXPECT_EQ(Find<QLineEdit>("txtSiteName")->text(), "Depression Fighters");
    EXPECT_EQ(Find<QLineEdit>("txtVideoUrl")->text(), "fWFuQR_Wt4M");
    EXPECT_EQ(Find<QLineEdit>("txtFooter")->text(), "Depression Fighters - All Rights Reserved");
    EXPECT_EQ(Find<QLineEdit>("txtButtonUrl")->text(), "http://kept.example");
    EXPECT_EQ(Find<QListWidget>("File2")->currentItem()->text(), "Image288.jpg");
    // The article list shows every demo article; the seven outside the slots
    // get pages of their own when the site is built.
    std::vector<QString> listed;
    auto* files = Find<QListWidget>("File1");
    for (int i = 0; i < files->count(); ++i) listed.push_back(files->item(i)->text());
    EXPECT_EQ(listed,
              (std::vector<QString>{"building daily routines.txt", "can kids get depressed.txt",
                                    "dangers of depression.txt", "depression explained.txt",
                                    "depression fighting foods.txt", "exercise and mood.txt",
                                    "helping a friend.txt", "mindfulness basics.txt",
                                    "seasonal depression.txt", "signs and symptoms.txt",
                                    "sleep and depression.txt", "talking to a doctor.txt"}));
    EXPECT_TRUE(Find<QPushButton>("cmdDummy")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>("vbtnLoad")->isEnabled());
}

// "Keep Capitals" and "Keep Original Words" sit with "Rewrite Articles",
// unticked at start; "Load Dummy Data" leaves all three as they are.
TEST_F(MainWindowTest, DemoDataLeavesTheRewriteOptions) {
    // The order matters: the cases below match these names by index.
    const char* boxes[3] = {"chkRewriteArticles", "chkKeepCapitals", "chkKeepOriginal"};
    EXPECT_EQ(Find<QCheckBox>("chkKeepCapitals")->text(), "Keep Capitals");
    EXPECT_EQ(Find<QCheckBox>("chkKeepOriginal")->text(), "Keep Original Words");
    for (const char* box : boxes) {
        EXPECT_FALSE(Find<QCheckBox>(box)->isChecked()) << box;
        EXPECT_EQ(Find<QCheckBox>(box)->parentWidget()->objectName(), "frRewrite") << box;
    }
    // Each box is ticked alone once, so a mix-up between two boxes shows; the last case has all
    // three ticked.
    const std::array<bool, 3> cases[] = {
        {true, false, false}, {false, true, false}, {false, false, true}, {true, true, true}};
    for (const auto& ticked : cases) {
        // Sets all three boxes each time, so nothing carries over from the case before.
        for (int i = 0; i < 3; ++i) Find<QCheckBox>(boxes[i])->setChecked(ticked[i]);
        Click("cmdDummy");
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Find<QCheckBox>(boxes[i])->isChecked(), ticked[i]) << boxes[i];
    }
}

// Takes the window through two builds and the output button: the first build writes the site with
// rewriting on, and the second meets existing files and is told not to replace them.
TEST_F(MainWindowTest, BuildFromTheWindow) {
    Click("cmdDummy");
    // Drops the message of the demo data, so the list compared below holds only what the build
    // says.
    messages_.shown.clear();
    Find<QCheckBox>("chkRewriteArticles")->setChecked(true);
    // Called directly, because rewriting needs the rules and the test does not wait for the timer
    // itself.
    window_->Timer1_Timer();  // the rules are loaded
    Click("vbtnLoad");
    // The build goes on after the click has returned, so the locked buttons can only be seen here,
    // before WaitForBuild.
    EXPECT_FALSE(Find<QPushButton>("vbtnLoad")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>("cmdDummy")->isEnabled());
    WaitForBuild();
    EXPECT_EQ(messages_.shown,
              (std::vector<QString>{
                  "Done: Done! Process complete. Click the 'Open Output Folder' to see the site"}));
    EXPECT_TRUE(Find<QPushButton>("vbtnLoad")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>("cmdDummy")->isEnabled());
    EXPECT_FALSE(Find<QLabel>("lblPleaseWait")->isVisibleTo(window_.get()));
    const fs::path site = home_ / "output" / "template1";
    // The main article is the index page; the four featured and the seven
    // other articles have a page each.
    std::set<std::string> pages;
    // Only the .html files are compared, as the folder holds other entries such as assets. One
    // index page, four featured and seven other articles make twelve names. "can kids get
    // depressed" has no page of its own because it became index.html; in the other names blanks
    // turn into hyphens.
    for (const auto& entry : fs::directory_iterator(site)) {
        if (entry.path().extension() == ".html") pages.insert(entry.path().filename().string());
    }
    EXPECT_EQ(pages,
              (std::set<std::string>{"building-daily-routines.html", "dangers-of-depression.html",
                                     "depression-explained.html", "depression-fighting-foods.html",
                                     "exercise-and-mood.html", "helping-a-friend.html",
                                     "index.html", "mindfulness-basics.html",
                                     "seasonal-depression.html", "signs-and-symptoms.html",
                                     "sleep-and-depression.html", "talking-to-a-doctor.html"}));

    // A second build asks once before replacing the template's files; "No" keeps them.
    messages_.shown.clear();
    // From here on the test's messages answer every question with No.
    messages_.answer = false;
    // The temporary stream is closed at the end of this statement, so the changed text is on disk
    // before the build starts.
    std::ofstream(site / "assets" / "style.css") << "mine";
    Click("vbtnLoad");
    WaitForBuild();
    // Two messages: the question and the one that ends the build. An ASSERT, because the first one
    // is read next.
    ASSERT_EQ(messages_.shown.size(), 2u);
    EXPECT_TRUE(messages_.shown[0].startsWith("Replace Files? Some files in '"));
    EXPECT_EQ(quorvane::testing::ReadAll(site / "assets" / "style.css"), "mine");

    messages_.shown.clear();
    Click("Command1");
    EXPECT_EQ(
        messages_.shown,
        (std::vector<QString>{
            "Important: Instructions: Copy all the files to your website. Please make a backup "
            "of these files as they will be deleted the next time you make a site."}));
    // Must hold before opened_[0] is read; it also shows that the button opened one folder and not
    // several.
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0].toLocalFile().toStdString(), site.string());
}

}  // namespace
}  // namespace quorvane::ui
