// The Quick Rewriter window opened from the main window: the slots it offers,
// its rewrite, copies and saves.

#include "ui/quick_rewriter_window.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <fstream>

#include "kit/spin.h"
#include "kit/tool_kit.h"
#include "rewrite/engine.h"
#include "rewrite/rule_loading.h"
#include "support/temp_dir.h"
#include "ui/article_panel.h"
#include "ui/window_test_fixture.h"

namespace quorvane::ui {
namespace {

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

}  // namespace
}  // namespace quorvane::ui
