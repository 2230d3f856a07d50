#include "ui/main_window.h"

#include <unistd.h>

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <array>
#include <fstream>

#include "kit/spin.h"
#include "kit/tool_kit.h"
#include "rewrite/engine.h"
#include "rewrite/rule_loading.h"
#include "support/temp_dir.h"
#include "ui/article_panel.h"
#include "ui/messages.h"
#include "ui/quick_rewriter_window.h"
#include "ui/rule_loading.h"
#include "ui/settings_panel.h"
#include "ui/step_tab.h"
#include "ui/window_test_fixture.h"

namespace quorvane::ui {
namespace {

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
    for (const auto& f : fields) EXPECT_EQ(Find<QLineEdit>(f.field)->text(), f.start) << f.field;
    EXPECT_EQ(Find<QListWidget>("File2")->currentRow(), 0);
    EXPECT_NE(Find<QLabel>("Image1")->pixmap().isNull(), true);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Find<QLabel>(QString("lblSelected%1").arg(i).toUtf8())->text(), "Not Selected");
    }
    EXPECT_EQ(Button("cmdSelectArticle0"), "Use Selected Article as the Main Article");
    EXPECT_EQ(Button("cmdSelectArticle3"), "Use Selected Article as Featured Article #3");
    EXPECT_FALSE(Find<QLabel>("lblPleaseWait")->isVisibleTo(window_.get()));
    EXPECT_EQ(window_->optinCode, "");
    EXPECT_FALSE(window_->templates().txtIndexTemplate.empty());
    EXPECT_NE(window_->templates().txtIndexTemplate.find("#OC#"), std::string::npos);
    EXPECT_EQ(window_->templates().txtIndexTemplate.find("youtube"),
              std::string::npos);  // no video id yet
}

// The variation box lists the variations whose two template folders exist,
// takes no typed text, and the one chosen with the keys is the one built.
TEST_F(MainWindowTest, VariationListOffersTheTemplatesThatExist) {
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
    for (const auto& c : cases) {
        for (const char* name : c.add) fs::copy(one, home_ / name, fs::copy_options::recursive);
        for (const char* name : c.remove) fs::remove_all(home_ / name);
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
    QTest::keyClicks(variation, "7");
    EXPECT_EQ(window_->settingsPanel()->Read().variation, "1");
    QTest::keyClick(variation, Qt::Key_Down);
    QTest::keyClick(variation, Qt::Key_Down);
    EXPECT_EQ(window_->settingsPanel()->Read().variation, "10");
    QTest::mouseClick(Find<ui::StepTab>("stepTab2"), Qt::LeftButton);
    messages_.shown.clear();
    Click("vbtnLoad");
    WaitForBuild();
    EXPECT_EQ(messages_.shown,
              (std::vector<QString>{
                  "Done: Done! Process complete. Click the 'Open Output Folder' to see the site"}));
    EXPECT_TRUE(fs::is_regular_file(home_ / "output" / "template10" / "index.html"));
}

// Step 2's "Site address" maps onto the setting site_url, both ways.
TEST_F(MainWindowTest, SiteAddressIsTheSiteUrlSetting) {
    EXPECT_EQ(window_->settingsPanel()->Read().site_url, "");
    Find<QLineEdit>("txtSiteAddress")->setText("https://example.com/");
    EXPECT_EQ(window_->settingsPanel()->Read().site_url, "https://example.com/");
    site::SiteSettings written;
    written.site_url = "http://other.org/";
    window_->settingsPanel()->Write(written);
    EXPECT_EQ(Find<QLineEdit>("txtSiteAddress")->text(), "http://other.org/");
}

// A word selected in the spintax panel gets the suggestion list too: Enter
// puts the ticked synonyms in a group, Ctrl+Z takes it back.
TEST_F(MainWindowTest, SpintaxPanelOffersSuggestionsForASelectedWord) {
    Find<QWidget>("splitSpintax")->setVisible(true);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    auto* box = Find<QPlainTextEdit>("txtRewritten");
    box->setPlainText("We have a big dog.");
    QTextCursor cursor(box->document());
    cursor.setPosition(11);
    QTest::mouseDClick(box->viewport(), Qt::LeftButton, {}, box->cursorRect(cursor).center());
    ASSERT_EQ(box->textCursor().selectedText(), "big");
    ASSERT_TRUE(Find<QWidget>("fraSuggestions")->isVisible());
    auto* list = Find<QListWidget>("lstSuggestions");
    QStringList ticked;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->checkState() == Qt::Checked)
            ticked << list->item(i)->text().section(' ', 0, 0);
    }
    ASSERT_FALSE(ticked.isEmpty());
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(box->toPlainText(), "We have a {big|" + ticked.join('|') + "} dog.");
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box->toPlainText(), "We have a big dog.");
}

