// The synonym list of the Quick Rewriter, driven as a user would: a word
// double-clicked in the article or spintax box, candidates ticked and
// unticked, Add, Enter, Esc and Ctrl+Z; the spintax box asserted whole.

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "support/temp_dir.h"
#include "ui/quick_rewriter_window.h"
#include "ui/suggestion_list.h"
#include "ui/window_services.h"

namespace quorvane::ui {
namespace {

// The scores for "big" lie on both sides of kWellFitting, so two candidates start ticked and one
// does not. There is no row for "dogs", though a case below expects "hounds" for it.
constexpr const char* kTable =
    "[suggestions]\n"
    "big: large 0.80, huge 0.55, great 0.45\n"
    "dog: hound 0.70\n"
    "[counts]\n"
    "=tokens 1000000\n"
    "hounds 5\n";

// Drives a real window over files in a temporary folder. The widgets are found by object name, so
// renaming one in the window leaves a null pointer here. GoogleTest builds a new fixture for each
// test, so no text or loaded table carries over.
class SuggestionListTest : public ::testing::Test {
protected:
    SuggestionListTest() {
        home_.Write("suggest.txt", kTable);
        // Holds "large" and "huge" but not "great", which is why only the first two captions are
        // expected to end in "(rule base)".
        home_.Write("rwdb.txt", "{large|huge}\n");
        window_ = std::make_unique<QuickRewriterWindow>(home_.path(), std::array<QString, 5>{},
                                                        services_);
        window_->show();
        // Mouse positions are taken from the laid-out text, so the window has to be on screen
        // first. ASSERT macros cannot be used in a constructor, hence EXPECT.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        article_ = window_->findChild<QPlainTextEdit*>("txtArticle");
        spintax_ = window_->findChild<QPlainTextEdit*>("txtRewritten");
        status_ = window_->findChild<QLabel*>("lblSpintaxStatus");
        frame_ = window_->findChild<SuggestionList*>("fraSuggestions");
        list_ = window_->findChild<QListWidget*>("lstSuggestions");
        add_ = window_->findChild<QPushButton*>("vbtnAdd");
    }

    // Double-clicks the `n`th occurrence of `word` in `box`, as a user selects a word.
    void DoubleClick(QPlainTextEdit* box, const QString& word, int n = 0) {
        int at = -1;
        // Each search starts one past the last hit, and `n` counts from 0: for "big" with n = 1 in
        // "A big dog and a big cat." it stops at 2 and then at 16.
        for (int i = 0; i <= n; ++i) at = box->toPlainText().indexOf(word, at + 1);
        ASSERT_GE(at, 0) << word.toStdString();
        QTextCursor cursor(box->document());
        // One character into the word, so that the click lands inside it and not on its edge.
        cursor.setPosition(at + 1);
        const QPoint point = box->cursorRect(cursor).center();
        QTest::mouseDClick(box->viewport(), Qt::LeftButton, {}, point);
        // Shows that Qt selected exactly the word. A failed ASSERT leaves only this helper, and
        // the calling test runs on.
        ASSERT_EQ(box->textCursor().selectedText(), word);
    }

    // The list as "caption [x]" lines.
    std::vector<std::string> Items() const {
        std::vector<std::string> items;
        for (int i = 0; i < list_->count(); ++i) {
            items.push_back(list_->item(i)->text().toStdString() +
                            (list_->item(i)->checkState() == Qt::Checked ? " [x]" : " [ ]"));
        }
        return items;
    }

