#pragma once
// Small helpers for building the windows.

#include <QString>

class QGroupBox;
class QLabel;
class QWidget;

namespace quorvane::ui {

// Colours are given as 0xBBGGRR, the order the window layouts use.
QString ColourName(unsigned bgr);
void SetTextColour(QWidget* widget, unsigned bgr);
void MakeBold(QWidget* widget);
// Names the group box and makes its title bold without making its content bold.
void BoldTitle(QGroupBox* box, const QString& object_name);
QLabel* BoldLabel(const QString& text, QWidget* parent);
// A label that acts as a link: bold, underlined, in `bgr`, with a hand cursor.
QLabel* LinkLabel(const QString& text, unsigned bgr, QWidget* parent);

}  // namespace quorvane::ui