TEST_F(MainWindowTest, RulesLoadUnderTheStartUpTimer) {
    std::int64_t now = 0;
    services_.clock = [&now] { return now; };
    auto* wait = Find<QLabel>("lblPleaseWait");
    window_->Timer1_Timer();
    EXPECT_TRUE(wait->isVisibleTo(window_.get()));
    EXPECT_EQ(wait->text(), "Please Wait (Loading Data)...");
    std::ifstream shipped(home_ / "rwdb.txt");
    std::size_t lines = 0;
    for (std::string line; std::getline(shipped, line);) ++lines;
    EXPECT_GT(lines, 0u);
    EXPECT_EQ(window_->lstReglas().size(), lines);
    now += 500;
    window_->Timer1_Timer();  // the count is taken
    EXPECT_TRUE(wait->isVisibleTo(window_.get()));
    now += 500;
    window_->Timer1_Timer();  // the same count again: done
    EXPECT_FALSE(wait->isVisibleTo(window_.get()));
    EXPECT_EQ(wait->text(), "Please Wait ...");
    services_.clock = ui::RealWindowServices(std::nullopt).clock;
}

TEST_F(MainWindowTest, SwitchingStepsKeepsInputs) {
    Find<QLineEdit>("txtSiteName")->setText("Kept");
    window_->lblMenu_Click(2);
    EXPECT_EQ(Panels(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(TabsInactive(), (std::vector<bool>{true, true, false}));
    window_->lblMenu_Click(7);  // ignored
    EXPECT_EQ(Panels(), (std::vector<bool>{false, false, true}));
    QTest::mouseClick(Find<ui::StepTab>("stepTab1"), Qt::LeftButton);
    EXPECT_EQ(Panels(), (std::vector<bool>{false, true, false}));
    window_->lblMenu_Click(0);
    EXPECT_EQ(Panels(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(Find<QLineEdit>("txtSiteName")->text(), "Kept");
}

TEST_F(MainWindowTest, SlotsFillAndEmpty) {
    dir_.Write("arts/a.txt", "A.");
    dir_.Write("arts/B.TXT", "B.");
    dir_.Write("arts/c.md", "not an article");
    dir_.Write("other/x.txt", "X.");
    window_->articlePanel()->SetDir1Path(QString::fromStdString((dir_ / "arts").string()));
    auto* files = Find<QListWidget>("File1");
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
    EXPECT_EQ(Button("cmdSelectArticle3"), "Use Current Article as Article #3");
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

TEST_F(MainWindowTest, DemoDataFillsTheWizard) {
    Find<QLineEdit>("txtButtonUrl")->setText("http://kept.example");
    Click("cmdDummy");
    EXPECT_EQ(messages_.shown, (std::vector<QString>{"Done: Done! You can now create your site."}));
    const char* want[5] = {"can kids get depressed.txt", "dangers of depression.txt",
                           "depression explained.txt", "depression fighting foods.txt",
                           "signs and symptoms.txt"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Text(QString("lblSelected%1").arg(i).toUtf8()), want[i]);
    EXPECT_EQ(Text("lblFilesFound"), "12");
    EXPECT_EQ(Find<QLineEdit>("txtSiteName")->text(), "Depression Fighters");
    EXPECT_EQ(Find<QLineEdit>("txtVideoUrl")->text(), "fWFuQR_Wt4M");
    EXPECT_EQ(Find<QLineEdit>("txtFooter")->text(), "Depression Fighters - All Rights Reserved");
    EXPECT_EQ(Find<QLineEdit>("txtButtonUrl")->text(), "http://kept.example");
    EXPECT_EQ(Find<QListWidget>("File2")->currentItem()->text(), "Image288.jpg");
    EXPECT_EQ(window_->lstNotFeatured().size(), 7u);
    EXPECT_TRUE(Find<QPushButton>("cmdDummy")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>("vbtnLoad")->isEnabled());
}

// "Keep Capitals" and "Keep Original Words" sit with "Rewrite Articles",
// unticked at start; "Load Dummy Data" leaves all three as they are.
TEST_F(MainWindowTest, DemoDataLeavesTheRewriteOptions) {
    const char* boxes[3] = {"chkRewriteArticles", "chkKeepCapitals", "chkKeepOriginal"};
    EXPECT_EQ(Find<QCheckBox>("chkKeepCapitals")->text(), "Keep Capitals");
    EXPECT_EQ(Find<QCheckBox>("chkKeepOriginal")->text(), "Keep Original Words");
    for (const char* box : boxes) {
        EXPECT_FALSE(Find<QCheckBox>(box)->isChecked()) << box;
        EXPECT_EQ(Find<QCheckBox>(box)->parentWidget()->objectName(), "frRewrite") << box;
    }
    const std::array<bool, 3> cases[] = {
        {true, false, false}, {false, true, false}, {false, false, true}, {true, true, true}};
    for (const auto& ticked : cases) {
        for (int i = 0; i < 3; ++i) Find<QCheckBox>(boxes[i])->setChecked(ticked[i]);
        Click("cmdDummy");
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Find<QCheckBox>(boxes[i])->isChecked(), ticked[i]) << boxes[i];
    }
}

TEST_F(MainWindowTest, BuildFromTheWindow) {
    Click("cmdDummy");
    messages_.shown.clear();
    Find<QCheckBox>("chkRewriteArticles")->setChecked(true);
    window_->Timer1_Timer();  // the rules are loaded
    Click("vbtnLoad");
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
    EXPECT_TRUE(fs::exists(site / "index.html"));
    EXPECT_TRUE(fs::exists(site / "talking-to-a-doctor.html"));
    EXPECT_EQ(window_->lstNotFeatured().size(), 7u);  // rebuilt, not doubled

    // A second build asks once before replacing the template's files; "No" keeps them.
    messages_.shown.clear();
    messages_.answer = false;
    std::ofstream(site / "assets" / "style.css") << "mine";
    Click("vbtnLoad");
    WaitForBuild();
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
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0].toLocalFile().toStdString(), site.string());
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
            std::ofstream(rules, std::ios::trunc);
        }
        fs::remove_all(home_ / "output");
        window_ = std::make_unique<MainWindow>(home_, services_);
        Click("cmdDummy");
        messages_.shown.clear();
        Find<QCheckBox>("chkRewriteArticles")->setChecked(true);
        window_->Timer1_Timer();  // the rules are loaded
        Click("vbtnLoad");
        WaitForBuild();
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
    Click("vbtnLoad");
    EXPECT_EQ(
        messages_.shown,
        (std::vector<QString>{"Missing Info: You need to select more articles for your site."}));
    EXPECT_FALSE(window_->building());
    EXPECT_TRUE(Find<QPushButton>("vbtnLoad")->isEnabled());

    // A slot whose article is gone: refused before the build starts.
    Click("cmdDummy");
    const fs::path gone = home_ / "apparticles" / "gone.txt";
    window_->articlePanel()->FillSlot(3, QString::fromStdString(gone.string()), "gone.txt");
    messages_.shown.clear();
    Click("vbtnLoad");
    EXPECT_FALSE(window_->building());
    EXPECT_EQ(messages_.shown, (std::vector<QString>{QString::fromStdString(
                                   "(!) Error: Cannot use the article '" + gone.string() +
                                   "' as featured article 3: No such file or directory")}));
    EXPECT_TRUE(Find<QPushButton>("vbtnLoad")->isEnabled());
    EXPECT_FALSE(fs::exists(home_ / "output"));

    Click("cmdDummy");
    fs::remove_all(home_ / "appimages");
    Find<QLabel>("Label28");
    window_->settingsPanel()->Label28_Click();  // "Refresh": the list is empty now
    messages_.shown.clear();
    Click("vbtnLoad");
    WaitForBuild();
    EXPECT_EQ(messages_.shown, (std::vector<QString>{"Error: Please select a background."}));
    EXPECT_TRUE(Find<QPushButton>("vbtnLoad")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>("cmdDummy")->isEnabled());
    EXPECT_FALSE(Find<QLabel>("lblPleaseWait")->isVisibleTo(window_.get()));
    EXPECT_FALSE(fs::exists(home_ / "output"));
}

// The windows opened from the main window.

TEST_F(MainWindowTest, QuickRewriterOpensOnceWithTheFilledSlots) {
    window_->articlePanel()->FillSlot(
        0, QString::fromStdString(dir_.Write("a.txt", "A big dog.").string()), "a.txt");
    window_->articlePanel()->FillSlot(2, QString::fromStdString(dir_.Write("c.txt", "C.").string()),
                                      "c.txt");
    Click("Command4");
    QWidget* rewriter = window_->quickRewriter();
    ASSERT_NE(rewriter, nullptr);
    EXPECT_EQ(rewriter->windowTitle(), "Quick Rewriter");
    const bool want[5] = {true, false, true, false, false};
    for (int i = 0; i < 5; ++i) {
        auto* option = rewriter->findChild<QRadioButton*>(QString("optArticles%1").arg(i));
        ASSERT_NE(option, nullptr);
        EXPECT_EQ(option->isEnabled(), want[i]) << i;
        EXPECT_EQ(option->text(), QString("Article %1").arg(i + 1));
    }
    Click("Command4");
    EXPECT_EQ(window_->quickRewriter(), rewriter);
    EXPECT_EQ(QApplication::topLevelWidgets().count(rewriter), 1);
    rewriter->close();
}

// The Quick Rewriter opened over one article in the first slot.
class QuickRewriterTest : public MainWindowTest {
protected:
    // Its spintax makes the rewrite draw from the generator before the rules apply.
    static constexpr const char* kArticleText = "It is a big dog, a {large|huge|small|tall} one.";
    QuickRewriterTest() : article_(dir_.Write("a.txt", kArticleText)) {
        window_->articlePanel()->FillSlot(0, QString::fromStdString(article_.string()), "a.txt");
        Click("Command4");
        rewriter_ = qobject_cast<ui::QuickRewriterWindow*>(window_->quickRewriter());
    }
    ~QuickRewriterTest() override {
        if (rewriter_ != nullptr) rewriter_->close();
    }
    QWidget* Part(const char* name) { return rewriter_->findChild<QWidget*>(name); }
    QPlainTextEdit* Box(const char* name) { return static_cast<QPlainTextEdit*>(Part(name)); }
    void Press(const char* name) { QTest::mouseClick(Part(name), Qt::LeftButton); }

    fs::path article_;
    ui::QuickRewriterWindow* rewriter_ = nullptr;
};

TEST_F(QuickRewriterTest, LoadsItsRulesWithNothingToRewriteYet) {
    ASSERT_NE(rewriter_, nullptr);
    rewriter_->Timer1_Timer();
    EXPECT_EQ(rewriter_->findChild<QLabel*>("lblPleaseWait")->text(),
              "Please Wait (Loading Synonyms)...");
    EXPECT_FALSE(Part("vbtnConvert")->isEnabled());
}

TEST_F(QuickRewriterTest, CopyWithAnEmptySpintaxBoxDoesNothing) {
    ASSERT_NE(rewriter_, nullptr);
    QApplication::clipboard()->setText("before");
    Press("vbtnCopy");
    Press("cmdCopyPreview");
    EXPECT_TRUE(messages_.shown.empty());
    EXPECT_EQ(QApplication::clipboard()->text(), "before");
}

// "Rewrite" asks first; on Yes the article is rewritten and spun with the
// window's generator: the rewrite, the spin of its spintax and the preview's
// spin draw from it in turn, exactly as the engine and the spinner do.
TEST_F(QuickRewriterTest, RewritesTheArticleOnlyWhenConfirmedAndAsTheEngineDoes) {
    ASSERT_NE(rewriter_, nullptr);
    rewriter_->Timer1_Timer();
    Press("optArticles0");
    EXPECT_EQ(Box("txtArticle")->toPlainText(), kArticleText);
    EXPECT_TRUE(Part("vbtnConvert")->isEnabled());
    messages_.answer = false;
    Press("vbtnConvert");
    EXPECT_EQ(Box("txtRewritten")->toPlainText(), "");
    messages_.answer = true;
    services_.random = kit::Random(7);
    Press("vbtnConvert");
    EXPECT_EQ(messages_.shown.back(),
              "WARNING? WARNING: This will rewrite all the articles from this folder. We recommend "
              "you to go "
              "on, only if you have a backup of these files. Want to go on?");

    std::string reason;
    const rewrite::RewriteEngine engine(rewrite::LoadRules(home_ / "rwdb.txt", &reason));
    ASSERT_EQ(reason, "");
    kit::Random random(7);
    const std::string spintax = engine.Reescribir(kArticleText, random).spintax;
    const std::string rewritten = kit::Spin(spintax, random);
    const std::string preview = kit::Spin(rewritten, random);
    EXPECT_FALSE(rewritten.empty());
    EXPECT_NE(rewritten, kArticleText);
    EXPECT_EQ(Box("txtRewritten")->toPlainText().toStdString(), rewritten);
    EXPECT_EQ(preview, rewritten);  // a spun text spins to itself
    EXPECT_EQ(Box("txtPreview")->toPlainText().toStdString(), preview);
}

// "Keep Original Words" lets the rewrite keep a word as one of its choices:
// with the one rule {big|large}, every "big" turns into "large" while the box
// is unticked; ticked, the spun text is the engine's with that option, in
// which some "big" stay.
TEST_F(QuickRewriterTest, KeepOriginalWordsChangesTheRewrite) {
    ASSERT_NE(rewriter_, nullptr);
    std::ofstream(home_ / "rwdb.txt", std::ios::trunc) << "{big|large}\n";
    rewriter_->Timer1_Timer();
    auto* keep_original = rewriter_->findChild<QCheckBox*>("chkKeepOriginal");
    auto* keep_capitals = rewriter_->findChild<QCheckBox*>("chkKeepCapitals");
    ASSERT_NE(keep_original, nullptr);
    ASSERT_NE(keep_capitals, nullptr);
    EXPECT_EQ(keep_original->text(), "Keep Original Words");
    EXPECT_EQ(keep_capitals->text(), "Keep Capitals");
    EXPECT_FALSE(keep_original->isChecked());
    EXPECT_FALSE(keep_capitals->isChecked());

    std::string text, all_large;
    for (int i = 0; i < 12; ++i) {
        text += "a big dog, ";
        all_large += "a large dog, ";
    }
    Box("txtArticle")->setPlainText(QString::fromStdString(text));
    auto rewrite = [&](std::uint64_t seed) {
        services_.random = kit::Random(seed);
        Press("vbtnConvert");
        return Box("txtRewritten")->toPlainText().toStdString();
    };
    EXPECT_EQ(rewrite(7), all_large);

    QTest::mouseClick(keep_original, Qt::LeftButton);
    ASSERT_TRUE(keep_original->isChecked());
    std::string reason;
    const rewrite::RewriteEngine engine(rewrite::LoadRules(home_ / "rwdb.txt", &reason));
    ASSERT_EQ(reason, "");
    kit::Random random(7);
    const std::string kept = engine.RewriteAndSpin(text, random, {.keep_original = true});
    EXPECT_EQ(rewrite(7), kept);
    EXPECT_NE(kept, all_large);
    EXPECT_NE(kept.find("a big dog"), std::string::npos) << kept;

    QTest::mouseClick(keep_original, Qt::LeftButton);
    EXPECT_EQ(rewrite(7), all_large);
}

// The copy asks only for a spintax box with text; the preview is copied even
// when it is empty.
TEST_F(QuickRewriterTest, CopyOfAnEmptyPreviewStillCopiesAndSaysSo) {
    ASSERT_NE(rewriter_, nullptr);
    Box("txtRewritten")->setPlainText("It is a {huge|large} dog.");
    Box("txtPreview")->setPlainText("It is a huge dog.");
    Box("txtPreview")->clear();
    QApplication::clipboard()->setText("before");
    Press("cmdCopyPreview");
    EXPECT_EQ(messages_.shown,
              (std::vector<QString>{"Verbamix: Done! Content copied to clipboard"}));
    EXPECT_EQ(QApplication::clipboard()->text(), "");
}

// "Save Changes": No leaves the file; Yes replaces it.
TEST_F(QuickRewriterTest, SavesOverTheArticleOnlyWhenConfirmed) {
    ASSERT_NE(rewriter_, nullptr);
    Press("optArticles0");
    Box("txtRewritten")->setPlainText("{New|Fresh} text.");
    EXPECT_EQ(rewriter_->findChild<QLabel*>("lblSpintaxStatus")->text(), "2 variants");
    messages_.answer = false;
    Press("vbtnSave");
    EXPECT_EQ(quorvane::testing::ReadAll(article_), kArticleText);
    messages_.answer = true;
    messages_.shown.clear();
    Press("vbtnSave");
    EXPECT_EQ(quorvane::testing::ReadAll(article_), "{New|Fresh} text.");
    EXPECT_EQ(messages_.shown,
              (std::vector<QString>{
                  "Warning? Warning, this will overwrite your original article (we recommend "
                  "you to make backups of your artices). Confirm?",
                  "Done!: File Saved"}));
}

TEST_F(QuickRewriterTest, ASaveThatFailsIsReportedAndChangesNothing) {
    ASSERT_NE(rewriter_, nullptr);
    Press("optArticles0");
    Box("txtRewritten")->setPlainText("{New|Fresh} text.");
    fs::remove(article_);
    fs::create_directory(article_);  // the article became a folder: the save must fail
    messages_.shown.clear();
    Press("vbtnSave");
    EXPECT_EQ(messages_.shown.back(), "(!) Error: Cannot save '" +
                                          QString::fromStdString(article_.string()) +
                                          "': is a folder, not a file. Choose another name or "
                                          "folder, and save again.");
    EXPECT_TRUE(fs::is_directory(article_));
}

TEST_F(MainWindowTest, QuickRewriterSaveWithoutAnArticleAsksWhere) {
    Click("Command4");
    auto* rewriter = window_->quickRewriter();
    ASSERT_NE(rewriter, nullptr);
    static_cast<QPlainTextEdit*>(rewriter->findChild<QWidget*>("txtRewritten"))->setPlainText("x");
    messages_.save_as = QString::fromStdString((dir_ / "chosen.txt").string());
    QTest::mouseClick(rewriter->findChild<QWidget*>("vbtnSave"), Qt::LeftButton);
    EXPECT_EQ(messages_.shown[1], "Save as *.txt");
    EXPECT_EQ(quorvane::testing::ReadAll(dir_ / "chosen.txt"), "x");
    rewriter->close();
}

// Saving a spintax box that holds nothing but blanks over an article with
// text would wipe it: the window refuses and says so before it asks whether to
// overwrite; over an empty article it saves. After a save the article box
// shows what the file holds.
TEST_F(MainWindowTest, QuickRewriterNeverSavesABlankBoxOverAnArticle) {
    const fs::path article = dir_.Write("a.txt", "It is a big dog.");
    const fs::path empty = dir_.Write("e.txt", "");
    window_->articlePanel()->FillSlot(0, QString::fromStdString(article.string()), "a.txt");
    window_->articlePanel()->FillSlot(1, QString::fromStdString(empty.string()), "e.txt");
    Click("Command4");
    QWidget* rewriter = window_->quickRewriter();
    ASSERT_NE(rewriter, nullptr);
    auto click = [&](const char* name) {
        QTest::mouseClick(rewriter->findChild<QWidget*>(name), Qt::LeftButton);
    };
    auto* spintax = static_cast<QPlainTextEdit*>(rewriter->findChild<QWidget*>("txtRewritten"));
    auto* article_box = static_cast<QPlainTextEdit*>(rewriter->findChild<QWidget*>("txtArticle"));
    const QString question =
        "Warning? Warning, this will overwrite your original article (we recommend you to make "
        "backups of your "
        "artices). Confirm?";
    const QString refusal =
        "(!) Not Saved: Nothing was saved: the spintax box is empty, and saving it would erase "
        "the article '" +
        QString::fromStdString(article.string()) +
        "'. Rewrite the article or write the spintax, then save again.";

    click("optArticles0");
    for (const QString& blank : {QString(""), QString("   \n"), QString("\t \r\n \n")}) {
        messages_.shown.clear();
        spintax->setPlainText(blank);
        click("vbtnSave");
        EXPECT_EQ(messages_.shown, (std::vector<QString>{refusal})) << blank.toStdString();
        EXPECT_EQ(quorvane::testing::ReadAll(article), "It is a big dog.");
    }

    messages_.shown.clear();
    spintax->setPlainText("It is a large dog.");
    click("vbtnSave");
    EXPECT_EQ(messages_.shown, (std::vector<QString>{question, "Done!: File Saved"}));
    EXPECT_EQ(quorvane::testing::ReadAll(article), "It is a large dog.");
    EXPECT_EQ(article_box->toPlainText(), "It is a large dog.");

    messages_.shown.clear();
    click("optArticles1");
    spintax->clear();
    click("vbtnSave");
    EXPECT_EQ(messages_.shown, (std::vector<QString>{question, "Done!: File Saved"}));
    EXPECT_EQ(quorvane::testing::ReadAll(empty), "");
    rewriter->close();
}

TEST_F(MainWindowTest, OptInCodeIsAcceptedCancelledAndReachesTheIndexPage) {
    QString seen;
    // The opt-in window, answered: what it showed goes to `seen`, then it is
    // given `code` and closed with `button`.
    const auto answer = [&](const QString& code, const char* button) {
        messages_.modal = [&seen, code, button](QDialog* dialog) {
            auto* box = dialog->findChild<QPlainTextEdit*>("txtoptinForm");
            seen = box->toPlainText();
            box->setPlainText(code);
            QTest::mouseClick(dialog->findChild<QPushButton*>(button), Qt::LeftButton);
            return dialog->result();
        };
    };
    answer("<form>\n<input name=\"email\">\n</form>", "Command1");
    Click("cmdOptin");
    EXPECT_EQ(messages_.shown.back(), "Window Opt-In Form Code");
    EXPECT_EQ(seen, "");
    EXPECT_EQ(window_->optinCode, "<form>\n<input name=\"email\">\n</form>");
    answer("other", "Command2");
    Click("cmdOptin");
    EXPECT_EQ(seen, "<form>\n<input name=\"email\">\n</form>");
    EXPECT_EQ(window_->optinCode, "<form>\n<input name=\"email\">\n</form>");

    Click("cmdDummy");
    Click("vbtnLoad");
    WaitForBuild();
    const std::string index =
        quorvane::testing::ReadAll(home_ / "output" / "template1" / "index.html");
    EXPECT_NE(index.find("<br><center><form>\n<input name=\"email\">\n</form></center><br><br>"),
              std::string::npos);
}

TEST_F(MainWindowTest, InstructionsShowTheirTextsAndOpenTheSupportArticle) {
    std::vector<QString> texts;
    messages_.modal = [&](QDialog* dialog) {
        for (QLabel* label : dialog->findChildren<QLabel*>()) texts.push_back(label->text());
        QTest::mouseClick(dialog->findChild<QLabel*>("Label11"), Qt::LeftButton);
        QTest::mouseClick(dialog->findChild<QLabel*>("Label11"), Qt::LeftButton);
        QTest::mouseClick(dialog->findChild<QPushButton*>("Command1"), Qt::LeftButton);
        return dialog->result();
    };
    window_->lblInstructions_Click();
    EXPECT_EQ(messages_.shown.back(), "Window Quick Instructions");
    const std::vector<QString> want = {
        "Quick Instructions and Frequently Asked Questions",
        "Just follow the three steps and then click the \"Open Output Folder\" to see the website.",
        "Tip: You can quickly build a \"Demo\" website for testing purposes by clicking the \"Load "
        "Dummy Data\" button.",
        "Once Your Website is Ready:",
        "Once your website has been generated, just upload it to your website (any web hosting "
        "provider is fine) and that's all.",
        "Important:",
        "We recommend you to make a backup of each mini site (on a separate folder) right after "
        "making it.",
        "What About Meta-Tags?",
        "Meta-tags helped for SEO purposes long time ago but they are no longer effective, that's "
        "why we don't consider them.",
        "Here's an article that describes this.",
        "Can I Modify The Template?",
        "Yes, you can find the templates (index.html and article.html) under the \"Template\" "
        "folder.",
        "Please make a backup of these files and take notice of the tags that are used by the "
        "software (Example: #ADTITLE#).",
        "Important: Please notice that we don't give support for customizations."};
    EXPECT_EQ(texts, want);
    ASSERT_EQ(opened_.size(), 2u);
    EXPECT_EQ(opened_[0].toLocalFile().toStdString(), (home_ / "docs" / "meta-tags.html").string());
    EXPECT_TRUE(fs::exists(home_ / "docs" / "meta-tags.html"));
}

// A support article missing from the program folder is named in a message
// and nothing is handed to the browser; the instructions stay open.
TEST_F(MainWindowTest, InstructionsLinkToAMissingSupportArticleSaysWhichFileIsMissing) {
    const fs::path article = home_ / "docs" / "meta-tags.html";
    fs::remove(article);
    bool open_after_click = false;
    messages_.modal = [&](QDialog* dialog) {
        QTest::mouseClick(dialog->findChild<QLabel*>("Label11"), Qt::LeftButton);
        open_after_click = dialog->result() != QDialog::Accepted;
        QTest::mouseClick(dialog->findChild<QPushButton*>("Command1"), Qt::LeftButton);
        return dialog->result();
    };
    QTest::mouseClick(Find<QLabel>("lblInstructions"), Qt::LeftButton);
    EXPECT_EQ(
        messages_.shown,
        (std::vector<QString>{"Window Quick Instructions",
                              "(!) Error: Cannot open the support article '" +
                                  QString::fromStdString(article.string()) +
                                  "': the file is missing. Put it back into the program folder, or "
                                  "reinstall the program."}));
    EXPECT_TRUE(opened_.empty());
    EXPECT_TRUE(open_after_click);
}

TEST_F(MainWindowTest, SpintaxPanelSavesWhereAskedAndReportsWhatFails) {
    auto* panel = window_->findChild<QWidget*>("splitSpintax");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isVisibleTo(window_.get()));
    window_->vbtnSave_Click();  // an empty spintax box opens no dialog
    EXPECT_TRUE(messages_.shown.empty());
    static_cast<QPlainTextEdit*>(panel->findChild<QWidget*>("txtRewritten"))->setPlainText("{a|b}");
    fs::create_directories(dir_ / "folder.txt");
    fs::create_directories(dir_ / "locked");
    dir_.Write("locked/old.txt", "old text");
    fs::permissions(dir_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    const struct {
        fs::path path;
        const char* reason;  // "" when the save succeeds
        bool skip_as_root;   // root writes into a folder without write permission
    } cases[] = {
        {dir_ / "nowhere" / "x.txt", "No such file or directory", false},
        {dir_ / "folder.txt", "is a folder, not a file", false},
        {dir_ / "locked" / "old.txt", "Permission denied", true},
        {dir_ / "x.txt", "", false},
    };
    for (const auto& c : cases) {
        if (c.skip_as_root && ::geteuid() == 0) continue;
        const QString path = QString::fromStdString(c.path.string());
        messages_.shown.clear();
        messages_.save_as = path;
        window_->vbtnSave_Click();
        std::vector<QString> want = {"Save as *.txt"};
        if (*c.reason != '\0') {
            want.push_back("(!) Error: Cannot save '" + path + "': " + c.reason +
                           ". Choose another name or folder, and save again.");
        }
        EXPECT_EQ(messages_.shown, want) << c.path;
    }
    EXPECT_EQ(quorvane::testing::ReadAll(dir_ / "x.txt"), "{a|b}");
    EXPECT_EQ(quorvane::testing::ReadAll(dir_ / "locked" / "old.txt"), "old text");
    EXPECT_TRUE(fs::is_directory(dir_ / "folder.txt"));
    fs::permissions(dir_ / "locked", fs::perms::owner_all);
}

}  // namespace
}  // namespace quorvane::ui

int main(int argc, char** argv) {
    // Three screens side by side, the first one primary: the window tests open
    // windows on each. Qt 6.4's offscreen platform reads its screens from a
    // JSON file named by the "configfile" option (QT_QPA_PLATFORM=
    // "offscreen:configfile=FILE"); its available area is the whole screen.
    const QTemporaryDir scratch;
    QFile screens(scratch.filePath("screens.json"));
    if (!screens.open(QIODevice::WriteOnly)) return 2;
    screens.write(R"({"screens": [
        {"name": "1920x1080", "x": 0, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96},
        {"name": "1366x768", "x": 1920, "y": 0, "width": 1366, "height": 768, "logicalDpi": 96},
        {"name": "1024x700", "x": 3286, "y": 0, "width": 1024, "height": 700, "logicalDpi": 96}]})");
    screens.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.fileName().toUtf8());
    // The windows remember where they were in a folder of the test's own,
    // never in the user's settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, scratch.filePath("settings"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
