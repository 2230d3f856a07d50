// Where the windows open on screens of 1920 x 1080, 1366 x 768 and 1024 x 700
// (the test program's three offscreen screens), what they remember between
// runs, and the Quick Rewriter brought back from the task bar.

#include <QAbstractButton>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>

#include "ui/window_test_fixture.h"

namespace quorvane::ui {
namespace {

// The screen of the test program named `name` ("1024x700").
QScreen* ScreenNamed(const QString& name) {
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == name) return screen;
    }
    ADD_FAILURE() << "no screen " << name.toStdString();
    return QGuiApplication::primaryScreen();
}

// Checks that `window` lies inside `available`, centred, at `design` when that
// fits and filling the screen's side where it does not, with its layout at
// least at its smallest readable size and every button outside a scroll area
// inside the window.
void ExpectFits(QWidget* window, QSize design, const QRect& available) {
    const QString what = window->objectName() + " on " + QString::number(available.width()) + "x" +
                         QString::number(available.height());
    SCOPED_TRACE(what.toStdString());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QApplication::processEvents();
    const QRect frame = window->frameGeometry();
    EXPECT_TRUE(available.contains(frame))
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    const QSize extra = frame.size() - window->size();
    EXPECT_EQ(frame.size(), (design + extra).boundedTo(available.size()));
    EXPECT_LE((frame.center() - available.center()).manhattanLength(), 2);
    EXPECT_EQ(window->size().expandedTo(window->minimumSizeHint()), window->size());
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(window)) continue;
        bool scrolled = false;
        for (QWidget* up = button->parentWidget(); up != window; up = up->parentWidget()) {
            scrolled = scrolled || qobject_cast<QScrollArea*>(up) != nullptr;
        }
        if (scrolled) continue;
        const QRect at(button->mapTo(window, QPoint(0, 0)), button->size());
        EXPECT_TRUE(window->rect().contains(at)) << button->text().toStdString();
    }
}

class WindowPlacementTest : public MainWindowTest {};

TEST_F(WindowPlacementTest, EveryWindowOpensWithinEachScreen) {
    for (const char* name : {"1920x1080", "1366x768", "1024x700"}) {
        QScreen* screen = ScreenNamed(name);
        const QRect available = screen->availableGeometry();
        window_ = std::make_unique<MainWindow>(home_, services_);
        // A window stands on the screen that holds it (Qt's offscreen platform,
        // like X11, follows the geometry rather than QWidget::setScreen).
        window_->move(screen->geometry().topLeft());
        window_->show();
        ExpectFits(window_.get(), QSize(1240, 820), available);
        for (int step : {1, 2}) {  // the panels that hold the most
            window_->lblMenu_Click(step);
            ExpectFits(window_.get(), QSize(1240, 820), available);
        }
        // The two dialogs, opened by the user's clicks, checked while open.
        messages_.modal = [&](QDialog* dialog) {
            dialog->show();
            ExpectFits(dialog,
                       dialog->objectName() == "frmOptin" ? QSize(680, 346) : QSize(840, 560),
                       available);
            return QDialog::Rejected;
        };
        QTest::mouseClick(Find<QLabel>("lblInstructions"), Qt::LeftButton);
        window_->lblMenu_Click(1);
        Click("cmdOptin");
        window_->lblMenu_Click(0);
        Click("Command4");
        ASSERT_NE(window_->quickRewriter(), nullptr);
        ExpectFits(window_->quickRewriter(), QSize(1000, 760), available);
        window_->quickRewriter()->close();
        EXPECT_EQ(messages_.shown,
                  (std::vector<QString>{"Window Quick Instructions", "Window Opt-In Form Code"}));
        messages_.shown.clear();
        // Closed, so that the next screen's windows open as on a first run.
        window_->close();
        QSettings(QSettings::UserScope, "Quorvane", "windows").clear();
    }
}

// Moves the window `name` to `frame` as a user would, closes it, and gives the
// frame it has when the next run opens it.
TEST_F(WindowPlacementTest, WindowsOpenWhereTheyWereLeftAndBackOnScreen) {
    const QRect small = ScreenNamed("1024x700")->availableGeometry();
    const struct {
        const char* what;
        QRect left_at;   // the frame as the window was closed
        QRect opens_at;  // the frame in the next run
    } cases[] = {
        {"where it was", QRect(100, 40, 900, 600), QRect(100, 40, 900, 600)},
        {"on the small screen", QRect(small.x() + 20, 30, 900, 500),
         QRect(small.x() + 20, 30, 900, 500)},
        {"half past the small screen's right edge", QRect(small.right() - 300, 100, 900, 500),
         QRect(small.right() + 1 - 900, 100, 900, 500)},
        {"above every screen", QRect(200, -900, 900, 500), QRect(200, 0, 900, 500)},
        {"taller than the small screen", QRect(small.x(), 0, 900, 1000),
         QRect(small.x(), 0, 900, 700)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int window = 0; window < 2; ++window) {  // the main window, the Quick Rewriter
            window_ = std::make_unique<MainWindow>(home_, services_);
            window_->show();
            QWidget* shown = window_.get();
            if (window == 1) {
                Click("Command4");
                shown = window_->quickRewriter();
            }
            ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
            const QSize extra = shown->frameGeometry().size() - shown->size();
            shown->resize(c.left_at.size() - extra);
            shown->move(c.left_at.topLeft());
            QApplication::processEvents();
            shown->close();
            window_->close();
            window_ = std::make_unique<MainWindow>(home_, services_);
            window_->show();
            shown = window_.get();
            if (window == 1) {
                Click("Command4");
                shown = window_->quickRewriter();
            }
            ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
            QApplication::processEvents();
            EXPECT_EQ(shown->frameGeometry(), c.opens_at) << shown->objectName().toStdString();
            if (window == 1) shown->close();
        }
    }
}

TEST_F(WindowPlacementTest, SecondQuickRewriterClickBringsBackTheMinimisedWindow) {
    Show(1240, 820);
    Click("Command4");
    QWidget* rewriter = window_->quickRewriter();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(rewriter));
    rewriter->showMinimized();
    QApplication::processEvents();
    ASSERT_TRUE(rewriter->isMinimized());
    Click("Command4");
    QApplication::processEvents();
    EXPECT_EQ(window_->quickRewriter(), rewriter);
    EXPECT_FALSE(rewriter->isMinimized());
    EXPECT_TRUE(rewriter->isVisible());
    rewriter->close();
}

}  // namespace
}  // namespace quorvane::ui
