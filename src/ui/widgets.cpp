/*
 * Small helpers for the look of Qt widgets: colours given as 0xBBGGRR numbers, bold text and
 * link-like labels.
 */
#include "ui/widgets.h"

#include <QGroupBox>
#include <QLabel>

namespace quorvane::ui {

QString ColourName(unsigned bgr) {
    // Red sits in the lowest byte, so 0x400080 gives "#800040"; each part is padded to two digits.
    const unsigned r = bgr & 0xFF, g = (bgr >> 8) & 0xFF, b = (bgr >> 16) & 0xFF;
    return QString("#%1%2%3")
        .arg(r, 2, 16, QChar('0'))
        .arg(g, 2, 16, QChar('0'))
        .arg(b, 2, 16, QChar('0'));
}

void SetTextColour(QWidget* widget, unsigned bgr) {
    // Replaces any style sheet the widget already had.
    widget->setStyleSheet("color: " + ColourName(bgr) + ";");
}

void MakeBold(QWidget* widget) {
    QFont font = widget->font();
    font.setBold(true);
    widget->setFont(font);
}

void BoldTitle(QGroupBox* box, const QString& object_name) {
    box->setObjectName(object_name);
    // The selector names this one box, so a group box nested in it with another name is not
    // matched.
    box->setStyleSheet(QString("QGroupBox#%1 { font-weight: bold; }").arg(object_name));
}

QLabel* BoldLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    MakeBold(label);
    return label;
}

QLabel* LinkLabel(const QString& text, unsigned bgr, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setUnderline(true);
    label->setFont(font);
    SetTextColour(label, bgr);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

}  // namespace quorvane::ui
