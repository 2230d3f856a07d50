// The small windows and questions of the main window: the opt-in code, the
// instructions, and the spintax panel's "Save".

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <fstream>

#include "support/temp_dir.h"
#include "ui/main_window.h"
#include "ui/window_test_fixture.h"

namespace quorvane::ui {
namespace {

// Drives the main window's modal dialogs without a person at the screen. A callback in
// messages_.modal is handed the dialog, reads or fills its widgets, clicks a button and returns
// the dialog's result; a file question is answered from messages_.save_as. Both must be set before
// the click that opens the dialog. Titles and error texts gather in messages_.shown in the order
// they appear, and the tests compare them along with the window's fields, the links in opened_ and
// the files on disk.
TEST_F(MainWindowTest, OptInCodeIsAcceptedCancelledAndReachesTheIndexPage) {
    QString seen;
    // The opt-in window, answered: what it showed goes to `seen`, then it is
    // given `code` and closed with `button`.
    const auto answer = [&](const QString& code, const char* button) {
        // The callback runs after this helper has returned, so it copies code and button; only
        // seen, which lives as long as the test, is held by reference.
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
    // Command2 cancels: the box opens with the code stored by the first round, and the typed
    // "other" is dropped.
    answer("other", "Command2");
    Click("cmdOptin");
    EXPECT_EQ(seen, "<form>\n<input name=\"email\">\n</form>");
    EXPECT_EQ(window_->optinCode, "<form>\n<input name=\"email\">\n</form>");

    Click("cmdDummy");
    Click("vbtnLoad");
    // The page can be read only once the build has ended.
    WaitForBuild();
    const std::string index =
        quorvane::testing::ReadAll(home_ / "output" / "template1" / "index.html");
    // The code must arrive as raw HTML, its line break kept and its angle brackets not escaped, or
    // the form would not work on the page.
    EXPECT_NE(index.find("<br><center><form>\n<input name=\"email\">\n</form></center><br><br>"),
              std::string::npos);
}

TEST_F(MainWindowTest, InstructionsShowTheirTextsAndOpenTheSupportArticle) {
    std::vector<QString> texts;
    messages_.modal = [&](QDialog* dialog) {
        // The texts are gathered in the order findChildren returns the labels, so adding or
        // reordering labels in the dialog changes what the list below must hold.
        for (QLabel* label : dialog->findChildren<QLabel*>()) texts.push_back(label->text());
        // Two clicks on the link, then the button: the dialog has to survive the first click for
        // the second to count, which gives the two entries expected in opened_.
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
    // Stops the test on a wrong count, because the next check indexes opened_[0].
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
        // Read before Command1 is clicked: a result of Accepted at this point would mean the link
        // itself had closed the dialog.
        open_after_click = dialog->result() != QDialog::Accepted;
        QTest::mouseClick(dialog->findChild<QPushButton*>("Command1"), Qt::LeftButton);
        return dialog->result();
    };
    QTest::mouseClick(Find<QLabel>("lblInstructions"), Qt::LeftButton);
    // Comparing the whole list also proves that one click gives one error and no further message.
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
    // isVisibleTo asks whether the panel would show if the window did, so the check works whether
    // or not the window is on screen.
    EXPECT_FALSE(panel->isVisibleTo(window_.get()));
    window_->vbtnSave_Click();  // an empty spintax box opens no dialog
    EXPECT_TRUE(messages_.shown.empty());
    static_cast<QPlainTextEdit*>(panel->findChild<QWidget*>("txtRewritten"))->setPlainText("{a|b}");
    // A folder bearing a file's name, to make the chosen path one that cannot be written as a
    // file.
    fs::create_directories(dir_ / "folder.txt");
    fs::create_directories(dir_ / "locked");
    dir_.Write("locked/old.txt", "old text");
    // Comes after old.txt is written, since the folder then refuses new entries. Only the folder's
    // permissions change here, not the file's own.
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
        // Each case starts from an empty list, so want holds the dialog's title plus at most one
        // error: two entries for folder.txt, one for x.txt.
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
    // The spintax is saved as typed, not spun into "a" or "b".
    EXPECT_EQ(quorvane::testing::ReadAll(dir_ / "x.txt"), "{a|b}");
    // A refused save must leave the earlier contents whole.
    EXPECT_EQ(quorvane::testing::ReadAll(dir_ / "locked" / "old.txt"), "old text");
    EXPECT_TRUE(fs::is_directory(dir_ / "folder.txt"));
    // Gives write permission back, without which an ordinary user could not delete old.txt from
    // the folder.
    fs::permissions(dir_ / "locked", fs::perms::owner_all);
}

}  // namespace
}  // namespace quorvane::ui
