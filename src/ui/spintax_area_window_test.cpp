// The spintax area of the Quick Rewriter: its groups coloured by depth, and
// the status line that leads to an unbalanced brace.

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include "ui/quick_rewriter_window.h"
#include "ui/spintax_highlighter.h"
#include "ui/window_services.h"

namespace quorvane::ui {
namespace {

class SpintaxAreaTest : public ::testing::Test {
protected:
    SpintaxAreaTest() : window_(std::filesystem::path("/nonexistent"), {}, services_) {
        box_ = window_.findChild<QPlainTextEdit*>("txtRewritten");
        status_ = window_.findChild<QLabel*>("lblSpintaxStatus");
        highlighter_ = box_->document()->findChild<SpintaxHighlighter*>();
    }

    // The coloured runs of every line, as "line: text@depth ..." with the
    // depth read back from the colour.
    std::vector<std::string> Runs() {
        highlighter_->Finish();
        std::vector<std::string> lines;
        for (QTextBlock block = box_->document()->begin(); block.isValid(); block = block.next()) {
            std::string line;
            for (const QTextLayout::FormatRange& r : block.layout()->formats()) {
                int depth = 0;
                for (int d = 1; d <= 3; ++d) {
                    if (r.format.background().color() == SpintaxHighlighter::GroupColour(d))
                        depth = d;
                }
                line += (line.empty() ? "" : " ") +
                        block.text().mid(r.start, r.length).toStdString() + "@" +
                        std::to_string(depth);
            }
            lines.push_back(line);
        }
        return lines;
    }

    ui::WindowServices services_ = ui::RealWindowServices(0);
    ui::QuickRewriterWindow window_;
    QPlainTextEdit* box_;
    QLabel* status_;
    SpintaxHighlighter* highlighter_;
};

TEST_F(SpintaxAreaTest, GroupsAreColouredLightlyAndNestedGroupsDarker) {
    ASSERT_NE(highlighter_, nullptr);
    EXPECT_NE(SpintaxHighlighter::GroupColour(1), SpintaxHighlighter::GroupColour(2));
    EXPECT_LT(SpintaxHighlighter::GroupColour(2).lightness(),
              SpintaxHighlighter::GroupColour(1).lightness());
    EXPECT_LT(SpintaxHighlighter::GroupColour(3).lightness(),
              SpintaxHighlighter::GroupColour(2).lightness());
    const struct {
        const char* text;
        std::vector<std::string> runs;
    } cases[] = {
        {"plain text", {""}},
        {"a {b|c} d", {"{b|c}@1"}},
        {"{x|{y|z}} w", {"{x|@1 {y|z}@2 }@1"}},
        {"{1|{2|{3|{4}}}}", {"{1|@1 {2|@2 {3|{4}}@3 }@2 }@1"}},
        {"} stray {a}", {"{a}@1"}},  // a "}" that closes nothing stays plain
        {"x {a\nb|c\nd} y", {"{a@1", "b|c@1", "d}@1"}},
        {"open {a|b\nstill", {"{a|b@1", "still@1"}},
    };
    for (const auto& c : cases) {
        box_->setPlainText(c.text);
        EXPECT_EQ(Runs(), c.runs) << c.text;
    }
    // Typing recolours what follows the edit.
    box_->setPlainText("a\n{b|c}\nd}");
    QTextCursor cursor(box_->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(" {e");
    EXPECT_EQ(Runs(), (std::vector<std::string>{"", "{b|c}@1", "{e@1"}));
    cursor.setPosition(0);
    cursor.insertText("{");
    EXPECT_EQ(Runs(), (std::vector<std::string>{"{a@1", "{b|c}@2", "d}@1 {e@1"}));
}

TEST_F(SpintaxAreaTest, LargeTextIsColouredInSlices) {
    std::string text;
    while (text.size() < (1u << 20)) {
        text +=
            "The {quick|fast|{speedy|rapid}} brown fox {jumps|leaps} over the {lazy|idle} dog.\n";
    }
    box_->setPlainText(QString::fromStdString(text));
    // The window gets control back between slices; once idle, all is coloured.
    while (highlighter_->Pending()) QApplication::processEvents();
    const QTextBlock last = box_->document()->lastBlock().previous();
    EXPECT_EQ(last.layout()->formats().size(), 5);
    EXPECT_GT(highlighter_->Slices(), 1);
}

TEST_F(SpintaxAreaTest, ClickingTheUnbalancedBraceStatusGoesToTheBrace) {
    window_.resize(1000, 760);
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    QString text;
    for (int line = 1; line <= 300; ++line) {
        text += line == 250 ? QString::fromUtf8("\xF0\x9F\x98\x80 b {c|d} {never closed\n")
                            : QString("line {a|b}\n");
    }
    box_->setPlainText(text);
    EXPECT_EQ(status_->text(), "line 250, column 11: \"{\" is never closed");
    EXPECT_EQ(box_->verticalScrollBar()->value(), 0);
    QTest::mouseClick(status_, Qt::LeftButton);
    const QTextBlock block = box_->document()->findBlockByNumber(249);
    // The emoji takes two UTF-16 units, so the brace is the 12th unit of its line.
    EXPECT_EQ(box_->textCursor().position(), block.position() + 11);
    EXPECT_EQ(box_->document()->characterAt(box_->textCursor().position()), QChar(u'{'));
    EXPECT_TRUE(box_->viewport()->rect().contains(box_->cursorRect()));
    EXPECT_GT(box_->verticalScrollBar()->value(), 0);

    // Balanced text: the status line leads nowhere.
    box_->setPlainText("{a|b}");
    box_->moveCursor(QTextCursor::End);
    QTest::mouseClick(status_, Qt::LeftButton);
    EXPECT_EQ(box_->textCursor().position(), 5);
}

// A status line that leads to a brace looks like a link: a pointing hand, a
// tooltip that says what a click does, underlined while the mouse is over it.
TEST_F(SpintaxAreaTest, UnbalancedBraceStatusLooksLikeALink) {
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    box_->setFocus();
    const struct {
        const char* typed;
        const char* status;
        bool link;
    } cases[] = {
        {"{a|b", "line 1, column 1: \"{\" is never closed", true},
        {"}", "2 variants", false},
        {" c}", "line 1, column 8: \"}\" was never opened", true},
    };
    for (const auto& c : cases) {
        QTest::keyClicks(box_, c.typed);
        EXPECT_EQ(status_->text(), c.status);
        EXPECT_EQ(status_->cursor().shape(), c.link ? Qt::PointingHandCursor : Qt::ArrowCursor)
            << c.status;
        EXPECT_EQ(status_->toolTip(),
                  c.link ? QString("Click to put the cursor on this brace") : QString())
            << c.status;
        EXPECT_FALSE(status_->font().underline()) << c.status;
        QTest::mouseMove(status_);
        EXPECT_EQ(status_->font().underline(), c.link) << c.status;
        QTest::mouseMove(box_->viewport());
        EXPECT_FALSE(status_->font().underline()) << c.status;
    }
}

}  // namespace
}  // namespace quorvane::ui
