#pragma once
// PanelKit: a step tab of the main window, holding its caption label. An
// inactive tab (a step not shown) is drawn flat and dimmed.

#include <QFrame>

class QLabel;

namespace quorvane::ui {

class StepTab : public QFrame {
    Q_OBJECT
    Q_PROPERTY(bool Inactive READ Inactive WRITE setInactive)

public:
    StepTab(const QString& caption, QLabel** label, QWidget* parent = nullptr);

    bool Inactive() const { return inactive_; }
    void setInactive(bool inactive);

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QLabel* label_;
    bool inactive_ = false;
};

}  // namespace quorvane::ui