    // Members are destroyed in reverse order, so the window goes before the services and the
    // folder it was given. The raw pointers below belong to the window.
    testing::TempDir home_;
    WindowServices services_ = RealWindowServices(0);
    std::unique_ptr<QuickRewriterWindow> window_;
    QPlainTextEdit* article_;
    QPlainTextEdit* spintax_;
    QLabel* status_;
    SuggestionList* frame_;
    QListWidget* list_;
    QPushButton* add_;
};

TEST_F(SuggestionListTest, DoubleClickShowsTheListAndEnterAddsTheTickedOnes) {
    ASSERT_NE(frame_, nullptr);
    spintax_->setPlainText("We have a big dog.");
    DoubleClick(spintax_, "big");
    ASSERT_TRUE(frame_->isVisible());
    EXPECT_EQ(Items(), (std::vector<std::string>{"large  0.80  (rule base) [x]",
                                                 "huge  0.55  (rule base) [x]", "great  0.45 [ ]"}));
    // Sent to the text box, which keeps the focus after a double-click; the list's event filter
    // has to catch it, or a line break would replace the selected word.
    QTest::keyClick(spintax_, Qt::Key_Return);
    EXPECT_FALSE(frame_->isVisible());
    EXPECT_EQ(spintax_->toPlainText(), "We have a {big|large|huge} dog.");
    EXPECT_EQ(status_->text(), "3 variants");
    // Ctrl+Z takes the group back in one step.
    QTest::keyClick(spintax_, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(spintax_->toPlainText(), "We have a big dog.");
}

TEST_F(SuggestionListTest, TickUntickAndAdd) {
    spintax_->setPlainText("a big dog");
    DoubleClick(spintax_, "big");
    list_->setFocus();
    list_->setCurrentRow(0);
    QTest::keyClick(list_, Qt::Key_Space);  // unticks "large"
    list_->setCurrentRow(2);
    QTest::keyClick(list_, Qt::Key_Space);  // ticks "great"
    EXPECT_EQ(Items(), (std::vector<std::string>{"large  0.80  (rule base) [ ]",
                                                 "huge  0.55  (rule base) [x]", "great  0.45 [x]"}));
    // "huge" was ticked from the start, and choices are collected in row order, so it comes before
    // "great" whatever the order of ticking.
    QTest::mouseClick(add_, Qt::LeftButton);
    EXPECT_EQ(spintax_->toPlainText(), "a {big|huge|great} dog");
}

TEST_F(SuggestionListTest, EscClosesWithoutAChange) {
    spintax_->setPlainText("a big dog");
    DoubleClick(spintax_, "big");
    ASSERT_TRUE(frame_->isVisible());
    // Goes to the box and not to the list, so this also covers the filter installed on the box.
    QTest::keyClick(spintax_, Qt::Key_Escape);
    EXPECT_FALSE(frame_->isVisible());
    EXPECT_EQ(spintax_->toPlainText(), "a big dog");
}

TEST_F(SuggestionListTest, GroupsCapitalsPluralsAndTheArticleBox) {
    const struct {
        const char* article;
        const char* spintax;
        bool in_article;  // the word is double-clicked in the article box
        const char* word;
        int occurrence;
        const char* result;
    } cases[] = {
        // inside a group: the group is extended, without what it holds already
        {"", "a {big|large} dog", false, "big", 0, "a {big|large|huge} dog"},
        {"", "Big dogs bark.", false, "Big", 0, "{Big|Large|Huge} dogs bark."},
        {"", "two dogs", false, "dogs", 0, "two {dogs|hounds}"},
        // from the article box into the same occurrence of the spintax box
        {"A big dog and a big cat.", "A big dog and a {large|huge} cat. A big one.", true, "big", 1,
         "A big dog and a {large|huge} cat. A {big|large|huge} one."},
        // a blank spintax box takes the article first
        {"A big dog.", "", true, "big", 0, "A {big|large|huge} dog."},
    };
    // The cases share one window, so both boxes are set anew each time. In the first case "large"
    // and "huge" are ticked, but the group already holds "large" and gains only "|huge". The
    // capital in "Large" must already be in the suggestion's text, since the click handler inserts
    // the choices unchanged.
    for (const auto& c : cases) {
        article_->setPlainText(c.article);
        spintax_->setPlainText(c.spintax);
        DoubleClick(c.in_article ? article_ : spintax_, c.word, c.occurrence);
        ASSERT_TRUE(frame_->isVisible()) << c.word;
        QTest::mouseClick(add_, Qt::LeftButton);
        EXPECT_EQ(spintax_->toPlainText().toStdString(), c.result) << c.spintax;
    }
}

TEST_F(SuggestionListTest, NothingUsefulSaysSoInTheStatusLine) {
    for (const char* word : {"42", "cat"}) {
        spintax_->setPlainText(QString("a big ") + word + " here");
        // Opens the list first, so that the lookup without a result is seen to close a list that
        // is showing and not merely to leave it hidden.
        DoubleClick(spintax_, "big");
        ASSERT_TRUE(frame_->isVisible());
        DoubleClick(spintax_, word);
        EXPECT_FALSE(frame_->isVisible()) << word;
        EXPECT_EQ(status_->text(), QString("No suggestions for '") + word + "'.");
        EXPECT_EQ(spintax_->toPlainText(), QString("a big ") + word + " here");
    }
}

TEST_F(SuggestionListTest, ABrokenTableSaysWhyInTheStatusLine) {
    // Replaces the file after the window was built; it still counts, because the table is read at
    // the first lookup. The line is at fault for standing before any section heading.
    home_.Write("suggest.txt", "big: large 0.8\n");
    spintax_->setPlainText("a big dog");
    DoubleClick(spintax_, "big");
    EXPECT_FALSE(frame_->isVisible());
    EXPECT_EQ(status_->text().toStdString(),
              "suggestions '" + (home_.path() / "suggest.txt").string() +
                  "' line 1: a line before [suggestions], [counts] or [bigrams]");
}

}  // namespace
}  // namespace quorvane::ui

