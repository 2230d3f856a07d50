#pragma once
// Where a window opens: inside the available area of its screen (the screen
// less the desktop's panels), centred, at its design size when that fits and
// shrunk to fit otherwise; where it was when it last closed, when that was
// remembered and still lies on a screen.

#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

namespace quorvane::ui {

// The frame rectangle (title bar and borders included) that a window of
// `design` size opens in, in the available area `available` of its screen;
// `frame_extra` is what the frame adds to the window's width and height.
// Centred in `available` and never larger than it.
QRect CentredFrame(QSize design, QSize frame_extra, const QRect& available);

// The remembered frame `saved` moved and shrunk as little as needed to lie
// within `available`.
QRect OntoScreen(const QRect& saved, const QRect& available);

// Makes `window` open placed as above the first time it is shown, unless it
// was given a size before then, and remember its frame under `name` (in the
// desktop's usual settings place) each time it is hidden or closed. Call it in
// the window's constructor.
void PlaceOnScreen(QWidget* window, const QString& name, QSize design);

}  // namespace quorvane::ui
