/*
 * A framed caption that acts as a button: a left press emits clicked() at once, without waiting
 * for the release, and setInactive swaps the whole style sheet between two looks.
 */
#include "ui/step_tab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

namespace quorvane::ui {

StepTab::StepTab(const QString& caption, QLabel** label, QWidget* parent) : QFrame(parent) {
    label_ = new QLabel(caption, this);
    QFont bold = label_->font();
    bold.setBold(true);
    label_->setFont(bold);
    label_->setAlignment(Qt::AlignCenter);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->addWidget(label_);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(34);
    *label = label_;
    // Applies the first style sheet; the field's initial value alone would leave the tab unstyled.
    setInactive(false);
}

void StepTab::setInactive(bool inactive) {
    // In the selectors below, Qt style sheets write the "::" of a namespaced class name as "--".
    inactive_ = inactive;
    // The shown step stands out in the banner's purple; the others are flat.
    setStyleSheet(inactive
                      ? "quorvane--ui--StepTab { background: #ece8ee; border: 1px solid #d6cfdb;"
                        " border-radius: 6px; } QLabel { color: #7a6f80; }"
                      : "quorvane--ui--StepTab { background: #6a1b6a; border: 1px solid #400040;"
                        " border-radius: 6px; } QLabel { color: white; }");
}

void StepTab::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) Q_EMIT clicked();
    QFrame::mousePressEvent(event);
}

}  // namespace quorvane::ui
