/*
 * Runs a stored action on a label's left-button release, through an event filter installed on it.
 */
#include "ui/clickable.h"

#include <QObject>

namespace quorvane::ui {
namespace {

class ClickFilter : public QObject {
public:
    // The label is the parent, so it deletes the filter with itself.
    ClickFilter(QLabel* label, std::function<void()> action)
        : QObject(label), action_(std::move(action)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            action_();
            // Ends the event here; the label does not get the release.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> action_;
};

}  // namespace

void OnClick(QLabel* label, std::function<void()> action) {
    label->installEventFilter(new ClickFilter(label, std::move(action)));
}

}  // namespace quorvane::ui
