#include "ui/window_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>
#include <algorithm>

namespace quorvane::ui {
namespace {

// One file for every window's frame, in the desktop's usual place
// (~/.config/Quorvane/windows.conf on Linux).
QSettings Settings() { return QSettings(QSettings::UserScope, "Quorvane", "windows"); }

// A dialog opens on its owner's screen; a window of its own on the screen
// that holds it before it is placed (the primary one unless it was moved).
QScreen* HomeScreen(const QWidget* window) {
    const QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : window;
    QScreen* screen = owner->screen();
    return screen ? screen : QGuiApplication::primaryScreen();
}

// The screen that holds the most of `frame`, `fallback` when none holds any
// of it (a screen that was there when the window closed has gone).
QScreen* ScreenOf(const QRect& frame, QScreen* fallback) {
    QScreen* best = fallback;
    qint64 most = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect shared = screen->availableGeometry().intersected(frame);
        const qint64 area = qint64(shared.width()) * shared.height();
        if (area > most) {
            most = area;
            best = screen;
        }
    }
    return best;
}

// Watches one window: places it as it is first shown, remembers it as it goes.
class Keeper : public QObject {
public:
    Keeper(QWidget* window, QString name, QSize design)
        : QObject(window), window_(window), name_(std::move(name)), design_(design) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_) return false;
        if (event->type() == QEvent::Show && !placed_) {
            placed_ = true;
            // A size given before the first show (a test, the screenshots) is kept.
            if (!window_->testAttribute(Qt::WA_Resized)) Place();
        } else if (refit_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
            Refit();
        } else if (event->type() == QEvent::Hide && placed_ && !window_->isMinimized()) {
            Settings().setValue(name_ + "/frame", window_->frameGeometry());
        }
        return false;
    }

private:
    void Place() {
        const QSize extra = window_->frameGeometry().size() - window_->size();
        const QRect saved = Settings().value(name_ + "/frame").toRect();
        QRect frame;
        if (saved.isValid()) {
            frame = OntoScreen(saved, ScreenOf(saved, HomeScreen(window_))->availableGeometry());
        } else {
            frame = CentredFrame(design_, extra, HomeScreen(window_)->availableGeometry());
        }
        window_->resize(frame.size() - extra);
        window_->move(frame.topLeft());  // move() places the frame's corner
        // Where the window manager adds the frame only after the window is
        // mapped (X11), the frame was not counted: fit again once it is known.
        refit_ = extra.isNull() && !window_->windowFlags().testFlag(Qt::FramelessWindowHint);
    }

    // Once the frame is known, moves and shrinks the window as little as
    // needed for its frame to lie within the screen it was placed on.
    void Refit() {
        const QRect frame = window_->frameGeometry();
        const QSize extra = frame.size() - window_->size();
        if (extra.isNull()) return;  // not known yet
        refit_ = false;
        const QRect available = ScreenOf(frame, HomeScreen(window_))->availableGeometry();
        if (available.contains(frame)) return;
        const QRect fitted = OntoScreen(frame, available);
        window_->resize(fitted.size() - extra);
        window_->move(fitted.topLeft());
    }

    QWidget* const window_;
    const QString name_;
    const QSize design_;
    bool placed_ = false;
    bool refit_ = false;  // placed before the frame was known
};

}  // namespace

QRect CentredFrame(QSize design, QSize frame_extra, const QRect& available) {
    const QSize size = (design + frame_extra).boundedTo(available.size());
    QRect frame(QPoint(0, 0), size);
    frame.moveCenter(available.center());
    return frame;
}

QRect OntoScreen(const QRect& saved, const QRect& available) {
    QRect frame(saved.topLeft(), saved.size().boundedTo(available.size()));
    frame.moveLeft(std::clamp(frame.left(), available.left(), available.right() - frame.width() + 1));
    frame.moveTop(std::clamp(frame.top(), available.top(), available.bottom() - frame.height() + 1));
    return frame;
}

void PlaceOnScreen(QWidget* window, const QString& name, QSize design) {
    window->installEventFilter(new Keeper(window, name, design));
}

}  // namespace quorvane::ui
